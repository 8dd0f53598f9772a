// Feeds arbitrary exports to the studio JSON entry and every typed look-up. The first byte gives
// the length of a key taken from the bytes after it; the rest is the JSON text. Every getter runs
// with that key and with the indexes -1, 0, 1 and 2147483647 on the root and on each value one
// level below it, and none may read outside the tree.
#include "FuzzRequire.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/StudioJson.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{

void lookUpEverything(const rapidjson::Value& value, const char* key)
{
    const studio::DictionaryHelper& helper = *studio::DictionaryHelper::getInstance();
    for (const int index : {-1, 0, 1, 2147483647})
    {
        static_cast<void>(helper.getSubDictionary_json(value, key).IsNull());
        static_cast<void>(helper.getSubDictionary_json(value, key, index).IsNull());
        static_cast<void>(helper.getSubDictionary_json(value, index).IsNull());
        static_cast<void>(helper.getDictionaryFromArray_json(value, key, index).IsNull());
        static_cast<void>(helper.getIntValue_json(value, key, 1));
        static_cast<void>(helper.getFloatValue_json(value, key, 1.0f));
        static_cast<void>(helper.getBooleanValue_json(value, key, true));
        if (const char* text = helper.getStringValue_json(value, key))
            static_cast<void>(std::strlen(text));
        tesmo::fuzz::require(helper.getArrayCount_json(value, key, -1) >= -1);
        static_cast<void>(helper.getFloatValueFromArray_json(value, key, index, 2.0f));
        if (const char* text = helper.getStringValueFromArray_json(value, key, index))
            static_cast<void>(std::strlen(text));
        static_cast<void>(helper.checkObjectExist_json(value));
        static_cast<void>(helper.checkObjectExist_json(value, key));
        tesmo::fuzz::require(!helper.checkObjectExist_json(value, index) || value.IsArray());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t keyLength = std::min<size_t>(data[0], size - 1);
    const std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
    const char* text = reinterpret_cast<const char*>(data + 1 + keyLength);
    const size_t length = size - 1 - keyLength;

    rapidjson::Document document;
    if (!studio::parseStudioJson(document, text, length))
    {
        tesmo::fuzz::require(document.IsNull());
        return 0;
    }
    lookUpEverything(document, key.c_str());
    const rapidjson::Value& root = document;
    if (root.IsObject())
    {
        for (rapidjson::SizeType i = 0; i < root.MemberCount(); ++i)
            lookUpEverything((root.MemberBegin() + i)->value, key.c_str());
    }
    else if (root.IsArray())
    {
        for (rapidjson::SizeType i = 0; i < root.Size(); ++i)
            lookUpEverything(root[i], key.c_str());
    }
    return 0;
}
