/*
 * Wraps a flat mesh around a cone to curl it like a turning page. Each update derives the apex
 * height ay and the cone angle theta from the time, then maps every vertex through them.
 */
#include "effects/PageTurn3D.h"

#include <algorithm>
#include <cmath>

namespace tesmo
{

PageTurn3D* PageTurn3D::create(float duration, const Size& gridSize)
{
    auto* action = new PageTurn3D();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize));
}

PageTurn3D* PageTurn3D::clone() const
{
    return create(_duration, _gridSize);
}

void PageTurn3D::update(float time)
{
    // The apex waits at -100 for the first quarter, then sinks ever faster, reaching -381.25 at
    // time 1.
    const float tt = std::max(0.0f, time - 0.25f);
    const float deltaAy = tt * tt * 500.0f;
    const float ay = -100.0f - deltaAy;
    const float halfPi = static_cast<float>(M_PI) / 2.0f;
    // Eases hand in times below 0, where the square root has no value: the page lies flat there.
    const float theta = halfPi - halfPi * std::sqrt(std::max(0.0f, time));
    // Theta falls from a right angle at time 0 to zero at time 1. At the start the sine is 1 and
    // the formulas below return x and y unchanged, so the page begins flat.
    const float sinTheta = std::sin(theta);
    const float cosTheta = std::cos(theta);

    changeEveryVertex(
        [&](int, int, Vec3& p)
        {
            // Distance from the vertex to the apex at (0, ay).
            const float R = std::sqrt(p.x * p.x + (p.y - ay) * (p.y - ay));
            // The division that gives beta needs a sine other than zero.
            if (sinTheta == 0.0f)
            {
                // The cone has closed: the limit of the formulas below.
                p = Vec3(0.0f, R + ay, 0.5f);
                return;
            }
            const float r = R * sinTheta;
            const float alpha = std::asin(p.x / R);
            const float beta = alpha / sinTheta;
            const float cosBeta = std::cos(beta);
            // Beta grows as the cone narrows; past half a turn, x is held at 0 so the page does
            // not wrap round further.
            const float x = static_cast<double>(beta) <= M_PI ? r * std::sin(beta) : 0.0f;
            const float y = R + ay - r * (1.0f - cosBeta) * sinTheta;
            // The height never drops below 0.5, even where the page is flat.
            const float z = std::max(0.5f, r * (1.0f - cosBeta) * cosTheta / 7.0f);
            p = Vec3(x, y, z);
        });
}

} // namespace tesmo
