#include "scripting/lua-bindings/manual/LuaCallFunc.h"

#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

namespace tesmo
{

LuaCallFunc* LuaCallFunc::create(const ScriptFunction& function)
{
    auto* action = new LuaCallFunc();
    action->initWithFunction(function);
    action->autorelease();
    return action;
}

bool LuaCallFunc::initWithFunction(const ScriptFunction& function)
{
    _functionLua = function;
    return true;
}

void LuaCallFunc::execute()
{
    if (_functionLua)
        _functionLua(static_cast<Ref*>(this), _target);
    else
        CallFuncN::execute();
}

LuaCallFunc* LuaCallFunc::clone() const
{
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    const Ref* self = this;
    const int handler = handlers->getObjectHandler(self, ScriptHandlerMgr::HandlerType::CallFunc);
    LuaEngine* engine = LuaEngine::getInstanceIfCreated();
    if (handler == 0 || engine == nullptr)
        return nullptr;
    // Only the function the copy leaves behind is taken off the stack: a script calling
    // "clone" still has its own values there.
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    const int copiedHandler = stack->reallocateScriptHandler(handler);
    lua_settop(L, top);
    if (copiedHandler <= 0)
        return nullptr;

    auto* copy = new LuaCallFunc();
    copy->copyCallbacksOf(*this);
    copy->_functionLua = _functionLua;
    copy->autorelease();
    // Registering gives the copy a Lua id, so its death releases the reference even when it
    // never reaches a script.
    handlers->addObjectHandler(static_cast<Ref*>(copy), copiedHandler, ScriptHandlerMgr::HandlerType::CallFunc);
    return copy;
}

} // namespace tesmo
