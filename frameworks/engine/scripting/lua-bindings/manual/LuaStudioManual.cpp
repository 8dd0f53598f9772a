#include "scripting/lua-bindings/manual/LuaStudioManual.h"

#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "scripting/lua-bindings/manual/LuaArmatureWrapper.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <string>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kArmatureDataManager = "ccs.ArmatureDataManager";

std::string fileNameAt(lua_State* L, int index)
{
    const char* text = tolua_tostring(L, index, "");
    return text != nullptr ? std::string(text) : std::string();
}

// A wrapper (autoreleased) holding the function at the index as its armature handler.
LuaArmatureWrapper* wrapperFor(lua_State* L, int functionIndex)
{
    auto* wrapper = new LuaArmatureWrapper();
    wrapper->autorelease();
    ScriptHandlerMgr::getInstance()->addObjectHandler(wrapper, toluafix_ref_function(L, functionIndex, 0),
                                                      ScriptHandlerMgr::HandlerType::ArmatureEvent);
    return wrapper;
}

// (configuration file, function) or (image file, plist file, configuration file, function): the
// function hears the progress once the load is done; the manager holds the wrapper until then.
int lua_tesmo_ArmatureDataManager_addArmatureFileInfoAsyncCallFunc(lua_State* L)
{
    auto* manager = selfObject<studio::ArmatureDataManager>(L, kArmatureDataManager);
    if (manager == nullptr)
        return 0;
    const auto selector = static_cast<ScheduleSelector>(&LuaArmatureWrapper::addArmatureFileInfoAsyncCallback);
    const int argc = lua_gettop(L) - 1;
    if (argc == 4)
    {
        const std::string imagePath = fileNameAt(L, 2);
        const std::string plistPath = fileNameAt(L, 3);
        const std::string configFilePath = fileNameAt(L, 4);
        manager->addArmatureFileInfoAsync(imagePath, plistPath, configFilePath, wrapperFor(L, 5), selector);
    }
    else if (argc == 2)
    {
        const std::string configFilePath = fileNameAt(L, 2);
        manager->addArmatureFileInfoAsync(configFilePath, wrapperFor(L, 3), selector);
    }
    return 0;
}

} // namespace

void addArmatureDataManagerAdditions(lua_State* L)
{
    addInstanceFunctions(L, kArmatureDataManager,
                         {{"addArmatureFileInfoAsync", guarded<lua_tesmo_ArmatureDataManager_addArmatureFileInfoAsyncCallFunc>}});
}

} // namespace tesmo::bindings

int register_all_tesmo_studio_manual(lua_State* L)
{
    tesmo::bindings::addArmatureDataManagerAdditions(L);
    return 0;
}
