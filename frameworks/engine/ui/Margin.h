#pragma once

namespace tesmo::ui
{

// Space kept around a widget placed by a layout manager.
struct Margin
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    Margin() = default;
    Margin(float marginLeft, float marginTop, float marginRight, float marginBottom)
        : left(marginLeft), top(marginTop), right(marginRight), bottom(marginBottom)
    {
    }

    bool equals(const Margin& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

} // namespace tesmo::ui
