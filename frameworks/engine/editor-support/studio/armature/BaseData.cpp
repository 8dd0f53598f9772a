/*
 * Copies poses, takes the difference between two of them for a tween, and converts colours between
 * int channels and bytes. The channels stay ints because a difference may be negative; they are
 * narrowed only in getColor.
 */
#include "editor-support/studio/armature/BaseData.h"

#include <algorithm>

namespace studio
{

namespace
{

constexpr double kPi = 3.141592653589793;
constexpr float kTwoPiFloat = 6.2831855f;

// One skew difference brought back once into -pi .. pi.
float limitedSkew(float difference)
{
    // Takes off a single turn: 3.5 becomes about -2.78, but 10 becomes 3.72, still beyond pi.
    if (static_cast<double>(difference) > kPi)
        return difference - kTwoPiFloat;
    if (static_cast<double>(difference) < -kPi)
        return difference + kTwoPiFloat;
    return difference;
}

// Clamped before the cast, which would otherwise wrap 300 to 44.
uint8_t channelByte(int channel)
{
    return static_cast<uint8_t>(std::clamp(channel, 0, 255));
}

} // namespace

BaseData* BaseData::create()
{
    auto* data = new BaseData();
    data->autorelease();
    return data;
}

void BaseData::copy(const BaseData* other)
{
    if (other == nullptr)
        return;
    x = other->x;
    y = other->y;
    zOrder = other->zOrder;
    skewX = other->skewX;
    skewY = other->skewY;
    scaleX = other->scaleX;
    scaleY = other->scaleY;
    tweenRotate = other->tweenRotate;
    isUseColorInfo = other->isUseColorInfo;
    a = other->a;
    r = other->r;
    g = other->g;
    b = other->b;
}

void BaseData::subtract(const BaseData* from, const BaseData* to, bool limit)
{
    if (from == nullptr || to == nullptr)
        return;
    x = to->x - from->x;
    y = to->y - from->y;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;

    // This object's own flag counts too, so a reused difference that once carried colour goes on
    // computing it.
    if (isUseColorInfo || from->isUseColorInfo || to->isUseColorInfo)
    {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        isUseColorInfo = true;
    }
    else
    {
        a = r = g = b = 0;
        isUseColorInfo = false;
    }

    // Must precede the tween rotate, whose whole turns would otherwise be cut back.
    if (limit)
    {
        skewX = limitedSkew(skewX);
        skewY = limitedSkew(skewY);
    }

    if (to->tweenRotate != 0.0f)
    {
        const double turns = 2.0 * kPi * static_cast<double>(to->tweenRotate);
        // A tween rotate of 1 adds about 6.283 to skew x and takes it from skew y, as rotation has
        // opposite signs there.
        skewX = static_cast<float>(static_cast<double>(skewX) + turns);
        skewY = static_cast<float>(static_cast<double>(skewY) - turns);
    }
}

void BaseData::setColor(const tesmo::Color4B& color)
{
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

tesmo::Color4B BaseData::getColor()
{
    return tesmo::Color4B(channelByte(r), channelByte(g), channelByte(b), channelByte(a));
}

} // namespace studio
