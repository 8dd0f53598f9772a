#pragma once

#include "core/Ref.h"
#include "core/WeakRef.h"

#include <cmath>

namespace tesmo
{
class Node;
}

namespace studio::timeline
{

class Timeline;

// A key frame of a timeline: sets one group of its node's properties when entered and, when it
// tweens, interpolates them toward the next key frame. Its node and its timeline are weak
// links: a frame never keeps either alive and reads them as null once they died.
class Frame : public tesmo::Ref
{
public:
    ~Frame() override;

    virtual void setFrameIndex(unsigned int frameIndex) { _frameIndex = frameIndex; }
    virtual unsigned int getFrameIndex() const { return _frameIndex; }
    virtual void setTimeline(Timeline* timeline);
    virtual Timeline* getTimeline() const;
    virtual void setNode(tesmo::Node* node);
    virtual tesmo::Node* getNode() const;
    virtual void setTween(bool tween) { _tween = tween; }
    virtual bool isTween() const { return _tween; }

    // Sets the node's property to this frame's value; a tweening frame also records the
    // difference to nextFrame's value. A next frame of another kind, or none, counts as this one.
    virtual void onEnter(Frame* nextFrame) = 0;
    // Sets the value percent of the way toward the next key frame.
    virtual void apply(float percent);
    // A new autoreleased frame of the same kind with the same values, without node or timeline.
    virtual Frame* clone() = 0;

    // onEnter as the timeline calls it while at frameIndex: a frame entered before its own
    // index (the timeline is before its first key frame) knows it, so that events wait.
    void enterAt(Frame* nextFrame, unsigned int frameIndex);

protected:
    Frame() = default;

    // Reports this frame to the owning action's frame-event listener.
    virtual void emitEvent();
    // Copies the frame index and the tween flag of frame.
    virtual void cloneProperty(Frame* frame);

    // True while onEnter runs for a timeline position before this frame's index.
    bool isEnteredEarly() const { return _enteredEarly; }

    // Whether apply at percent moves anything: the frame tweens and the percent is neither 0 nor
    // NaN (a script may pass any number).
    bool tweensAt(float percent) const { return _tween && percent != 0.0f && !std::isnan(percent); }
    // The difference from one key value to the next, in double so that values at the ends of the
    // float range do not make it infinite.
    static double between(float to, float from) { return static_cast<double>(to) - static_cast<double>(from); }
    // from + percent × difference as a node takes it: a difference of 0 keeps from at any percent,
    // and a value beyond the float range is the largest float of its sign.
    static float tweened(float from, double difference, float percent);

    unsigned int _frameIndex = 0;
    bool _tween = true;
    tesmo::WeakRef<Timeline> _timeline;
    tesmo::WeakRef<tesmo::Node> _node;

private:
    bool _enteredEarly = false;
};

// The next frame as this frame's own kind, or this frame when it is of another kind or null,
// so that every difference recorded from it is 0.
template<class Kind>
Kind* nextOfKind(Kind* self, Frame* nextFrame)
{
    auto* next = dynamic_cast<Kind*>(nextFrame);
    return next != nullptr ? next : self;
}

} // namespace studio::timeline
