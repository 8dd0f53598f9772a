/*
 * Forwards to the Director's matrix stacks, with the stack fixed by the header's constant.
 */
#include "core/LegacyMatrixFunctions.h"

namespace tesmo
{

void kmGLPushMatrix()
{
    Director::getInstance()->pushMatrix(currentActiveStackType);
}

void kmGLPopMatrix()
{
    Director::getInstance()->popMatrix(currentActiveStackType);
}

void kmGLLoadMatrix(const Mat4* matrix)
{
    if (matrix == nullptr)
        return;
    Director::getInstance()->loadMatrix(currentActiveStackType, *matrix);
}

// Calls add up: moving x by 1 and then by 2 leaves the top moved by 3.
void kmGLTranslatef(float x, float y, float z)
{
    Mat4 translation;
    Mat4::createTranslation(x, y, z, &translation);
    Director::getInstance()->multiplyMatrix(currentActiveStackType, translation);
}

} // namespace tesmo
