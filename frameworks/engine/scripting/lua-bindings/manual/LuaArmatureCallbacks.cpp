#include "scripting/lua-bindings/manual/LuaArmatureCallbacks.h"

#include "core/ScriptEvent.h"
#include "core/Vector.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/Bone.h"
#include "scripting/lua-bindings/manual/LuaArmatureWrapper.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <tolua++.h>

#include <string>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kArmatureAnimation = "ccs.ArmatureAnimation";
constexpr const char* kBone = "ccs.Bone";

int argumentCount(lua_State* L)
{
    return lua_gettop(L) - 1;
}

// The closure behind a script's movement or frame callback: the function id and the one wrapper
// the function is registered under. Every copy holds the wrapper, so the wrapper (and the
// function with it) lives exactly as long as some copy of the callback.
struct ArmatureScriptCallback
{
    int handler = 0;
    Vector<LuaArmatureWrapper*> wrappers;

    void report(ArmatureEventKind kind, void* data) const
    {
        LuaEngine* engine = LuaEngine::getInstanceIfCreated();
        if (handler == 0 || wrappers.empty() || engine == nullptr)
            return;
        ArmatureEventData event{kind, data};
        ObjectEventData record{wrappers.at(0), &event};
        engine->handleEvent(ScriptHandlerMgr::HandlerType::ArmatureEvent, &record);
    }
};

// A callback for the function at position 2 (id 0 when it is none), with its own wrapper.
ArmatureScriptCallback callbackFor(lua_State* L)
{
    ArmatureScriptCallback callback;
    callback.handler = toluafix_ref_function(L, 2, 0);
    auto* wrapper = new LuaArmatureWrapper();
    wrapper->autorelease();
    callback.wrappers.pushBack(wrapper);
    ScriptHandlerMgr::getInstance()->addObjectHandler(wrapper, callback.handler,
                                                      ScriptHandlerMgr::HandlerType::ArmatureEvent);
    return callback;
}

// setMovementEventCallFunc(function): the function gets (armature, movement type, movement id).
int lua_tesmo_ArmatureAnimation_setMovementEventCallFunc(lua_State* L)
{
    auto* animation = selfObject<studio::ArmatureAnimation>(L, kArmatureAnimation);
    if (animation == nullptr || argumentCount(L) != 1)
        return 0;
    const ArmatureScriptCallback callback = callbackFor(L);
    animation->setMovementEventCallFunc(
        [callback](studio::Armature* armature, studio::MovementEventType type, const std::string& movementID)
        {
            ArmatureMovementData data{armature, static_cast<int>(type), movementID};
            callback.report(ArmatureEventKind::Movement, &data);
        });
    return 0;
}

// setFrameEventCallFunc(function): the function gets (bone, event name, origin frame, current frame).
int lua_tesmo_ArmatureAnimation_setFrameEventCallFunc(lua_State* L)
{
    auto* animation = selfObject<studio::ArmatureAnimation>(L, kArmatureAnimation);
    if (animation == nullptr || argumentCount(L) != 1)
        return 0;
    const ArmatureScriptCallback callback = callbackFor(L);
    animation->setFrameEventCallFunc(
        [callback](studio::Bone* bone, const std::string& name, int originFrameIndex, int currentFrameIndex)
        {
            ArmatureFrameData data{bone, name, originFrameIndex, currentFrameIndex};
            callback.report(ArmatureEventKind::Frame, &data);
        });
    return 0;
}

// setIgnoreMovementBoneData(flag): nil and false read as false.
int lua_tesmo_extension_Bone_setIgnoreMovementBoneData(lua_State* L)
{
    auto* bone = selfObject<studio::Bone>(L, kBone);
    if (bone == nullptr || argumentCount(L) != 1)
        return 0;
    bone->setIgnoreMovementBoneData(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int lua_tesmo_extension_Bone_getIgnoreMovementBoneData(lua_State* L)
{
    auto* bone = selfObject<studio::Bone>(L, kBone);
    if (bone == nullptr || argumentCount(L) != 0)
        return 0;
    tolua_pushboolean(L, bone->getIgnoreMovementBoneData() ? 1 : 0);
    return 1;
}

} // namespace

void addArmatureRuntimeAdditions(lua_State* L)
{
    addInstanceFunctions(L, kArmatureAnimation,
                         {{"setMovementEventCallFunc", guarded<lua_tesmo_ArmatureAnimation_setMovementEventCallFunc>},
                          {"setFrameEventCallFunc", guarded<lua_tesmo_ArmatureAnimation_setFrameEventCallFunc>}});
    addInstanceFunctions(L, kBone,
                         {{"setIgnoreMovementBoneData", guarded<lua_tesmo_extension_Bone_setIgnoreMovementBoneData>},
                          {"getIgnoreMovementBoneData", guarded<lua_tesmo_extension_Bone_getIgnoreMovementBoneData>}});
}

} // namespace tesmo::bindings
