#include "renderer/QuadVertexLayout.h"

#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/VertexTypes.h"

namespace tesmo
{

void setQuadVertexAttribPointers()
{
    constexpr auto kStride = static_cast<GLsizei>(sizeof(V3F_C4B_T2F));
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                                bufferOffset(offsetof(V3F_C4B_T2F, vertices)));
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                                bufferOffset(offsetof(V3F_C4B_T2F, colors)));
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                                bufferOffset(offsetof(V3F_C4B_T2F, texCoords)));
}

} // namespace tesmo
