#pragma once

#include <rapidjson/document.h>

namespace studio
{

// Typed look-ups into a parsed studio JSON export. A missing key and a member holding null give
// the caller's default; so does a member of another kind than asked for, except that the number
// getters take any number. Nothing asserts on a kind and nothing is read outside an array.
// The helper has no state: one instance serves every thread, and it is never freed.
class DictionaryHelper
{
public:
    static DictionaryHelper* getInstance();
    // Kept for the readers that call it; the shared instance stays.
    static void destroyInstance();

    // The member named key, or the shared null value.
    const rapidjson::Value& getSubDictionary_json(const rapidjson::Value& root, const char* key) const;
    // Element index of the array member key; the shared null value when key names no array or
    // index lies outside it.
    const rapidjson::Value& getSubDictionary_json(const rapidjson::Value& root, const char* key, int index) const;
    // Element index of root; the shared null value when root is no array or index lies outside it.
    const rapidjson::Value& getSubDictionary_json(const rapidjson::Value& root, int index) const;
    const rapidjson::Value& getDictionaryFromArray_json(const rapidjson::Value& root, const char* key,
                                                        int index) const;

    // Any number, truncated toward zero and saturating.
    int getIntValue_json(const rapidjson::Value& root, const char* key, int def = 0) const;
    // Any number; beyond the float range the largest float of its sign.
    float getFloatValue_json(const rapidjson::Value& root, const char* key, float def = 0.0f) const;
    // True only for JSON true.
    bool getBooleanValue_json(const rapidjson::Value& root, const char* key, bool def = false) const;
    // The member's text, pointing into the document; the default, as given, for any other kind.
    const char* getStringValue_json(const rapidjson::Value& root, const char* key,
                                    const char* def = nullptr) const;
    int getArrayCount_json(const rapidjson::Value& root, const char* key, int def = 0) const;
    float getFloatValueFromArray_json(const rapidjson::Value& root, const char* arrayKey, int index,
                                      float def = 0.0f) const;
    // Element index of the array root as a number, as getFloatValueFromArray_json reads it.
    float getFloatValue_json(const rapidjson::Value& array, int index, float def = 0.0f) const;
    const char* getStringValueFromArray_json(const rapidjson::Value& root, const char* arrayKey, int index,
                                             const char* def = nullptr) const;

    // Whether root is set (not null).
    bool checkObjectExist_json(const rapidjson::Value& root) const;
    // Whether root is an object with a member named key (one holding null counts).
    bool checkObjectExist_json(const rapidjson::Value& root, const char* key) const;
    // Whether root is an array and index lies inside it.
    bool checkObjectExist_json(const rapidjson::Value& root, int index) const;

private:
    DictionaryHelper() = default;
};

} // namespace studio
