#pragma once

#include "core/Colors.h"
#include "core/math/Rect.h"
#include "editor-support/studio/DictionaryHelper.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace studio::layoutjson
{

// Short forms of the DictionaryHelper look-ups the layout readers make on a node's options.

inline const DictionaryHelper& helper()
{
    return *DictionaryHelper::getInstance();
}

// Present and not null.
inline bool has(const rapidjson::Value& options, const char* key)
{
    return !helper().getSubDictionary_json(options, key).IsNull();
}

inline int intOf(const rapidjson::Value& options, const char* key, int def = 0)
{
    return helper().getIntValue_json(options, key, def);
}

inline float floatOf(const rapidjson::Value& options, const char* key, float def = 0.0f)
{
    return helper().getFloatValue_json(options, key, def);
}

inline bool boolOf(const rapidjson::Value& options, const char* key, bool def = false)
{
    return helper().getBooleanValue_json(options, key, def);
}

inline std::string stringOf(const rapidjson::Value& options, const char* key, const char* def = "")
{
    const char* text = helper().getStringValue_json(options, key, def);
    return text != nullptr ? std::string(text) : std::string();
}

inline const rapidjson::Value& member(const rapidjson::Value& options, const char* key)
{
    return helper().getSubDictionary_json(options, key);
}

// The low 8 bits, as colour components and opacities are read.
inline uint8_t lowByte(int value)
{
    return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

// The colour under the keys prefix + "R", "G" and "B", each component defaulting to the given one.
inline tesmo::Color3B colourOf(const rapidjson::Value& options, const std::string& prefix, tesmo::Color3B def)
{
    return tesmo::Color3B(lowByte(intOf(options, (prefix + "R").c_str(), def.r)),
                          lowByte(intOf(options, (prefix + "G").c_str(), def.g)),
                          lowByte(intOf(options, (prefix + "B").c_str(), def.b)));
}

// The nine-slicing cap insets "capInsetsX", "capInsetsY", "capInsetsWidth" and "capInsetsHeight";
// the origin defaults to 0, the size to the given one.
inline tesmo::Rect capInsetsOf(const rapidjson::Value& options, float defaultSize = 0.0f)
{
    return tesmo::Rect(floatOf(options, "capInsetsX"), floatOf(options, "capInsetsY"),
                       floatOf(options, "capInsetsWidth", defaultSize),
                       floatOf(options, "capInsetsHeight", defaultSize));
}

} // namespace studio::layoutjson
