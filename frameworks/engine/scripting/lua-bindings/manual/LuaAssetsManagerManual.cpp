// "setDelegate" of "cc.AssetsManager": scripts hear an updater's progress, success and errors
// through handlers 31 to 33 registered on one forwarding delegate per manager. The delegates live
// in a table of their own keyed by manager, not in the manager's user object, which scripts may
// replace; an entry goes with its manager.

#include "extensions/AssetsManager.h"
#include "scripting/lua-bindings/manual/HandlerNumberRules.h"
#include "scripting/lua-bindings/manual/LuaAssetsManagerDelegateProtocol.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaExtensionManual.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <unordered_map>

namespace tesmo::bindings
{

namespace
{

using extension::AssetsManager;

constexpr const char* kAssetsManager = "cc.AssetsManager";

// Each manager's script delegate, retained here. Main thread only.
std::unordered_map<AssetsManager*, LuaAssetsManagerDelegateProtocol*>& scriptDelegates()
{
    static std::unordered_map<AssetsManager*, LuaAssetsManagerDelegateProtocol*> delegates;
    return delegates;
}

void forgetScriptDelegate(AssetsManager* manager)
{
    const auto found = scriptDelegates().find(manager);
    if (found == scriptDelegates().end())
        return;
    LuaAssetsManagerDelegateProtocol* delegate = found->second;
    scriptDelegates().erase(found);
    delegate->release();
}

// The manager's script delegate, made current: the one it has, or a new one that replaces the
// current delegate (one that create made stays owned by the manager).
LuaAssetsManagerDelegateProtocol* scriptDelegateOf(AssetsManager* manager)
{
    auto& delegates = scriptDelegates();
    const auto found = delegates.find(manager);
    if (found != delegates.end())
    {
        manager->setDelegate(found->second);
        return found->second;
    }
    auto* delegate = new LuaAssetsManagerDelegateProtocol();
    delegates.emplace(manager, delegate);
    AssetsManager::addDestructionObserver(&forgetScriptDelegate);
    manager->setDelegate(delegate);
    return delegate;
}

int lua_tesmo_AssetsManager_setDelegate(lua_State* L)
{
    auto* manager = selfObject<AssetsManager>(L, kAssetsManager);
    int number = 0;
    if (manager == nullptr || lua_gettop(L) != 3 ||
        !HandlerNumberRules::read(L, HandlerNumberCall::AssetsManagerSetDelegate, &number))
        return 0;
    LuaAssetsManagerDelegateProtocol* delegate = scriptDelegateOf(manager);
    ScriptHandlerMgr::getInstance()->addObjectHandler(
        delegate, toluafix_ref_function(L, 2, 0),
        HandlerNumberRules::typeOf(HandlerNumberCall::AssetsManagerSetDelegate, number));
    return 0;
}

} // namespace

void addAssetsManagerDelegate(lua_State* L)
{
    addInstanceFunctions(L, kAssetsManager, {{"setDelegate", guarded<lua_tesmo_AssetsManager_setDelegate>}});
}

} // namespace tesmo::bindings
