// The Builder reader's script load call and the animation manager's binding of keyframe
// callbacks to script functions.

#include "actions/CallFunc.h"
#include "core/KeepAlive.h"
#include "core/Node.h"
#include "editor-support/builder/CCBAnimationManager.h"
#include "editor-support/builder/CCBReader.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaExtensionManual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace tesmo::bindings
{

namespace
{

constexpr const char* kReader = "cc.CCBReader";
constexpr const char* kManager = "cc.CCBAnimationManager";

// A null node becomes nil, so a failed load still gives the script one value.
void pushNode(lua_State* L, Node* node)
{
    if (node == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    toluafix_pushusertype_ccobject(L, static_cast<int>(node->_ID), &node->_luaID, node, "cc.Node");
}

// load(file [, owner [, size]]): reads the document; the root, or nil.
int tolua_tesmo_CCBReader_load(lua_State* L)
{
    auto* reader = selfObject<builder::CCBReader>(L, kReader);
    // The reader sits at index 1 and is not counted: load(file, owner) has a stack top of 3 and
    // gives 2.
    const int arguments = lua_gettop(L) - 1;
    std::string file;
    if (reader == nullptr || arguments < 1 || arguments > 3 || !luaval_to_std_string(L, 2, &file))
        return 0;
    KeepAlive keepReader(reader);
    ArgumentHolds holds(L);
    Ref* owner = nullptr;
    // A nil owner, or one that cannot be converted, does not stop the load: it goes on with a null
    // owner.
    if (arguments >= 2 && !lua_isnil(L, 3) &&
        !holds.holdConverted(luaval_to_object<Ref>(L, 3, "cc.Ref", &owner), owner))
        owner = nullptr;
    Node* root = nullptr;
    if (arguments == 1)
        root = reader->readNodeGraphFromFile(file.c_str());
    else if (arguments == 2)
        root = reader->readNodeGraphFromFile(file.c_str(), owner);
    else
    {
        Size size;
        // Unlike a bad owner, a bad size ends the call before the document is read, and the script
        // gets no value at all instead of nil.
        if (!lua_istable(L, 4) || !luaval_to_size(L, 4, &size))
            return 0;
        root = reader->readNodeGraphFromFile(file.c_str(), owner, size);
    }
    pushNode(L, root);
    return 1;
}

// setCallFuncForLuaCallbackNamed(callFunc, key): the call function runs at the keyframes of the key.
int tolua_tesmo_CCBAnimationManager_setCallFuncForLuaCallbackNamed(lua_State* L)
{
    ArgumentHolds holds(L);
    auto* manager = holds.hold(selfObject<builder::CCBAnimationManager>(L, kManager));
    // The count includes the manager itself, so 3 means exactly a call function and a key.
    if (manager == nullptr || lua_gettop(L) != 3)
        return 0;
    Ref* object = nullptr;
    if (!holds.holdConverted(luaval_to_object<Ref>(L, 2, "cc.Ref", &object), object))
        return 0;
    // The argument is converted as a plain Ref and narrowed here, so an object of another class
    // gives null and is passed over below without an error.
    auto* callFunc = dynamic_cast<CallFunc*>(object);
    std::string key;
    // A nil key is accepted and leaves the key empty; any other value that does not convert to a
    // string ends the call with nothing set.
    if (!lua_isnil(L, 3) && !luaval_to_std_string(L, 3, &key))
        return 0;
    if (callFunc != nullptr)
        manager->setCallFunc(callFunc, key);
    return 0;
}

} // namespace

void addBuilderReaderLoad(lua_State* L)
{
    addInstanceFunctions(L, kReader, {{"load", guarded<tolua_tesmo_CCBReader_load>}});
}

// Independent of addBuilderReaderLoad: each extends one class, so a caller wanting both additions
// has to call both.
void addBuilderManagerCallbacks(lua_State* L)
{
    addInstanceFunctions(L, kManager,
                         {{"setCallFuncForLuaCallbackNamed",
                           guarded<tolua_tesmo_CCBAnimationManager_setCallFuncForLuaCallbackNamed>}});
}

} // namespace tesmo::bindings
