/*
 * Looks up members and elements of a parsed JSON document without tripping RapidJSON's assertions
 * on kind or range. The public getters are built on a few local functions that return a pointer,
 * null when the look-up fails. The typed getters turn that null into the caller's default, while
 * the getSubDictionary_json overloads turn it into one shared null value. Look-ups can therefore
 * be chained: a failed step yields a value that the next step treats as neither object nor array.
 */
#include "editor-support/studio/DictionaryHelper.h"

#include "core/NumericConversions.h"
#include "editor-support/studio/ValueTexts.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace studio
{

namespace
{

// The value every failed look-up yields. Constant, so threads may share it.
const rapidjson::Value& nullValue()
{
    // A default-constructed value is JSON null. Being static, it outlives the look-up that returns
    // a reference to it.
    static const rapidjson::Value value;
    return value;
}

// The first member named key, compared over the key's length byte for byte.
const rapidjson::Value* member(const rapidjson::Value& root, const char* key)
{
    // FindMember asserts on anything but an object, so the kind is tested first.
    if (key == nullptr || !root.IsObject())
        return nullptr;
    const auto length = std::strlen(key);
    // A longer key would be cut by the cast below and could match a shorter member name.
    if (length > std::numeric_limits<rapidjson::SizeType>::max())
        return nullptr;
    // StringRef only points at the key, so nothing is copied; the name value must not outlive this
    // call.
    const rapidjson::Value name(rapidjson::StringRef(key, static_cast<rapidjson::SizeType>(length)));
    const auto found = root.FindMember(name);
    return found != root.MemberEnd() ? &found->value : nullptr;
}

// A member that is set: present and not null.
const rapidjson::Value* setMember(const rapidjson::Value& root, const char* key)
{
    const rapidjson::Value* value = member(root, key);
    return value != nullptr && !value->IsNull() ? value : nullptr;
}

const rapidjson::Value* element(const rapidjson::Value& array, int index)
{
    // A negative index is rejected before the cast to unsigned. An index equal to the size is
    // already outside.
    if (!array.IsArray() || index < 0 || static_cast<rapidjson::SizeType>(index) >= array.Size())
        return nullptr;
    return &array[static_cast<rapidjson::SizeType>(index)];
}

// Element index of the array member key, when both are set.
const rapidjson::Value* setElement(const rapidjson::Value& root, const char* key, int index)
{
    const rapidjson::Value* array = setMember(root, key);
    // Three things end in null here: no such array, an index outside it, and an element that is
    // JSON null.
    const rapidjson::Value* value = array != nullptr ? element(*array, index) : nullptr;
    return value != nullptr && !value->IsNull() ? value : nullptr;
}

const rapidjson::Value& orNull(const rapidjson::Value* value)
{
    return value != nullptr ? *value : nullValue();
}

} // namespace

DictionaryHelper* DictionaryHelper::getInstance()
{
    // Stateless and constant-initialised: no thread can see it half made or freed.
    static DictionaryHelper instance;
    return &instance;
}

void DictionaryHelper::destroyInstance()
{
}

const rapidjson::Value& DictionaryHelper::getSubDictionary_json(const rapidjson::Value& root, const char* key) const
{
    // A missing member and one holding null both read as null to the caller; checkObjectExist_json
    // with the key tells them apart.
    return orNull(member(root, key));
}

const rapidjson::Value& DictionaryHelper::getSubDictionary_json(const rapidjson::Value& root, const char* key,
                                                                int index) const
{
    const rapidjson::Value* array = member(root, key);
    // A member that is not an array needs no test here, since element rejects it.
    return orNull(array != nullptr ? element(*array, index) : nullptr);
}

const rapidjson::Value& DictionaryHelper::getSubDictionary_json(const rapidjson::Value& root, int index) const
{
    return orNull(element(root, index));
}

const rapidjson::Value& DictionaryHelper::getDictionaryFromArray_json(const rapidjson::Value& root,
                                                                      const char* key, int index) const
{
    return getSubDictionary_json(root, key, index);
}

int DictionaryHelper::getIntValue_json(const rapidjson::Value& root, const char* key, int def) const
{
    const rapidjson::Value* value = setMember(root, key);
    if (value == nullptr || !value->IsNumber())
        return def;
    // Integers that fit an int are returned exactly. Other numbers go through double: 3.9 gives 3,
    // and 3000000000 gives 2147483647.
    return value->IsInt() ? value->GetInt() : tesmo::truncateToInt(value->GetDouble());
}

float DictionaryHelper::getFloatValue_json(const rapidjson::Value& root, const char* key, float def) const
{
    const rapidjson::Value* value = setMember(root, key);
    // GetDouble accepts every JSON number kind, so an integer 3 reads as 3.0.
    return value != nullptr && value->IsNumber() ? floatFromDouble(value->GetDouble()) : def;
}

bool DictionaryHelper::getBooleanValue_json(const rapidjson::Value& root, const char* key, bool def) const
{
    const rapidjson::Value* value = setMember(root, key);
    // The default covers only a missing or null member. A set member of another kind gives false:
    // the number 1 reads as false even when def is true.
    return value != nullptr ? value->IsTrue() : def;
}

const char* DictionaryHelper::getStringValue_json(const rapidjson::Value& root, const char* key,
                                                  const char* def) const
{
    const rapidjson::Value* value = setMember(root, key);
    return value != nullptr && value->IsString() ? value->GetString() : def;
}

int DictionaryHelper::getArrayCount_json(const rapidjson::Value& root, const char* key, int def) const
{
    const rapidjson::Value* value = setMember(root, key);
    if (value == nullptr || !value->IsArray())
        return def;
    // The size is unsigned and could exceed an int, so it is capped before the cast instead of
    // turning negative.
    return static_cast<int>(std::min<rapidjson::SizeType>(value->Size(), std::numeric_limits<int>::max()));
}

float DictionaryHelper::getFloatValueFromArray_json(const rapidjson::Value& root, const char* arrayKey, int index,
                                                    float def) const
{
    // When the array is missing, the null value goes on to the index overload, where element
    // refuses it and def comes back.
    return getFloatValue_json(orNull(member(root, arrayKey)), index, def);
}

float DictionaryHelper::getFloatValue_json(const rapidjson::Value& array, int index, float def) const
{
    // A null element needs no separate test: it is not a number, so it gives def as well.
    const rapidjson::Value* value = element(array, index);
    return value != nullptr && value->IsNumber() ? floatFromDouble(value->GetDouble()) : def;
}

const char* DictionaryHelper::getStringValueFromArray_json(const rapidjson::Value& root, const char* arrayKey,
                                                           int index, const char* def) const
{
    const rapidjson::Value* value = setElement(root, arrayKey, index);
    // The text belongs to the document and lasts no longer than it; def is handed back untouched
    // and may be null.
    return value != nullptr && value->IsString() ? value->GetString() : def;
}

bool DictionaryHelper::checkObjectExist_json(const rapidjson::Value& root) const
{
    // The shared null value counts as absent, so the result of a getSubDictionary_json call can be
    // tested directly.
    return !root.IsNull();
}

bool DictionaryHelper::checkObjectExist_json(const rapidjson::Value& root, const char* key) const
{
    return member(root, key) != nullptr;
}

bool DictionaryHelper::checkObjectExist_json(const rapidjson::Value& root, int index) const
{
    return element(root, index) != nullptr;
}

} // namespace studio
