/*
 * Gives each corner of a colour layer its own mix of a start and an end colour, and leaves it to
 * GL to blend between them. The setters store a value and call updateColor, which projects the
 * corners on the direction vector and rewrites the corner colours that the base class draws. The
 * start colour lives in the node's colour, and the node's opacity scales both ends.
 */
#include "core/LayerGradient.h"

#include "core/Director.h"
#include "core/StringUtils.h"

#include <cmath>

namespace tesmo
{

namespace
{

constexpr float kSqrt2 = 1.4142135f;

// start × t + end × (1 - t), per component.
Color4F mix(const Color4F& start, const Color4F& end, float t)
{
    // A t of 1 gives start and 0 gives end; from 1 to 0 with t = 0.25 the result is 0.25.
    return {end.r + (start.r - end.r) * t, end.g + (start.g - end.g) * t, end.b + (start.b - end.b) * t,
            end.a + (start.a - end.a) * t};
}

} // namespace

LayerGradient* LayerGradient::finishCreate(LayerGradient* layer, bool initialised)
{
    if (initialised)
    {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient* LayerGradient::create()
{
    auto* layer = new LayerGradient();
    return finishCreate(layer, layer->init());
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    auto* layer = new LayerGradient();
    return finishCreate(layer, layer->initWithColor(start, end));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    auto* layer = new LayerGradient();
    return finishCreate(layer, layer->initWithColor(start, end, vector));
}

bool LayerGradient::init()
{
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end)
{
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    // These fields are set before the base initialisation, because that calls updateColor, which
    // reads them.
    _endColor = Color3B(end);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    const Size& winSize = Director::getInstance()->getWinSize();
    // The node's opacity starts at 255 because _startOpacity already carries the start alpha.
    // Passing 128 here as well would apply it twice, giving about 0.25 instead of 0.5, and would
    // fade the end colour too.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255), winSize.width, winSize.height);
}

void LayerGradient::setEndColor(const Color3B& color)
{
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity)
{
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity)
{
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector)
{
    _alongVector = vector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed)
{
    _compressedInterpolation = compressed;
    updateColor();
}

std::string LayerGradient::getDescription() const
{
    return StringUtils::format("<LayerGradient | Tag = %d>", _tag);
}

void LayerGradient::updateColor()
{
    // Fills every corner with the plain colour, which is what remains when the vector is zero and
    // the division below is skipped.
    LayerColor::updateColor();

    const float length = _alongVector.length();
    if (length == 0.0f)
        return;

    Vec2 u = _alongVector / length;
    // Stretches the unit vector until |x| + |y| is the square root of 2. (0, -1) becomes (0,
    // -1.414), so the bottom corners get a start share of 0 and the top ones 1; unstretched they
    // would get about 0.15 and 0.85. A diagonal already has that sum and does not change.
    if (_compressedInterpolation)
        u = u * (1.0f / (std::fabs(u.x) + std::fabs(u.y))) * kSqrt2;

    // Both alphas are multiplied by this, so fading the node fades the whole gradient.
    const float opacity = _displayedOpacity / 255.0f;
    const Color4F start(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _startOpacity * opacity / 255.0f);
    const Color4F end(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                      _endOpacity * opacity / 255.0f);

    // The corner's share of the start colour: 1 at the corner farthest against the vector.
    const float denominator = 2.0f * kSqrt2;
    // As |x| + |y| is at most the square root of 2, each share lies between 0 and 1, apart from
    // rounding. For the diagonal (0.707, 0.707) the four shares are 1, 0.5, 0.5 and 0.
    _squareColors[0] = mix(start, end, (kSqrt2 + u.x + u.y) / denominator);
    _squareColors[1] = mix(start, end, (kSqrt2 - u.x + u.y) / denominator);
    _squareColors[2] = mix(start, end, (kSqrt2 + u.x - u.y) / denominator);
    _squareColors[3] = mix(start, end, (kSqrt2 - u.x - u.y) / denominator);
}

} // namespace tesmo
