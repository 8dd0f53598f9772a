/*
 * Turns a position, skew and scale state into a 2D affine matrix and back. Both matrix types go
 * through affineOf and nodeOf, so they share one set of formulas. transformFromParent works by way
 * of matrices, while nodeConcat and nodeSub add and subtract the fields directly.
 */
#include "editor-support/studio/armature/TransformHelp.h"

#include <cmath>

namespace studio
{

namespace
{

constexpr float kHalfPiFloat = 1.5707964f;

struct Affine
{
    float a, b, c, d, tx, ty;
};

Affine affineOf(const BaseData& node)
{
    Affine m{};
    // A pure rotation has opposite skews, so one sine and cosine pair serves both axes.
    if (node.skewX == -node.skewY)
    {
        const float sine = std::sin(node.skewX);
        const float cosine = std::cos(node.skewX);
        m.a = node.scaleX * cosine;
        m.b = node.scaleX * -sine;
        m.c = node.scaleY * sine;
        m.d = node.scaleY * cosine;
    }
    else
    {
        m.a = node.scaleX * std::cos(node.skewY);
        m.b = node.scaleX * std::sin(node.skewY);
        m.c = node.scaleY * std::sin(node.skewX);
        m.d = node.scaleY * std::cos(node.skewX);
    }
    m.tx = node.x;
    m.ty = node.y;
    return m;
}

void nodeOf(const Affine& m, BaseData& node)
{
    // The axes are the images of (0, 1) and (1, 0) less the translation.
    const float upX = (m.c + m.tx) - m.tx;
    const float upY = (m.d + m.ty) - m.ty;
    const float rightX = (m.a + m.tx) - m.tx;
    const float rightY = (m.b + m.ty) - m.ty;

    // c and d carry the sine and cosine of skewX, so atan2 of the up axis yields a quarter turn
    // less skewX; an up axis of (0, 1) gives skewX 0.
    node.skewX = -(std::atan2(upY, upX) - kHalfPiFloat);
    node.skewY = std::atan2(rightY, rightX);
    // Lengths are never negative, so a mirrored axis comes back as a turn: scaleX -1 without skew
    // returns as scaleX 1 with skewY of about pi.
    node.scaleX = std::sqrt(rightX * rightX + rightY * rightY);
    node.scaleY = std::sqrt(upX * upX + upY * upY);
    node.x = m.tx;
    node.y = m.ty;
}

} // namespace

void TransformHelp::nodeToMatrix(const BaseData& node, tesmo::AffineTransform& matrix)
{
    const Affine m = affineOf(node);
    matrix = tesmo::AffineTransform(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

void TransformHelp::nodeToMatrix(const BaseData& node, tesmo::Mat4& matrix)
{
    const Affine m = affineOf(node);
    // Clears what the caller's matrix held in the elements not set below.
    matrix = tesmo::Mat4();
    matrix.m[0] = m.a;
    matrix.m[1] = m.b;
    matrix.m[4] = m.c;
    matrix.m[5] = m.d;
    matrix.m[12] = m.tx;
    matrix.m[13] = m.ty;
}

void TransformHelp::matrixToNode(const tesmo::AffineTransform& matrix, BaseData& node)
{
    nodeOf(Affine{matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty}, node);
}

void TransformHelp::matrixToNode(const tesmo::Mat4& matrix, BaseData& node)
{
    nodeOf(Affine{matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], matrix.m[12], matrix.m[13]}, node);
}

void TransformHelp::transformFromParent(BaseData& node, const BaseData& parent)
{
    tesmo::AffineTransform matrix;
    tesmo::AffineTransform parentMatrix;
    nodeToMatrix(node, matrix);
    nodeToMatrix(parent, parentMatrix);
    // Applies node first and the parent's inverse second: node x 15 under an unskewed parent at x
    // 10 with scale 2 becomes 2.5.
    matrix = tesmo::AffineTransformConcat(matrix, tesmo::AffineTransformInvert(parentMatrix));
    matrixToNode(matrix, node);
}

// Scales add instead of multiplying, so source acts as a difference: scale 1.5 plus 0 stays 1.5,
// plus 1 gives 2.5.
void TransformHelp::nodeConcat(BaseData& target, const BaseData& source)
{
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void TransformHelp::nodeSub(BaseData& target, const BaseData& source)
{
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

} // namespace studio
