#pragma once

#include "core/Ref.h"
#include "core/Value.h"

namespace builder
{

// One keyframe of a document's timeline: a time, an easing and the value (or, for sprite frames,
// the object) the property reaches there.
class CCBKeyframe : public tesmo::Ref
{
public:
    enum class EasingType : int
    {
        INSTANT = 0,
        LINEAR,
        CUBIC_IN,
        CUBIC_OUT,
        CUBIC_INOUT,
        ELASTIC_IN,
        ELASTIC_OUT,
        ELASTIC_INOUT,
        BOUNCE_IN,
        BOUNCE_OUT,
        BOUNCE_INOUT,
        BACK_IN,
        BACK_OUT,
        BACK_INOUT,
    };

    CCBKeyframe() = default;
    ~CCBKeyframe() override;

    const tesmo::Value& getValue() const { return _value; }
    void setValue(const tesmo::Value& value) { _value = value; }
    tesmo::Ref* getObject() const { return _object; }
    // Retains the new object before letting the old one go.
    void setObject(tesmo::Ref* object);
    float getTime() const { return _time; }
    void setTime(float time) { _time = time; }
    EasingType getEasingType() const { return _easingType; }
    void setEasingType(EasingType easingType) { _easingType = easingType; }
    float getEasingOpt() const { return _easingOpt; }
    void setEasingOpt(float easingOpt) { _easingOpt = easingOpt; }

private:
    tesmo::Value _value;
    tesmo::Ref* _object = nullptr;
    float _time = 0.0f;
    EasingType _easingType = EasingType::INSTANT;
    float _easingOpt = 0.0f;
};

} // namespace builder
