#pragma once

#include "core/math/AffineTransform.h"
#include "core/math/Mat4.h"
#include "editor-support/studio/armature/BaseData.h"

namespace studio
{

// Conversions between a transform state (position, skew, scale) and matrices, and the adding and
// subtracting of states. Everything works on the caller's values and locals only, so the loader
// thread's readers and the bones on the main thread may convert at the same time.
class TransformHelp
{
public:
    // (a, b, c, d, tx, ty) of the state's position, skew and scale.
    static void nodeToMatrix(const BaseData& node, tesmo::AffineTransform& matrix);
    // The same in a Mat4: m[0], m[1], m[4], m[5], m[12], m[13], the rest identity.
    static void nodeToMatrix(const BaseData& node, tesmo::Mat4& matrix);
    // The inverse decomposition into position, skew and scale.
    static void matrixToNode(const tesmo::AffineTransform& matrix, BaseData& node);
    static void matrixToNode(const tesmo::Mat4& matrix, BaseData& node);
    // Rewrites node, given in parent's space, relative to parent: position, skew and scale only.
    static void transformFromParent(BaseData& node, const BaseData& parent);
    // target += source (position, skew, scale); the z order and colour stay.
    static void nodeConcat(BaseData& target, const BaseData& source);
    // target -= source, likewise.
    static void nodeSub(BaseData& target, const BaseData& source);
};

} // namespace studio
