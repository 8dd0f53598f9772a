#include "core/math/GeometryStrings.h"

#include <cstdlib>
#include <string>

namespace tesmo
{

namespace
{

struct NumberPair
{
    float first = 0.0f;
    float second = 0.0f;
};

// Like atof: leading spaces skipped, stops at the first character that cannot continue a number.
float parseNumber(std::string_view piece)
{
    const std::string text(piece);
    return std::strtof(text.c_str(), nullptr);
}

// "{a,b}": the text between the first "{" and the first "}" must be two non-empty pieces split by
// one ",", with no other brace inside.
bool splitPair(std::string_view text, NumberPair* out)
{
    if (text.empty())
        return false;
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return false;

    const std::string_view inner = text.substr(open + 1, close - open - 1);
    if (inner.empty() || inner.find('{') != std::string_view::npos)
        return false;

    const size_t comma = inner.find(',');
    if (comma == std::string_view::npos)
        return false;
    const std::string_view first = inner.substr(0, comma);
    const std::string_view second = inner.substr(comma + 1);
    if (first.empty() || second.empty() || second.find(',') != std::string_view::npos)
        return false;

    out->first = parseNumber(first);
    out->second = parseNumber(second);
    return true;
}

} // namespace

Vec2 PointFromString(std::string_view text)
{
    NumberPair pair;
    if (!splitPair(text, &pair))
        return Vec2::ZERO;
    return {pair.first, pair.second};
}

Size SizeFromString(std::string_view text)
{
    NumberPair pair;
    if (!splitPair(text, &pair))
        return Size::ZERO;
    return {pair.first, pair.second};
}

Rect RectFromString(std::string_view text)
{
    const size_t open = text.find('{');
    size_t close = text.find('}');
    for (int i = 1; i < 3 && close != std::string_view::npos; ++i)
        close = text.find('}', close + 1);
    // The closing brace of the whole rectangle is the third "}"; one before the "{" is malformed too.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return Rect::ZERO;

    const std::string_view content = text.substr(open + 1, close - open - 1);
    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string_view::npos)
        return Rect::ZERO;
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string_view::npos)
        return Rect::ZERO;

    NumberPair origin;
    NumberPair size;
    if (!splitPair(content.substr(0, comma), &origin) || !splitPair(content.substr(comma + 1), &size))
        return Rect::ZERO;
    return {origin.first, origin.second, size.first, size.second};
}

} // namespace tesmo
