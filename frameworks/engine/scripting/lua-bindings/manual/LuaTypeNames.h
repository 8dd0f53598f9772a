#pragma once

#include <string>
#include <typeinfo>
#include <unordered_map>

// Which Lua class a native class is bound as. Filled by the register functions of the
// binding modules; read whenever an engine object is pushed to Lua.

// The compiler's type-id name of a bound class ("N5tesmo6SpriteE") to its Lua type name
// ("cc.Sprite"). Emptied by the stack's set-up before the modules register.
extern std::unordered_map<std::string, std::string> g_luaType;

// The short class name ("Sprite") to its Lua type name; never emptied.
extern std::unordered_map<std::string, std::string> g_typeCast;

// The Lua type name of the object's dynamic class when that class is bound, else the
// fallback; null for a null object. The text lives in g_luaType or is the fallback itself.
template<class T>
const char* getLuaTypeName(T* object, const char* fallback)
{
    if (object == nullptr)
        return nullptr;
    const auto found = g_luaType.find(typeid(*object).name());
    return found != g_luaType.end() ? found->second.c_str() : fallback;
}
