#pragma once

#include "core/Colors.h"
#include "core/Ref.h"

namespace studio
{

// One transform and colour state: a bone's rest pose, a key frame, a display's offset.
class BaseData : public tesmo::Ref
{
public:
    static BaseData* create();

    BaseData() = default;
    ~BaseData() override = default;

    // Every field, the colour flag and the tween rotate included.
    virtual void copy(const BaseData* other);
    // Becomes to - from, the change one tween applies. With limit, each skew difference is brought
    // back once into -pi .. pi so that the tween takes the short way round; to's tween rotate then
    // adds whole turns. The z order is left alone.
    virtual void subtract(const BaseData* from, const BaseData* to, bool limit);
    // Neither touches the colour flag.
    virtual void setColor(const tesmo::Color4B& color);
    // Each channel held to 0 .. 255.
    virtual tesmo::Color4B getColor();

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    // Radians; a rotation is the pair skew x, skew y.
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Extra whole turns added when tweening towards this state.
    float tweenRotate = 0.0f;
    // Whether a, r, g and b mean anything.
    bool isUseColorInfo = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

} // namespace studio
