#pragma once

#include "core/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

// Which Lua class a native class is bound as. Filled by the register functions of the
// binding modules; read whenever an engine object is pushed to Lua.

// Looks names up without building a string, since every push of an object asks.
struct LuaTypeNameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

// A name map that counts its changes: what a reader derived from it stays true for as long as
// the count does, so the object bridge asks it again only after something was (re)bound.
class LuaTypeNameMap
{
public:
    using Names = std::unordered_map<std::string, std::string, LuaTypeNameHash, std::equal_to<>>;
    using const_iterator = Names::const_iterator;

    // The entry to write; counted as a change whether or not it is then written.
    std::string& operator[](const std::string& key)
    {
        ++_changes;
        return _names[key];
    }

    size_t erase(const std::string& key)
    {
        ++_changes;
        return _names.erase(key);
    }

    void clear()
    {
        ++_changes;
        _names.clear();
    }

    const_iterator find(std::string_view key) const { return _names.find(key); }
    size_t count(std::string_view key) const { return _names.count(key); }
    const_iterator begin() const { return _names.begin(); }
    const_iterator end() const { return _names.end(); }
    size_t size() const { return _names.size(); }

    // Grows with every write, erase and clear; never goes back.
    std::uint64_t changes() const { return _changes; }

private:
    Names _names;
    std::uint64_t _changes = 0;
};

// The compiler's type-id name of a bound class ("N5tesmo6SpriteE") to its Lua type name
// ("cc.Sprite"). Emptied by the stack's set-up before the modules register.
extern LuaTypeNameMap g_luaType;

// The short class name ("Sprite") to its Lua type name; never emptied.
extern LuaTypeNameMap g_typeCast;

// Whether an object's dynamic class is the bound class of a Lua type or derives from it.
using LuaClassTest = bool (*)(const tesmo::Ref* object);
using LuaClassTestMap = std::unordered_map<std::string, LuaClassTest, LuaTypeNameHash, std::equal_to<>>;

// The Lua type name ("cc.Sprite") to the test of its class, for the classes derived from Ref
// (or whose handles hold one); filled beside g_luaType. A cast asks it when a handle carries
// another type than the one asked for (an element read from a legacy array as "cc.Ref").
extern LuaClassTestMap g_luaClassTest;

// The test that the register functions store. Main thread only: the answer for the class
// asked last is kept, so casting objects of one class again costs one comparison.
template<class T>
bool isObjectOfClass(const tesmo::Ref* object)
{
    static const std::type_info* lastClass = nullptr;
    static bool lastAnswer = false;
    const std::type_info& objectClass = typeid(*object);
    if (&objectClass != lastClass)
    {
        lastAnswer = dynamic_cast<const T*>(object) != nullptr;
        lastClass = &objectClass;
    }
    return lastAnswer;
}

// The Lua type name of the object's dynamic class when that class is bound, else the
// fallback; null for a null object. The text lives in g_luaType or is the fallback itself.
template<class T>
const char* getLuaTypeName(T* object, const char* fallback)
{
    if (object == nullptr)
        return nullptr;
    const auto found = g_luaType.find(std::string_view(typeid(*object).name()));
    return found != g_luaType.end() ? found->second.c_str() : fallback;
}
