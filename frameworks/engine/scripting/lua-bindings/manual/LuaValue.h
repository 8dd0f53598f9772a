#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tesmo
{

class LuaValue;
class Ref;

using LuaValueDict = std::map<std::string, LuaValue>;
using LuaValueArray = std::vector<LuaValue>;

enum class LuaValueType : int
{
    Int = 0,
    Float = 1,
    Boolean = 2,
    String = 3,
    Dict = 4,
    Array = 5,
    Object = 6,
};

// A value that native code builds and pushes to Lua in one call (LuaStack::pushLuaValue).
// It owns everything it holds; an engine object is held by one retain together with the
// Lua type name it is pushed under. Copies are deep.
class LuaValue
{
public:
    static LuaValue intValue(int value);
    static LuaValue floatValue(float value);
    static LuaValue booleanValue(bool value);
    // Null gives the empty string.
    static LuaValue stringValue(const char* value);
    static LuaValue stringValue(const std::string& value);
    static LuaValue dictValue(const LuaValueDict& value);
    static LuaValue arrayValue(const LuaValueArray& value);
    // Retains the object; a null type name is kept as the empty name.
    static LuaValue objectValue(Ref* object, const char* luaTypeName);

    // The integer 0.
    LuaValue() = default;

    LuaValueType getType() const { return static_cast<LuaValueType>(_payload.index()); }

    // Each reads its kind and gives 0, false, an empty text or container, or null otherwise.
    int getInt() const;
    float getFloat() const;
    bool getBoolean() const;
    const std::string& getString() const;
    const LuaValueDict& getDict() const;
    const LuaValueArray& getArray() const;
    Ref* getObject() const;
    const std::string& getObjectTypename() const;

private:
    // One retain of the object for as long as this holds it.
    class RetainedObject
    {
    public:
        RetainedObject(Ref* object, std::string luaTypeName);
        RetainedObject(const RetainedObject& other);
        RetainedObject(RetainedObject&& other) noexcept;
        RetainedObject& operator=(const RetainedObject& other);
        RetainedObject& operator=(RetainedObject&& other) noexcept;
        ~RetainedObject();

        Ref* object = nullptr;
        std::string luaTypeName;
    };

    // An owned container, copied whole.
    template<class T>
    class Owned
    {
    public:
        explicit Owned(const T& value) : _value(std::make_unique<T>(value)) {}
        Owned(const Owned& other) : _value(std::make_unique<T>(other.get())) {}
        Owned(Owned&&) noexcept = default;
        Owned& operator=(const Owned& other)
        {
            if (this != &other)
                _value = std::make_unique<T>(other.get());
            return *this;
        }
        Owned& operator=(Owned&&) noexcept = default;

        const T& get() const;

    private:
        std::unique_ptr<T> _value;
    };

    using Payload = std::variant<int, float, bool, std::string, Owned<LuaValueDict>, Owned<LuaValueArray>,
                                 RetainedObject>;

    explicit LuaValue(Payload payload) : _payload(std::move(payload)) {}

    Payload _payload;
};

template<class T>
const T& LuaValue::Owned<T>::get() const
{
    static const T empty;
    return _value != nullptr ? *_value : empty;
}

} // namespace tesmo
