#pragma once

#include "core/Ref.h"

#include <vector>

namespace tesmo
{
class ActionInterval;
}

namespace studio
{

// The kinds of key frame, numbered as the editor numbers them.
enum class ActionFrameType : int
{
    Move = 0,
    Scale = 1,
    Rotation = 2,
    Tint = 3,
    Fade = 4,
};

constexpr int kActionFrameTypeCount = 5;

// One key frame of a UI animation track: a frame index on the timeline, an easing type with its
// parameters, and (in the kinds) the value the widget reaches at that frame.
class ActionFrame : public tesmo::Ref
{
public:
    ActionFrame() = default;
    ~ActionFrame() override = default;

    void setFrameIndex(int index) { _frameIndex = index; }
    int getFrameIndex() const { return _frameIndex; }
    // Kept for the exporter's sake; playback does not use it.
    void setFrameTime(float time) { _frameTime = time; }
    float getFrameTime() const { return _frameTime; }
    void setFrameType(int type) { _frameType = type; }
    int getFrameType() const { return _frameType; }
    void setEasingType(int type) { _easingType = type; }
    int getEasingType() const { return _easingType; }
    const std::vector<float>& getEasingParameter() const { return _easingParameter; }

    // The eased action that takes a widget to this frame's value in duration seconds; the plain
    // frame has no value and gives null with a log line.
    virtual tesmo::ActionInterval* getAction(float duration);
    // The same, starting from the source frame; only rotation makes use of the source.
    virtual tesmo::ActionInterval* getAction(float duration, ActionFrame* sourceFrame);
    virtual void setEasingParameter(const std::vector<float>& parameter);
    // The action wrapped in the ease of this frame's easing type (unwrapped for type 0 and any
    // type without an ease); null for null.
    virtual tesmo::ActionInterval* getEasingAction(tesmo::ActionInterval* action);

protected:
    int _frameType = 0;
    int _frameIndex = 0;
    float _frameTime = 0.0f;
    int _easingType = 0;
    std::vector<float> _easingParameter;
};

} // namespace studio
