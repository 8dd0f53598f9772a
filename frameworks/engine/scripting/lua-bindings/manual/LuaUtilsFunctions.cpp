// The functions of the table "cc.utils", called with the colon syntax (the table is argument 1):
// "captureScreen" and "findChildren".

#include "core/Node.h"
#include "core/ScriptEngineManager.h"
#include "core/Utils.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <string>

namespace tesmo::bindings
{

namespace
{

// Calls the capture's function once with the result and the full path, then lets it go.
void finishCapture(int handler, bool succeeded, const std::string& outputFile)
{
    auto* engine = dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
    if (engine == nullptr || handler == 0)
        return;
    LuaStack* stack = engine->getLuaStack();
    stack->pushBoolean(succeeded);
    stack->pushString(outputFile.c_str());
    stack->executeFunctionByHandler(handler, 2);
    engine->removeScriptHandler(handler);
}

// The text (or number) argument at the index, empty when the argument is absent or nil; false for
// any other value, which has no text to read.
bool textArgument(lua_State* L, int index, std::string* text)
{
    return lua_isnone(L, index) || luaval_to_std_string(L, index, text);
}

// utils:captureScreen(function, fileName): the next frame is saved under the name, inside the
// app's writable or caches folder, and the function learns whether it was and where. Each
// capture calls its own function, also when several are asked for in one frame.
int tolua_tesmo_utils_captureScreen(lua_State* L)
{
    std::string fileName;
    if (!textArgument(L, 3, &fileName))
        return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    utils::captureScreen([handler](bool succeeded, const std::string& outputFile)
                         { finishCapture(handler, succeeded, outputFile); },
                         fileName);
    return 0;
}

// utils:findChildren(node, name): the nodes below the node that the name matches, in order.
int tolua_tesmo_utils_findChildren(lua_State* L)
{
    Node* node = nullptr;
    if (!luaval_to_object(L, 2, "cc.Node", &node) || node == nullptr)
        return 0;
    std::string pattern;
    if (!textArgument(L, 3, &pattern))
        return 0;
    lua_newtable(L);
    int index = 1;
    for (Node* found : utils::findChildren(*node, pattern))
    {
        if (found == nullptr)
            continue;
        object_to_luaval(L, "cc.Node", found);
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

} // namespace

void addUtilsFunctions(lua_State* L)
{
    tolua_function(L, "captureScreen", guarded<tolua_tesmo_utils_captureScreen>);
    tolua_function(L, "findChildren", guarded<tolua_tesmo_utils_findChildren>);
}

} // namespace tesmo::bindings
