/*
 * Converts points between the view and the scene's z = 0 plane through a scene-to-clip matrix.
 * Going to the view is a matrix product and a division by w; going back solves the linear system
 * for the scene point instead of multiplying by an inverse. The matrix holds floats, but sums and
 * divisions run in double until the result is narrowed.
 */
#include "core/math/ViewConversion.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace tesmo
{
namespace
{

using Vector4 = std::array<double, 4>;

// Row r, column c of a column-major matrix.
double element(const Mat4& matrix, size_t row, size_t column)
{
    return static_cast<double>(matrix.m[column * 4 + row]);
}

Vector4 product(const Mat4& matrix, const Vector4& vector)
{
    Vector4 result{};
    for (size_t row = 0; row < 4; ++row)
    {
        for (size_t column = 0; column < 4; ++column)
            result[row] += element(matrix, row, column) * vector[column];
    }
    return result;
}

// x with matrix · x = b, by elimination with partial pivoting; the matrix is known invertible.
Vector4 solve(const Mat4& matrix, const Vector4& b)
{
    std::array<std::array<double, 5>, 4> rows{};
    for (size_t row = 0; row < 4; ++row)
    {
        for (size_t column = 0; column < 4; ++column)
            rows[row][column] = element(matrix, row, column);
        // The right-hand side rides along as a fifth column, so row swaps and eliminations reach
        // it too.
        rows[row][4] = b[row];
    }
    for (size_t pivot = 0; pivot < 4; ++pivot)
    {
        // Choosing the largest entry as pivot avoids dividing by a zero on the diagonal and keeps
        // every factor within -1 to 1.
        size_t largest = pivot;
        for (size_t row = pivot + 1; row < 4; ++row)
        {
            if (std::fabs(rows[row][pivot]) > std::fabs(rows[largest][pivot]))
                largest = row;
        }
        std::swap(rows[pivot], rows[largest]);
        for (size_t row = pivot + 1; row < 4; ++row)
        {
            const double factor = rows[row][pivot] / rows[pivot][pivot];
            for (size_t column = pivot; column < 5; ++column)
                rows[row][column] -= factor * rows[pivot][column];
        }
    }
    Vector4 x{};
    // Back substitution from row 3 up to row 0; the test reads the unsigned index before lowering
    // it, so it ends without wrapping.
    for (size_t row = 4; row-- > 0;)
    {
        double sum = rows[row][4];
        for (size_t column = row + 1; column < 4; ++column)
            sum -= rows[row][column] * x[column];
        x[row] = sum / rows[row][row];
    }
    return x;
}

} // namespace

Vec2 sceneFromView(const Mat4& sceneToClip, const Vec2& viewPoint, const Size& design)
{
    // Column 3 is the image of (0, 0, 0, 1), so its z over its w is that point's clip depth.
    const double zClip = element(sceneToClip, 2, 3) / element(sceneToClip, 3, 3);
    // View y runs down, clip y up: in an 800 by 600 design, (400, 150) becomes (0, 0.5).
    const Vector4 clip{2.0 * viewPoint.x / design.width - 1.0, 1.0 - 2.0 * viewPoint.y / design.height, zClip,
                       1.0};
    // The single-precision inverse only says whether there is one, by the engine's own measure.
    Mat4 inverse = sceneToClip;
    const Vector4 scene = inverse.inverse() ? solve(sceneToClip, clip) : product(sceneToClip, clip);
    return {static_cast<float>(scene[0] / scene[3]), static_cast<float>(scene[1] / scene[3])};
}

Vec2 viewFromScene(const Mat4& sceneToClip, const Vec2& scenePoint, const Size& design)
{
    const Vector4 clip = product(sceneToClip, {scenePoint.x, scenePoint.y, 0.0, 1.0});
    const double x = clip[0] / clip[3];
    const double y = clip[1] / clip[3];
    // Clip (0, 0.5) in an 800 by 600 design comes back as (400, 150).
    return {static_cast<float>(design.width * (x * 0.5 + 0.5)),
            static_cast<float>(design.height * (0.5 - y * 0.5))};
}

} // namespace tesmo
