#pragma once

#include "core/math/Rect.h"
#include "core/math/Vec2.h"

#include <string>

namespace tesmo
{
class Node;
class Sprite;
} // namespace tesmo

namespace tesmo::extension
{

// Hue in degrees (0 to 360; -1 or NaN when undefined), saturation and value 0 to 1.
struct HSV
{
    double h = 0.0;
    double s = 0.0;
    double v = 0.0;
};

// Channels 0 to 1.
struct RGBA
{
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 0.0;
};

// Helpers the controls share: rectangle union, the HSV conversions and sheet sprites.
class ControlUtils
{
public:
    // A sprite of the named sheet frame added to the target at the position; null when the
    // frame is unknown or the target is null.
    static Sprite* addSpriteToTargetWithPosAndAnchor(const std::string& spriteName, Node* target, Vec2 pos,
                                                     Vec2 anchor);
    // A grey gives a NaN hue, which RGBfromHSV turns back into the grey.
    static HSV HSVfromRGB(RGBA value);
    // Channels come back within 0..1; an undefined hue with no saturation is the grey of v.
    static RGBA RGBfromHSV(HSV value);
    static Rect RectUnion(const Rect& rect1, const Rect& rect2);
};

} // namespace tesmo::extension
