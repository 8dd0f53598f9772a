#pragma once

#include "editor-support/studio/DictionaryHelper.h"

#include <rapidjson/document.h>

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

} // namespace studio::layoutjson
