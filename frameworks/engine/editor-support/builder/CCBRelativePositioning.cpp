/*
 * Converts positions and scales as a document stores them into the numbers a node uses. Both
 * conversions read one resolution factor kept in this file, 1 until it is set. It is applied at
 * the time of the call, so changing it later does not alter results already computed.
 */
#include "editor-support/builder/CCBRelativePositioning.h"

#include "core/Node.h"

#include <cmath>

namespace builder
{

namespace
{

float resolutionScale = 1.0f;

// Percent of a container length, in whole points; truncated in floating point, so that no
// stored number can overflow an integer.
float percentOf(float length, float percent)
{
    // Half of a 333-point length is 166.5 and gives 166; negative results are cut toward zero as
    // well.
    return std::trunc(length * percent / 100.0f);
}

} // namespace

float ccbResolutionScale()
{
    return resolutionScale;
}

void setCcbResolutionScale(float scale)
{
    resolutionScale = scale;
}

tesmo::Vec2 getAbsolutePosition(const tesmo::Vec2& point, CCBPositionType type,
                                const tesmo::Size& containerSize, const std::string& /*propertyName*/)
{
    const float width = containerSize.width;
    const float height = containerSize.height;
    switch (type)
    {
    case CCBPositionType::RELATIVE_BOTTOM_LEFT:
        return point;
    case CCBPositionType::RELATIVE_TOP_LEFT:
        // The stored y counts down from the top edge: 30 in a container 200 high gives 170.
        return {point.x, height - point.y};
    case CCBPositionType::RELATIVE_TOP_RIGHT:
        return {width - point.x, height - point.y};
    case CCBPositionType::RELATIVE_BOTTOM_RIGHT:
        return {width - point.x, point.y};
    case CCBPositionType::PERCENT:
        return {percentOf(width, point.x), percentOf(height, point.y)};
    case CCBPositionType::MULTIPLY_RESOLUTION:
        return {point.x * resolutionScale, point.y * resolutionScale};
    }
    return {0.0f, 0.0f};
}

void setRelativeScale(tesmo::Node* node, float scaleX, float scaleY, CCBScaleType type,
                      const std::string& /*propertyName*/)
{
    if (node == nullptr)
        return;
    // Other types leave the factors as stored.
    if (type == CCBScaleType::MULTIPLY_RESOLUTION)
    {
        scaleX *= resolutionScale;
        scaleY *= resolutionScale;
    }
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
}

} // namespace builder
