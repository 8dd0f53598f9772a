/*
 * Builds and reads a tagged value that holds one kind at a time. The factories construct the
 * payload in place, and the getters ask the variant with get_if, falling back to a default on a
 * mismatch instead of throwing. getType casts the variant's index, so the payload's alternatives
 * must stay in the order of LuaValueType.
 */
#include "scripting/lua-bindings/manual/LuaValue.h"

#include "core/Ref.h"

#include <utility>

namespace tesmo
{

// Adds a retain of its own and leaves the caller's untouched; a null object is allowed.
LuaValue::RetainedObject::RetainedObject(Ref* heldObject, std::string typeName)
    : object(heldObject), luaTypeName(std::move(typeName))
{
    if (object != nullptr)
        object->retain();
}

// Delegates so that the copy takes its own retain.
LuaValue::RetainedObject::RetainedObject(const RetainedObject& other)
    : RetainedObject(other.object, other.luaTypeName)
{
}

// Takes over the retain; the source is nulled, so its destructor releases nothing.
LuaValue::RetainedObject::RetainedObject(RetainedObject&& other) noexcept
    : object(std::exchange(other.object, nullptr)), luaTypeName(std::move(other.luaTypeName))
{
}

// Self-assignment needs no test: a count of 1 goes to 2 and back to 1.
LuaValue::RetainedObject& LuaValue::RetainedObject::operator=(const RetainedObject& other)
{
    // Retain before release, so assigning a holder of the same object keeps it alive.
    if (other.object != nullptr)
        other.object->retain();
    if (object != nullptr)
        object->release();
    object = other.object;
    luaTypeName = other.luaTypeName;
    return *this;
}

LuaValue::RetainedObject& LuaValue::RetainedObject::operator=(RetainedObject&& other) noexcept
{
    // Without this test a self-move would give up the retain and yet keep the pointer.
    if (this != &other)
    {
        if (object != nullptr)
            object->release();
        object = std::exchange(other.object, nullptr);
        luaTypeName = std::move(other.luaTypeName);
    }
    return *this;
}

LuaValue::RetainedObject::~RetainedObject()
{
    if (object != nullptr)
        object->release();
}

LuaValue LuaValue::intValue(int value)
{
    return LuaValue(Payload(std::in_place_type<int>, value));
}

LuaValue LuaValue::floatValue(float value)
{
    return LuaValue(Payload(std::in_place_type<float>, value));
}

LuaValue LuaValue::booleanValue(bool value)
{
    return LuaValue(Payload(std::in_place_type<bool>, value));
}

// The null test is needed because a std::string must not be built from a null pointer.
LuaValue LuaValue::stringValue(const char* value)
{
    return stringValue(std::string(value != nullptr ? value : ""));
}

LuaValue LuaValue::stringValue(const std::string& value)
{
    return LuaValue(Payload(std::in_place_type<std::string>, value));
}

// Copies the container with its nested values, so later changes to the caller's do not show here;
// each object inside gets one more retain.
LuaValue LuaValue::dictValue(const LuaValueDict& value)
{
    return LuaValue(Payload(std::in_place_type<Owned<LuaValueDict>>, value));
}

LuaValue LuaValue::arrayValue(const LuaValueArray& value)
{
    return LuaValue(Payload(std::in_place_type<Owned<LuaValueArray>>, value));
}

// A null object still makes a value of type Object, whose getObject gives null.
LuaValue LuaValue::objectValue(Ref* object, const char* luaTypeName)
{
    return LuaValue(
        Payload(std::in_place_type<RetainedObject>, object, luaTypeName != nullptr ? luaTypeName : ""));
}

// Kinds are not converted: floatValue(2.5f).getInt() gives 0, not 2.
int LuaValue::getInt() const
{
    const int* value = std::get_if<int>(&_payload);
    return value != nullptr ? *value : 0;
}

float LuaValue::getFloat() const
{
    const float* value = std::get_if<float>(&_payload);
    return value != nullptr ? *value : 0.0f;
}

bool LuaValue::getBoolean() const
{
    const bool* value = std::get_if<bool>(&_payload);
    return value != nullptr && *value;
}

// The reference points into this value, or to a shared static on a mismatch, so don't keep it past
// a change or the end of the value.
const std::string& LuaValue::getString() const
{
    static const std::string empty;
    const std::string* value = std::get_if<std::string>(&_payload);
    return value != nullptr ? *value : empty;
}

const LuaValueDict& LuaValue::getDict() const
{
    static const LuaValueDict empty;
    const auto* value = std::get_if<Owned<LuaValueDict>>(&_payload);
    return value != nullptr ? value->get() : empty;
}

const LuaValueArray& LuaValue::getArray() const
{
    static const LuaValueArray empty;
    const auto* value = std::get_if<Owned<LuaValueArray>>(&_payload);
    return value != nullptr ? value->get() : empty;
}

// The pointer comes without a retain: a caller that keeps it longer than this value must retain
// it.
Ref* LuaValue::getObject() const
{
    const auto* value = std::get_if<RetainedObject>(&_payload);
    return value != nullptr ? value->object : nullptr;
}

const std::string& LuaValue::getObjectTypename() const
{
    static const std::string empty;
    const auto* value = std::get_if<RetainedObject>(&_payload);
    return value != nullptr ? value->luaTypeName : empty;
}

} // namespace tesmo
