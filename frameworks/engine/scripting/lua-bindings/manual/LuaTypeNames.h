#pragma once

#include "core/Ref.h"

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

using LuaTypeNameMap = std::unordered_map<std::string, std::string, LuaTypeNameHash, std::equal_to<>>;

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
