#pragma once

#include <rapidjson/document.h>

#include <span>

namespace studio::timeline
{

// The elements of value when it is an array, none otherwise: a reader walks an array found once
// rather than looking its member up again for every element.
inline std::span<const rapidjson::Value> elementsOf(const rapidjson::Value& value)
{
    if (!value.IsArray())
        return {};
    return {value.Begin(), value.Size()};
}

} // namespace studio::timeline
