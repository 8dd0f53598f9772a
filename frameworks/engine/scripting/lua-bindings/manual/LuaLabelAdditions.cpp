// "createWithTTF" of "cc.Label": a font file with a size, or a TrueType configuration table; and
// "create" of "cc.LabelAtlas", which raises an error naming the creator the class binds instead.

#include "core/NumericConversions.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"
#include "scripting/lua-bindings/manual/LuaToEngineConversions.h"
#include "sprites-text-menus/Label.h"

#include <tolua++.h>

#include <string>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kLabel = "cc.Label";

bool isNumberOrAbsent(lua_State* L, int index)
{
    tolua_Error error{};
    return lua_gettop(L) < index || tolua_isnumber(L, index, 0, &error) != 0;
}

int numberAt(lua_State* L, int index, int fallback)
{
    return lua_gettop(L) < index ? fallback : truncateToInt(tolua_tonumber(L, index, fallback));
}

// createWithTTF(configuration, text [, alignment [, maximum line width]]); reached only when the
// font-file form does not apply. The alignment defaults to centre here.
int lua_tesmo_Label_createWithTTF00(lua_State* L)
{
    ArgumentHolds holds(L);
    const int argc = lua_gettop(L) - 1;
    if (argc < 2 || argc > 4 || !lua_istable(L, 2))
        return 0;
    TTFConfig config;
    if (!luaval_to_ttfconfig(L, 2, &config))
        return 0;
    std::string text;
    if (!luaval_to_std_string(L, 3, &text))
        return 0;
    const int alignment = numberAt(L, 4, 1);
    const int maxLineWidth = numberAt(L, 5, 0);
    Label* label = Label::createWithTTF(config, text, static_cast<TextHAlignment>(alignment), maxLineWidth);
    object_to_luaval<Label>(L, kLabel, label);
    return 1;
}

// cc.Label:createWithTTF(text, font file, size [, dimensions [, horizontal [, vertical]]]).
int lua_tesmo_Label_createWithTTF01(lua_State* L)
{
    ArgumentHolds holds(L);
    tolua_Error error{};
    const int argc = lua_gettop(L) - 1;
    const bool applies = tolua_isusertable(L, 1, kLabel, 0, &error) != 0 && argc >= 3 && argc <= 6 &&
                         tolua_isstring(L, 2, 0, &error) != 0 && tolua_isstring(L, 3, 0, &error) != 0 &&
                         tolua_isnumber(L, 4, 0, &error) != 0 && (argc < 4 || lua_istable(L, 5)) &&
                         isNumberOrAbsent(L, 6) && isNumberOrAbsent(L, 7);
    if (!applies)
        return lua_tesmo_Label_createWithTTF00(L);

    const std::string text = tolua_tostring(L, 2, "");
    const std::string fontFile = tolua_tostring(L, 3, "");
    const auto fontSize = narrowToFloat(tolua_tonumber(L, 4, 0));
    Size dimensions = Size::ZERO;
    if (argc >= 4)
        luaval_to_size(L, 5, &dimensions);
    const int horizontal = numberAt(L, 6, 0);
    const int vertical = numberAt(L, 7, 0);
    Label* label = Label::createWithTTF(text, fontFile, fontSize, dimensions, static_cast<TextHAlignment>(horizontal),
                                        static_cast<TextVAlignment>(vertical));
    object_to_luaval<Label>(L, kLabel, label);
    return 1;
}

// The class binds its creator as "_create": a script calling "create" learns that name and its
// forms instead of "attempt to call method 'create' (a nil value)".
int tolua_tesmo_LabelAtlas_create(lua_State* L)
{
    return luaL_error(L, "cc.LabelAtlas:create is not bound: use cc.LabelAtlas:_create(), "
                         "cc.LabelAtlas:_create(text, font definition file) or cc.LabelAtlas:_create(text, "
                         "character map file, item width, item height, first character code)");
}

} // namespace

void addLabelAdditions(lua_State* L)
{
    addStaticFunctions(L, "cc.LabelAtlas", {{"create", tolua_tesmo_LabelAtlas_create}});
    // The configuration form is installed first and then replaced: the font-file form falls back to it.
    addStaticFunctions(L, kLabel, {{"createWithTTF", guarded<lua_tesmo_Label_createWithTTF00>}});
    addStaticFunctions(L, kLabel, {{"createWithTTF", guarded<lua_tesmo_Label_createWithTTF01>}});
}

} // namespace tesmo::bindings
