// "setDelegate", "registerScriptHandler", "unregisterScriptHandler" of "cc.ScrollView"; those and
// "create", "setDataSource" of "cc.TableView".

#include "scripting/lua-bindings/manual/LuaScrollViewAdditions.h"

#include "extensions/ScrollView.h"
#include "extensions/TableView.h"
#include "scripting/lua-bindings/manual/ExtensionScriptObjects.h"
#include "scripting/lua-bindings/manual/HandlerNumberRules.h"
#include "scripting/lua-bindings/manual/LUA_TableViewDataSource.h"
#include "scripting/lua-bindings/manual/LUA_TableViewDelegate.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaScrollViewDelegate.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace tesmo::bindings
{
namespace
{

// Gives Lua its own forms of the scroll view and table view calls that need script callbacks. A
// script's function becomes a handler number, filed in ScriptHandlerMgr under the view and an
// event type, while the delegates and data sources made here are kept in ExtensionScriptObjects
// under the same view. Both view classes share one pair of register and unregister bodies, told
// apart by a ViewCalls table, and addScrollViewAdditions puts everything into the class tables.
constexpr const char* kScrollView = "cc.ScrollView";
constexpr const char* kTableView = "cc.TableView";

using Slot = ExtensionScriptObjects::Slot;

// The functions of one view class and the handler numbers each takes (a scroll view's delegate
// sends only scroll and zoom; a table view's also its cells').
struct ViewCalls
{
    // Serves twice: to fetch self, and to name the class from which a call of another form goes on
    // to the base.
    const char* type;
    HandlerNumberCall registers;
    HandlerNumberCall unregisters;
};

constexpr ViewCalls kScrollViewCalls{kScrollView, HandlerNumberCall::ScrollViewRegister,
                                     HandlerNumberCall::ScrollViewUnregister};
constexpr ViewCalls kTableViewCalls{kTableView, HandlerNumberCall::TableViewRegister,
                                    HandlerNumberCall::TableViewUnregister};

// A call of a node's form, (function) or (), goes on to the base: the node's enter and exit handler.
int registerHandler(lua_State* L, const ViewCalls& calls)
{
    // A table view is fetched as its ScrollView base, which is what lets one body serve both
    // classes.
    auto* view = selfObject<extension::ScrollView>(L, calls.type);
    if (view == nullptr)
        return 0;
    // The count includes self: view:registerScriptHandler(fn, number) has 3 values and stays here,
    // view:registerScriptHandler(fn) has 2 and goes to the base. Three values without a function
    // in position 2 go there too.
    if (lua_gettop(L) != 3 || !lua_isfunction(L, 2))
        return callBaseFunctionOf(L, calls.type, "registerScriptHandler");
    int number = 0;
    // Read before the function is referenced, so a refused number leaves no reference behind.
    if (!HandlerNumberRules::read(L, calls.registers, &number))
        return 0;
    // 0 means no reference was made, and then nothing is registered.
    const int handler = toluafix_ref_function(L, 2, 0);
    if (handler != 0)
        ScriptHandlerMgr::getInstance()->addObjectHandler(
            static_cast<Ref*>(view), handler, HandlerNumberRules::typeOf(calls.registers, number));
    return 0;
}

int unregisterHandler(lua_State* L, const ViewCalls& calls)
{
    auto* view = selfObject<extension::ScrollView>(L, calls.type);
    if (view == nullptr)
        return 0;
    // With self counted, (number) makes 2 values and is handled here; () makes 1 and goes to the
    // base.
    if (lua_gettop(L) != 2)
        return callBaseFunctionOf(L, calls.type, "unregisterScriptHandler");
    int number = 0;
    if (!HandlerNumberRules::read(L, calls.unregisters, &number))
        return 0;
    // The view, cast to Ref* as at registration, and the event type together pick the handler, so
    // both must match what registerHandler used.
    ScriptHandlerMgr::getInstance()->removeObjectHandler(
        static_cast<Ref*>(view), HandlerNumberRules::typeOf(calls.unregisters, number));
    return 0;
}

int lua_tesmo_ScrollView_setDelegate(lua_State* L)
{
    auto* view = selfObject<extension::ScrollView>(L, kScrollView);
    if (view == nullptr || lua_gettop(L) != 1)
        return 0;
    LuaScrollViewDelegate* delegate = LuaScrollViewDelegate::create();
    // The view is switched to the new delegate before the slot is given it, so it no longer points
    // at an earlier one when the slot changes hands.
    view->setDelegate(delegate);
    ExtensionScriptObjects::hold(static_cast<Ref*>(view), Slot::Delegate, delegate);
    return 0;
}

int lua_tesmo_ScrollView_registerScriptHandler(lua_State* L)
{
    return registerHandler(L, kScrollViewCalls);
}

int lua_tesmo_ScrollView_unregisterScriptHandler(lua_State* L)
{
    return unregisterHandler(L, kScrollViewCalls);
}

int lua_tesmo_TableView_setDelegate(lua_State* L)
{
    auto* table = selfObject<extension::TableView>(L, kTableView);
    if (table == nullptr)
        return 0;
    // Unlike the scroll view's version, which does nothing when given an argument, this one passes
    // such a call on to the base class.
    if (lua_gettop(L) != 1)
        return callBaseFunctionOf(L, kTableView, "setDelegate");
    LUA_TableViewDelegate* delegate = LUA_TableViewDelegate::create();
    table->setDelegate(delegate);
    ExtensionScriptObjects::hold(static_cast<Ref*>(table), Slot::Delegate, delegate);
    return 0;
}

int lua_tesmo_TableView_setDataSource(lua_State* L)
{
    auto* table = selfObject<extension::TableView>(L, kTableView);
    if (table == nullptr || lua_gettop(L) != 1)
        return 0;
    LUA_TableViewDataSource* source = LUA_TableViewDataSource::create();
    // Same order as for delegates: the table changes source first, then the slot.
    table->setDataSource(source);
    ExtensionScriptObjects::hold(static_cast<Ref*>(table), Slot::DataSource, source);
    return 0;
}

int lua_tesmo_TableView_create(lua_State* L)
{
    ArgumentHolds holds(L);
    const int count = lua_gettop(L);
    // Position 1 is the class the function is called on, so 2 values mean (size) and 3 mean (size,
    // container).
    if (count != 2 && count != 3)
        return 0;
    Size size = Size::ZERO;
    // An unreadable size does not fail the call; the reset discards anything a partial conversion
    // wrote.
    if (!luaval_to_size(L, 2, &size))
        size = Size::ZERO;
    Node* container = nullptr;
    // A container that cannot be converted ends the call with no result, before any object is
    // created.
    if (count == 3 && !luaval_to_object<Node>(L, 3, "cc.Node", &container))
        return 0;
    LUA_TableViewDataSource* source = LUA_TableViewDataSource::create();
    extension::TableView* table = extension::TableView::create(source, size, container);
    if (table == nullptr)
        return 0;
    // The slot is keyed by the table, so the source can be held only once the table exists, and it
    // is held before the reload.
    ExtensionScriptObjects::hold(static_cast<Ref*>(table), Slot::DataSource, source);
    // The script receives the table only after this, so handlers it registers on the table play no
    // part in this first load.
    table->reloadData();
    object_to_luaval<extension::TableView>(L, kTableView, table);
    return 1;
}

int lua_tesmo_TableView_registerScriptHandler(lua_State* L)
{
    return registerHandler(L, kTableViewCalls);
}

int lua_tesmo_TableView_unregisterScriptHandler(lua_State* L)
{
    return unregisterHandler(L, kTableViewCalls);
}

} // namespace

void addScrollViewAdditions(lua_State* L)
{
    addInstanceFunctions(L, kScrollView, {{"setDelegate", guarded<lua_tesmo_ScrollView_setDelegate>}});
    // A node's (function) and () forms of these go on to "cc.Node"; the table view's, through the
    // scroll view's, too.
    addInstanceFunctionsTakingBaseForms(
        L, kScrollView,
        {{"registerScriptHandler", guarded<lua_tesmo_ScrollView_registerScriptHandler>},
         {"unregisterScriptHandler", guarded<lua_tesmo_ScrollView_unregisterScriptHandler>}});
    addInstanceFunctions(L, kTableView, {{"setDataSource", guarded<lua_tesmo_TableView_setDataSource>}});
    // setDelegate belongs in this group, unlike the scroll view's, because its form with an
    // argument goes on to the base.
    addInstanceFunctionsTakingBaseForms(
        L, kTableView,
        {{"setDelegate", guarded<lua_tesmo_TableView_setDelegate>},
         {"registerScriptHandler", guarded<lua_tesmo_TableView_registerScriptHandler>},
         {"unregisterScriptHandler", guarded<lua_tesmo_TableView_unregisterScriptHandler>}});
    addStaticFunctions(L, kTableView, {{"create", guarded<lua_tesmo_TableView_create>}});
}

} // namespace tesmo::bindings
