/*
 * Writes a frame's opacity and colour to its node and blends them towards the next frame. onEnter
 * sets the exact values and, for a tweening frame, stores the difference per channel; apply then
 * adds a share of each difference, so it relies on onEnter having run.
 */
#include "editor-support/studio/timeline/ColorFrame.h"

#include "core/Node.h"
#include "core/NumericConversions.h"

namespace studio::timeline
{

namespace
{

// channel + between × percent in float, truncated (saturating) to its low 8 bits: a percent
// from a script may be anything. A channel that does not change keeps its value at any percent.
uint8_t tweenedChannel(uint8_t channel, int32_t between, float percent)
{
    // Needed for an infinite percent, where 0 × percent would be NaN.
    if (between == 0)
        return channel;
    // From 10 to 21 the difference is 11; at 0.5 this gives 15.5, stored as 15.
    const float value = static_cast<float>(channel) + static_cast<float>(between) * percent;
    return tesmo::truncateToByte(value);
}

} // namespace

ColorFrame* ColorFrame::create()
{
    auto* frame = new ColorFrame();
    frame->autorelease();
    return frame;
}

void ColorFrame::onEnter(Frame* nextFrame)
{
    tesmo::Node* node = getNode();
    if (node == nullptr)
        return;
    node->setOpacity(_alpha);
    node->setColor(_color);
    if (_tween)
    {
        const ColorFrame* next = nextOfKind(this, nextFrame);
        // Widened before subtracting, as a difference may be negative: 200 to 50 gives -150.
        _betweenAlpha = static_cast<int32_t>(next->_alpha) - static_cast<int32_t>(_alpha);
        _betweenRed = static_cast<int32_t>(next->_color.r) - static_cast<int32_t>(_color.r);
        _betweenGreen = static_cast<int32_t>(next->_color.g) - static_cast<int32_t>(_color.g);
        _betweenBlue = static_cast<int32_t>(next->_color.b) - static_cast<int32_t>(_color.b);
    }
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
}

void ColorFrame::apply(float percent)
{
    tesmo::Node* node = getNode();
    if (node == nullptr || !tweensAt(percent))
        return;
    // With equal colours onEnter has already written the final values.
    if (_betweenAlpha == 0 && _betweenRed == 0 && _betweenGreen == 0 && _betweenBlue == 0)
        return;
    const tesmo::Color3B color(tweenedChannel(_color.r, _betweenRed, percent),
                               tweenedChannel(_color.g, _betweenGreen, percent),
                               tweenedChannel(_color.b, _betweenBlue, percent));
    node->setOpacity(tweenedChannel(_alpha, _betweenAlpha, percent));
    node->setColor(color);
}

// The differences are not copied; a tweening clone computes its own on entry.
Frame* ColorFrame::clone()
{
    ColorFrame* frame = create();
    frame->setAlpha(_alpha);
    frame->setColor(_color);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
