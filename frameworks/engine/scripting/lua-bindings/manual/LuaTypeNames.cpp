#include "scripting/lua-bindings/manual/LuaTypeNames.h"

std::unordered_map<std::string, std::string> g_luaType;
std::unordered_map<std::string, std::string> g_typeCast;
