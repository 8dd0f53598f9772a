/*
 * Looks up keys in a property-list dictionary and checks the kind of each value before converting
 * it. All the keyed reads go through find, and the scalar ones also through isScalar, so a
 * conversion is never asked of an array or a dictionary. The pointers from find, mapAt and
 * vectorAt lead into the map passed in and must not outlive it.
 */
#pragma once

#include "core/Value.h"

#include <string>

namespace tesmo::plist
{

// Typed reads of a property-list dictionary that never log: a missing key, or a value of the
// wrong kind, reads as zero, false, empty or null, as the sheet and animation formats ask.

inline const Value* find(const ValueMap& map, const std::string& key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

inline bool isScalar(const Value& value)
{
    // Strings count as scalars, so a number stored as text still reaches asFloat or asInt.
    switch (value.getType())
    {
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
    case Value::Type::BOOLEAN:
    case Value::Type::STRING:
        return true;
    default:
        return false;
    }
}

inline const ValueMap* mapAt(const ValueMap& map, const std::string& key)
{
    const Value* value = find(map, key);
    return value != nullptr && value->getType() == Value::Type::MAP ? &value->asValueMap() : nullptr;
}

inline const ValueVector* vectorAt(const ValueMap& map, const std::string& key)
{
    const Value* value = find(map, key);
    return value != nullptr && value->getType() == Value::Type::VECTOR ? &value->asValueVector() : nullptr;
}

inline float floatAt(const ValueMap& map, const std::string& key)
{
    const Value* value = find(map, key);
    return value != nullptr && isScalar(*value) ? value->asFloat() : 0.0f;
}

inline int intAt(const ValueMap& map, const std::string& key, int absent = 0)
{
    const Value* value = find(map, key);
    // The fallback is for a missing key only: with absent set to 1, a missing key gives 1, but a
    // key that holds a dictionary gives 0.
    if (value == nullptr)
        return absent;
    return isScalar(*value) ? value->asInt() : 0;
}

inline bool boolAt(const ValueMap& map, const std::string& key)
{
    const Value* value = find(map, key);
    return value != nullptr && isScalar(*value) && value->asBool();
}

inline std::string stringOf(const Value& value)
{
    return isScalar(value) ? value.asString() : std::string();
}

inline std::string stringAt(const ValueMap& map, const std::string& key)
{
    const Value* value = find(map, key);
    return value != nullptr ? stringOf(*value) : std::string();
}

} // namespace tesmo::plist
