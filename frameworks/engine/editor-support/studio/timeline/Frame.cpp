/*
 * Carries what key frames of different kinds share: weak links to node and timeline, tween
 * arithmetic and the route of an event up to the action. The timeline enters a frame through
 * enterAt, which wraps the kind's own onEnter.
 */
#include "editor-support/studio/timeline/Frame.h"

#include "core/Node.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/Timeline.h"

#include <algorithm>
#include <limits>

namespace studio::timeline
{

Frame::~Frame() = default;

void Frame::setTimeline(Timeline* timeline)
{
    _timeline = timeline;
}

Timeline* Frame::getTimeline() const
{
    return _timeline.get();
}

void Frame::setNode(tesmo::Node* node)
{
    _node = node;
}

tesmo::Node* Frame::getNode() const
{
    return _node.get();
}

void Frame::apply(float /*percent*/)
{
}

float Frame::tweened(float from, double difference, float percent)
{
    // Returning here also keeps an infinite percent from turning 0 × infinity into NaN.
    if (difference == 0.0)
        return from;
    constexpr double kLargest = std::numeric_limits<float>::max();
    // From 10 with difference 20, percent 0.25 gives 15. The clamp precedes the cast because
    // converting an out-of-range double to float is undefined.
    const double value = static_cast<double>(from) + static_cast<double>(percent) * difference;
    return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

void Frame::enterAt(Frame* nextFrame, unsigned int frameIndex)
{
    _enteredEarly = frameIndex < _frameIndex;
    onEnter(nextFrame);
    _enteredEarly = false;
}

void Frame::emitEvent()
{
    Timeline* timeline = getTimeline();
    if (timeline == nullptr)
        return;
    if (ActionTimeline* action = timeline->getActionTimeline())
        action->emitFrameEvent(this);
}

void Frame::cloneProperty(Frame* frame)
{
    _frameIndex = frame->getFrameIndex();
    _tween = frame->isTween();
}

} // namespace studio::timeline
