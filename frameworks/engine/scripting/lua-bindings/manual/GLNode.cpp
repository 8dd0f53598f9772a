#include "scripting/lua-bindings/manual/GLNode.h"

#include "core/DrawRehearsal.h"
#include "core/Log.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/ScriptGLState.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

#include <lua.hpp>

#include <string>

namespace tesmo
{

void GLNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // A rehearsed frame runs no script: its handler sees the frames shown only.
    if (renderer == nullptr || DrawRehearsal::inProgress())
        return;
    _renderCmd.init(_globalZOrder);
    _renderCmd.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_renderCmd);
}

void GLNode::onDraw(const Mat4& transform, uint32_t flags)
{
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(this, ScriptHandlerMgr::HandlerType::GLNodeDraw);
    if (handler == 0)
        return;
    LuaEngine* engine = LuaEngine::getInstanceIfCreated();
    if (engine == nullptr)
        return;
    // The handler may remove or release this node; it stays until the frame's pool drains.
    retain();
    autorelease();
    // The handler starts from one state whatever drew before it: no attribute array enabled (an
    // engine array may point at memory of a draw long done) and no engine vertex array bound.
    GL::enableVertexAttribs(0);
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    lua_newtable(L);
    for (int i = 0; i < 16; ++i)
    {
        stack->pushFloat(transform.m[i]);
        lua_rawseti(L, -2, i + 1);
    }
    stack->pushInt(static_cast<int>(flags));
    const Renderer::HeldRefusals replaced = Renderer::holdRefusals();
    stack->executeFunctionByHandler(handler, 2);
    reportRefusals(Renderer::releaseRefusals(replaced));
    stack->clean();

    // The module's wrappers of state the cache holds made it forget, and marked the depth buffer
    // where a script may have written it; an empty handler leaves both as they were. What else it
    // changed goes back (the framebuffer the frame was drawing to, the window's or a render
    // texture's, among it), also when the pass itself runs inside a script.
    GL::ScriptGLState::putBack();
}

void GLNode::reportRefusals(const Renderer::HeldRefusals& refused)
{
    if (refused.count == 0 || _refusalsReported)
        return;
    _refusalsReported = true;
    const std::string name = getName();
    log("Renderer: %s while the frame is being drawn is ignored: %d times in the draw handler of the GL node "
        "named '%s', tag %d (said once for the node; a draw handler draws with the gl module)",
        refused.firstOperation, refused.count, name.c_str(), getTag());
}

} // namespace tesmo
