// "cc.CCBProxy": scripts create readers, read documents and bind handlers to loaded nodes.

#include "core/KeepAlive.h"
#include "core/NumericConversions.h"
#include "editor-support/builder/CCBReader.h"
#include "extensions/Control.h"
#include "scripting/lua-bindings/manual/CCBProxy.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "sprites-text-menus/MenuItem.h"

#include <typeinfo>

namespace
{

using namespace tesmo;
using tesmo::bindings::ArgumentHolds;
using tesmo::bindings::guarded;
using tesmo::bindings::selfObject;

constexpr const char* kProxy = "cc.CCBProxy";

// The type is the class name scripts see the object under; a null object becomes nil.
void pushObject(lua_State* L, Ref* object, const char* type)
{
    if (object == nullptr)
        lua_pushnil(L);
    else
        toluafix_pushusertype_ccobject(L, static_cast<int>(object->_ID), &object->_luaID, object, type);
}

int create(lua_State* L)
{
    // The one value expected is the class table that a colon call passes, as in
    // cc.CCBProxy:create().
    if (lua_gettop(L) != 1)
        return 0;
    pushObject(L, CCBProxy::create(), kProxy);
    return 1;
}

int createCCBReader(lua_State* L)
{
    auto* proxy = selfObject<CCBProxy>(L, kProxy);
    if (proxy == nullptr || lua_gettop(L) != 1)
        return 0;
    pushObject(L, proxy->createCCBReader(), "cc.CCBReader");
    return 1;
}

int readCCBFromFile(lua_State* L)
{
    ArgumentHolds holds(L);
    auto* proxy = holds.hold(selfObject<CCBProxy>(L, kProxy));
    const int count = lua_gettop(L);
    // The proxy is counted too: 3 values are proxy, file and reader, and a fourth is the owner
    // flag.
    if (proxy == nullptr || count < 3 || count > 4)
        return 0;
    std::string file;
    builder::CCBReader* reader = nullptr;
    if (!luaval_to_std_string(L, 2, &file) ||
        !holds.holdConverted(luaval_to_object<builder::CCBReader>(L, 3, "cc.CCBReader", &reader), reader))
        return 0;
    // Left out, the flag is true. When given, only false and nil turn it off, so the number 0
    // counts as true in Lua.
    const bool setOwner = count < 4 || lua_toboolean(L, 4) != 0;
    KeepAlive keepProxy(proxy);
    pushObject(L, proxy->readCCBFromFile(file.c_str(), reader, setOwner), "cc.Node");
    return 1;
}

int getNodeTypeName(lua_State* L)
{
    ArgumentHolds holds(L);
    auto* proxy = holds.hold(selfObject<CCBProxy>(L, kProxy));
    Node* node = nullptr;
    if (proxy == nullptr || lua_gettop(L) != 2 ||
        !holds.holdConverted(luaval_to_object<Node>(L, 2, "cc.Node", &node), node))
        return 0;
    const char* name = proxy->getNodeTypeName(node);
    if (name == nullptr)
        lua_pushnil(L);
    else
        lua_pushstring(L, name);
    return 1;
}

// Each handler type holds a function reference of its own, so that removing one type (which
// releases its reference) leaves the others working.
int setCallback(lua_State* L)
{
    ArgumentHolds holds(L);
    auto* proxy = holds.hold(selfObject<CCBProxy>(L, kProxy));
    const int count = lua_gettop(L);
    Node* node = nullptr;
    // These checks come before toluafix_ref_function is called, so a rejected call leaves no
    // function reference behind.
    if (proxy == nullptr || count < 3 || count > 4 || !lua_isfunction(L, 3) ||
        !holds.holdConverted(luaval_to_object<Node>(L, 2, "cc.Node", &node), node) || node == nullptr)
        return 0;
    // Without a fourth value the mask is 1, the lowest bit alone. A value that is not a number
    // reads as 0, which selects no event for a control.
    const int events = count == 4 ? truncateToInt(lua_tonumber(L, 4)) : 1;
    if (dynamic_cast<MenuItem*>(node) != nullptr)
    {
        // A menu item takes the mask whole, with a single function reference.
        proxy->setCallback(node, toluafix_ref_function(L, 3, 0), events);
        return 0;
    }
    // A node that is neither a menu item nor a control is ignored, again before a reference is
    // taken.
    if (dynamic_cast<extension::Control*>(node) == nullptr)
        return 0;
    // Each set bit gets its own call and its own reference: a mask of 5 gives two calls, with 1
    // and 4. Bits from kControlEventBitCount up are ignored.
    for (int bit = 0; bit < extension::kControlEventBitCount; ++bit)
    {
        if ((events & (1 << bit)) != 0)
            proxy->setCallback(node, toluafix_ref_function(L, 3, 0), 1 << bit);
    }
    return 0;
}

} // namespace

// Each tolua_beginmodule pushes a table that the registrations after it write into, so the three
// begin calls need three matching end calls. The null name stands for the global table, which
// holds "cc", which in turn holds the class.
int register_tesmo_extension_CCBProxy(lua_State* L)
{
    tolua_open(L);
    tolua_usertype(L, kProxy);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    // With "cc.Layer" as the base, scripts can call the layer's methods on a proxy too.
    tolua_cclass(L, "CCBProxy", kProxy, "cc.Layer", nullptr);
    tolua_beginmodule(L, "CCBProxy");
    tolua_function(L, "create", guarded<create>);
    tolua_function(L, "createCCBReader", guarded<createCCBReader>);
    tolua_function(L, "readCCBFromFile", guarded<readCCBFromFile>);
    tolua_function(L, "getNodeTypeName", guarded<getNodeTypeName>);
    tolua_function(L, "setCallback", guarded<setCallback>);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    // The two maps use different keys for the same script class: the typeid name here, the plain
    // class name in the next line.
    g_luaType[typeid(CCBProxy).name()] = kProxy;
    g_typeCast["CCBProxy"] = kProxy;
    return 1;
}
