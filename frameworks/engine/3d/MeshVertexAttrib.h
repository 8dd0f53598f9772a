#pragma once

#include <GLES2/gl2.h>

namespace tesmo
{

// One vertex attribute of an interleaved mesh.
struct MeshVertexAttrib
{
    GLint size = 0;
    GLenum type = 0;
    // 0 position, 1 colour, 2 texture coordinate, 3 normal, 4 blend weight, 5 blend index.
    int vertexAttrib = 0;
    int attribSizeBytes = 0;
};

} // namespace tesmo
