#pragma once

#include "core/Director.h"
#include "core/math/Mat4.h"

namespace tesmo
{

// The stack the legacy matrix functions act on: always the model-view stack.
inline constexpr MATRIX_STACK_TYPE currentActiveStackType = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;

// Older code's view of the Director's matrix stacks.
void kmGLPushMatrix();
// Never removes the last matrix.
void kmGLPopMatrix();
// The top becomes the matrix; null is ignored.
void kmGLLoadMatrix(const Mat4* matrix);
// Multiplies the top by a translation.
void kmGLTranslatef(float x, float y, float z);

} // namespace tesmo
