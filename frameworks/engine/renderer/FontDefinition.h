#pragma once

#include "core/Colors.h"
#include "core/math/Size.h"

#include <string>

namespace tesmo
{

// Horizontal placement of text in its box; the numbers are exchanged with scripts.
enum class TextHAlignment
{
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};

// Vertical placement of text in its box; the numbers are exchanged with scripts.
enum class TextVAlignment
{
    TOP = 0,
    CENTER = 1,
    BOTTOM = 2,
};

struct FontShadow
{
    bool _shadowEnabled = false;
    Size _shadowOffset;
    float _shadowBlur = 0.0f;
    float _shadowOpacity = 0.0f;
};

struct FontStroke
{
    bool _strokeEnabled = false;
    Color3B _strokeColor{0, 0, 0};
    float _strokeSize = 0.0f;
};

// A request to render text with the platform's system fonts. Dimensions of 0 on a side leave
// that side unconstrained.
struct FontDefinition
{
    std::string _fontName;
    int _fontSize = 0;
    TextHAlignment _alignment = TextHAlignment::CENTER;
    TextVAlignment _vertAlignment = TextVAlignment::TOP;
    Size _dimensions;
    Color3B _fontFillColor{255, 255, 255};
    FontShadow _shadow;
    FontStroke _stroke;
};

} // namespace tesmo
