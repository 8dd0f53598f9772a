// The menu additions: tap handlers of "cc.MenuItem", the creators of "cc.Menu" and the menu
// items, and the row and column layouts of "cc.Menu" by counts.

#include "core/Value.h"
#include "scripting/lua-bindings/manual/EngineValueConversions.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "sprites-text-menus/Menu.h"
#include "sprites-text-menus/MenuItem.h"
#include "sprites-text-menus/MenuItemFont.h"
#include "sprites-text-menus/MenuItemImage.h"
#include "sprites-text-menus/MenuItemLabel.h"
#include "sprites-text-menus/MenuItemSprite.h"
#include "sprites-text-menus/MenuItemToggle.h"

#include <string>

namespace tesmo::bindings
{

namespace
{

using HandlerType = ScriptHandlerMgr::HandlerType;

constexpr const char* kMenuItem = "cc.MenuItem";
constexpr const char* kMenu = "cc.Menu";

// Leaves out position 1, which holds the object or class the function was called on, so the first
// argument is at position 2. The count comes from the stack top and must be taken before anything
// is pushed.
int argumentCount(lua_State* L)
{
    return lua_gettop(L) - 1;
}

// A file name argument; nil, and anything without a text form, reads as the empty string.
std::string fileNameArgument(lua_State* L, int position)
{
    // The default serves a position beyond the top of the stack. A nil or a table at the position
    // gives a null pointer instead, and a std::string must not be built from null.
    const char* text = tolua_tostring(L, position, "");
    return text != nullptr ? text : std::string();
}

// The menu items among the arguments, in order; anything else is skipped.
Vector<MenuItem*> menuItemArguments(lua_State* L)
{
    Vector<MenuItem*> items;
    // The last argument sits at the count plus one: three items occupy positions 2 to 4. A nil
    // between two items is passed over and does not end the list.
    for (int position = 2; position <= argumentCount(L) + 1; ++position)
    {
        if (lua_type(L, position) != LUA_TUSERDATA)
            continue;
        if (MenuItem* item = luaconv::heldElement<MenuItem>(L, position))
            items.pushBack(item);
    }
    return items;
}

int tolua_tesmo_MenuItem_registerScriptTapHandler(lua_State* L)
{
    if (auto* item = selfObject<MenuItem>(L, kMenuItem); item != nullptr && argumentCount(L) == 1)
    {
        // The function at position 2 is turned into a reference, and the manager files it under
        // the item and the event type. Removal must name the same pair.
        ScriptHandlerMgr::getInstance()->addObjectHandler(item, toluafix_ref_function(L, 2, 0),
                                                         HandlerType::MenuClicked);
    }
    return 0;
}

// The handler is found by item and event type, so the script does not pass the function it
// registered. A call with arguments is ignored.
int tolua_tesmo_MenuItem_unregisterScriptTapHandler(lua_State* L)
{
    if (auto* item = selfObject<MenuItem>(L, kMenuItem); item != nullptr && argumentCount(L) == 0)
        ScriptHandlerMgr::getInstance()->removeObjectHandler(item, HandlerType::MenuClicked);
    return 0;
}

// Takes no file names, two or three. Other counts, such as a single name, return no value to the
// script.
int tolua_tesmo_MenuItemImage_create(lua_State* L)
{
    const int argc = argumentCount(L);
    MenuItemImage* item = nullptr;
    if (argc == 0)
        item = MenuItemImage::create();
    else if (argc == 2)
        item = MenuItemImage::create(fileNameArgument(L, 2), fileNameArgument(L, 3));
    else if (argc == 3)
        item = MenuItemImage::create(fileNameArgument(L, 2), fileNameArgument(L, 3), fileNameArgument(L, 4));
    else
        return 0;
    object_to_luaval(L, "cc.MenuItemImage", item);
    return 1;
}

int tolua_tesmo_MenuItemLabel_create(lua_State* L)
{
    Node* label = nullptr;
    // The count is tested first, so the conversion runs only when there is exactly one argument to
    // convert.
    if (argumentCount(L) != 1 || !luaval_to_object<Node>(L, 2, "cc.Node", &label))
        return 0;
    object_to_luaval(L, "cc.MenuItemLabel", MenuItemLabel::create(label));
    return 1;
}

int tolua_tesmo_MenuItemFont_create(lua_State* L)
{
    if (argumentCount(L) != 1)
        return 0;
    // A number is accepted as well, since Lua turns it into text: 12 becomes "12".
    object_to_luaval(L, "cc.MenuItemFont", MenuItemFont::create(fileNameArgument(L, 2)));
    return 1;
}

int tolua_tesmo_MenuItemSprite_create(lua_State* L)
{
    const int argc = argumentCount(L);
    Node* normal = nullptr;
    Node* selected = nullptr;
    Node* disabled = nullptr;
    // Declared before the conversions and destroyed on return, so it spans the creation and the
    // push of the result. Each node is handed to it as soon as it is converted, before the next
    // argument is looked at.
    ArgumentHolds holds(L);
    if (argc < 2 || argc > 3 ||
        !holds.holdConverted(luaval_to_object<Node>(L, 2, "cc.Node", &normal), normal) ||
        !holds.holdConverted(luaval_to_object<Node>(L, 3, "cc.Node", &selected), selected) ||
        (argc == 3 && !holds.holdConverted(luaval_to_object<Node>(L, 4, "cc.Node", &disabled), disabled)))
        return 0;
    // With two arguments the third conversion is skipped and `disabled` is still null when passed
    // on.
    object_to_luaval(L, "cc.MenuItemSprite", MenuItemSprite::create(normal, selected, disabled));
    return 1;
}

int tolua_tesmo_MenuItemToggle_create(lua_State* L)
{
    if (argumentCount(L) == 0)
        return 0;
    MenuItemToggle* toggle = MenuItemToggle::create();
    if (toggle == nullptr)
        return 0;
    // Sub-items are added in argument order, which makes the first menu item among the arguments
    // index 0. The selection comes after the loop because the index refers to items already added.
    for (MenuItem* item : menuItemArguments(L))
        toggle->addSubItem(item);
    toggle->setSelectedIndex(0);
    object_to_luaval(L, "cc.MenuItemToggle", toggle);
    return 1;
}

int tolua_tesmo_Menu_create(lua_State* L)
{
    // The two branches differ by argument count, not by items found: a call whose arguments
    // contain no menu item still goes to createWithArray, with an empty vector.
    Menu* menu = argumentCount(L) == 0 ? Menu::create() : Menu::createWithArray(menuItemArguments(L));
    object_to_luaval(L, kMenu, menu);
    return 1;
}

// One body for both layouts, with the aligner fixed at compile time.
template<void (Menu::*Align)(const ValueVector&)>
int alignItemsByCounts(lua_State* L)
{
    ArgumentHolds holds(L);
    auto* menu = holds.hold(selfObject<Menu>(L, kMenu));
    ValueVector counts;
    // Each argument after the menu is one entry of the vector: a call with 2 and 3 passes a count
    // of 2 and asks for those two values. If the conversion fails, the layout stays as it was.
    if (menu != nullptr && luavals_variadic_to_ccvaluevector(L, argumentCount(L), &counts))
        (menu->*Align)(counts);
    return 0;
}

} // namespace

void addMenuItemScriptHandlers(lua_State* L)
{
    addInstanceFunctions(L, kMenuItem,
                         {{"registerScriptTapHandler", guarded<tolua_tesmo_MenuItem_registerScriptTapHandler>},
                          {"unregisterScriptTapHandler", guarded<tolua_tesmo_MenuItem_unregisterScriptTapHandler>}});
}

void addMenuCreators(lua_State* L)
{
    addStaticFunctions(L, "cc.MenuItemImage", {{"create", guarded<tolua_tesmo_MenuItemImage_create>}});
    addStaticFunctions(L, "cc.MenuItemLabel", {{"create", guarded<tolua_tesmo_MenuItemLabel_create>}});
    addStaticFunctions(L, "cc.MenuItemFont", {{"create", guarded<tolua_tesmo_MenuItemFont_create>}});
    addStaticFunctions(L, "cc.MenuItemSprite", {{"create", guarded<tolua_tesmo_MenuItemSprite_create>}});
    addStaticFunctions(L, "cc.MenuItemToggle", {{"create", guarded<tolua_tesmo_MenuItemToggle_create>}});
    addStaticFunctions(L, kMenu, {{"create", guarded<tolua_tesmo_Menu_create>}});
    // These are called on a menu object, which `selfObject` reads from position 1, while "create"
    // above is called on the class. Both layout names are instances of the same template.
    addInstanceFunctions(L, kMenu,
                         {{"alignItemsInRows", guarded<alignItemsByCounts<&Menu::alignItemsInRowsWithArray>>},
                          {"alignItemsInColumns", guarded<alignItemsByCounts<&Menu::alignItemsInColumnsWithArray>>}});
}

} // namespace tesmo::bindings
