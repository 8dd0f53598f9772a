/*
 * Stateless helpers for the controls: one adds a sheet sprite to a node, two convert colours
 * between RGB and HSV, and one joins rectangles. The two conversions are meant to be used as a
 * pair, so the undefined hues that one produces for black and greys are accepted by the other.
 */
#include "extensions/ControlUtils.h"

#include "core/Node.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>
#include <cmath>

namespace tesmo::extension
{

namespace
{

// NaN compares false with both bounds and would slip through the clamp, so it becomes 0 first.
double clampUnit(double channel)
{
    if (std::isnan(channel))
        return 0.0;
    return std::clamp(channel, 0.0, 1.0);
}

} // namespace

Sprite* ControlUtils::addSpriteToTargetWithPosAndAnchor(const std::string& spriteName, Node* target, Vec2 pos,
                                                        Vec2 anchor)
{
    if (target == nullptr)
        return nullptr;
    Sprite* sprite = Sprite::createWithSpriteFrameName(spriteName);
    if (sprite == nullptr)
        return nullptr;
    sprite->setPosition(pos);
    sprite->setAnchorPoint(anchor);
    target->addChild(sprite);
    return sprite;
}

HSV ControlUtils::HSVfromRGB(RGBA value)
{
    HSV out;
    const double max = std::max({value.r, value.g, value.b});
    const double min = std::min({value.r, value.g, value.b});
    out.v = max;
    // Written as a negation so that a NaN maximum also ends here, before the division by max.
    if (!(max > 0.0))
    {
        out.s = 0.0;
        out.h = -1.0;
        return out;
    }
    const double delta = max - min;
    out.s = delta / max;
    // The largest channel picks a 120 degree span and the other two the offset in it. For (0.2,
    // 0.4, 0.6) blue leads: 4 + (0.2 - 0.4) / 0.4 = 3.5, which becomes 210 degrees. For a grey,
    // delta is 0 and 0 / 0 gives the NaN hue.
    if (value.r >= max)
        out.h = (value.g - value.b) / delta;
    else if (value.g >= max)
        out.h = 2.0 + (value.b - value.r) / delta;
    else
        out.h = 4.0 + (value.r - value.g) / delta;
    out.h *= 60.0;
    // Reds that lean to blue come out negative: (1, 0, 0.5) gives -30, stored as 330.
    if (out.h < 0.0)
        out.h += 360.0;
    return out;
}

RGBA ControlUtils::RGBfromHSV(HSV value)
{
    RGBA out;
    out.a = 1.0;
    const double v = value.v;
    // No saturation, or no hue to apply it to, leaves the grey of the value.
    if (value.s <= 0.0 || std::isnan(value.h) || std::isnan(value.s))
    {
        out.r = out.g = out.b = clampUnit(v);
        return out;
    }
    const double s = value.s;
    const double hue = std::isfinite(value.h) ? value.h : 0.0;
    // Hues from 360 up are not wrapped but all count as 0.
    const double hh = hue >= 360.0 ? 0.0 : hue / 60.0;
    // The clamp keeps the conversion to int defined for a hugely negative hue.
    const int sector = static_cast<int>(std::clamp(hh, -1.0, 6.0));
    const double f = hh - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    // Hue 210, saturation 2/3 and value 0.6 give sector 3, f = 0.5, p = 0.2 and q = 0.4, so the
    // result is (0.2, 0.4, 0.6) again.
    switch (sector)
    {
    case 0:
        out.r = v, out.g = t, out.b = p;
        break;
    case 1:
        out.r = q, out.g = v, out.b = p;
        break;
    case 2:
        out.r = p, out.g = v, out.b = t;
        break;
    case 3:
        out.r = p, out.g = q, out.b = v;
        break;
    case 4:
        out.r = t, out.g = p, out.b = v;
        break;
    default:
        out.r = v, out.g = p, out.b = q;
        break;
    }
    out.r = clampUnit(out.r);
    out.g = clampUnit(out.g);
    out.b = clampUnit(out.b);
    return out;
}

// The smallest rectangle around both: (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0, 30, 15). An
// empty rectangle is not skipped; its corner still stretches the result.
Rect ControlUtils::RectUnion(const Rect& rect1, const Rect& rect2)
{
    const float minX = std::min(rect1.getMinX(), rect2.getMinX());
    const float minY = std::min(rect1.getMinY(), rect2.getMinY());
    const float maxX = std::max(rect1.getMaxX(), rect2.getMaxX());
    const float maxY = std::max(rect1.getMaxY(), rect2.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace tesmo::extension
