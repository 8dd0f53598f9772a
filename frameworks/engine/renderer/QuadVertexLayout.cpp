/*
 * Describes packed quad vertices to GL and builds the index list that draws four vertices as two
 * triangles.
 */
#include "renderer/QuadVertexLayout.h"

#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/VertexTypes.h"

namespace tesmo
{

void setQuadVertexAttribPointers(size_t firstVertexByte)
{
    constexpr auto kStride = static_cast<GLsizei>(sizeof(V3F_C4B_T2F));
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                                bufferOffset(firstVertexByte + offsetof(V3F_C4B_T2F, vertices)));
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                                bufferOffset(firstVertexByte + offsetof(V3F_C4B_T2F, colors)));
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                                bufferOffset(firstVertexByte + offsetof(V3F_C4B_T2F, texCoords)));
}

void enableQuadVertexAttribArrays()
{
    glCalls.enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glCalls.enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glCalls.enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
}

void fillQuadIndices(GLushort* indices, size_t quads)
{
    for (size_t quad = 0; quad < quads; ++quad)
    {
        // The last quad allowed, 16383, starts at vertex 65532 and ends at 65535, the largest
        // value sixteen bits hold, so these casts lose nothing.
        const auto first = static_cast<GLushort>(quad * 4);
        GLushort* six = indices + quad * kIndicesPerQuad;
        six[0] = first;
        six[1] = static_cast<GLushort>(first + 1);
        six[2] = static_cast<GLushort>(first + 2);
        // The second triangle crosses the shared edge in the opposite direction, which gives both
        // the same winding under face culling.
        six[3] = static_cast<GLushort>(first + 3);
        six[4] = static_cast<GLushort>(first + 2);
        six[5] = static_cast<GLushort>(first + 1);
    }
}

} // namespace tesmo
