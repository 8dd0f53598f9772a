// "wait", "send" and "addCommand" of "cc.Console": pausing the main thread, answering a console
// client and adding commands that run a Lua function.

#include "core/Console.h"
#include "core/Director.h"
#include "core/ScriptEngineManager.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <chrono>
#include <string>
#include <thread>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kConsole = "cc.Console";

int argumentCount(lua_State* L)
{
    return lua_gettop(L) - 1;
}

// Calls the command's function with the client's socket and the argument text. Main thread.
void runCommandFunction(int handler, int fd, const std::string& args)
{
    auto* engine = dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
    if (engine == nullptr)
        return;
    LuaStack* stack = engine->getLuaStack();
    stack->pushInt(fd);
    stack->pushString(args.c_str(), static_cast<int>(args.size()));
    // A function released with the console is no longer found and not called.
    stack->executeFunctionByHandler(handler, 2);
}

// wait(seconds): the main thread, and with it the frame loop, sleeps.
int lua_tesmo_Console_wait(lua_State* L)
{
    int seconds = 0;
    if (argumentCount(L) != 1 || !luaval_to_int32(L, 2, &seconds))
        return 0;
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}

// send(socket, text): the text up to its first zero byte, to the console client connected on
// that socket. Any other socket of the process is never written.
int lua_tesmo_Console_send(lua_State* L)
{
    int fd = 0;
    std::string text;
    if (argumentCount(L) != 2)
        return 0;
    const bool fdRead = luaval_to_int32(L, 2, &fd);
    const bool textRead = luaval_to_std_string(L, 3, &text);
    Console* console = Director::getInstance()->getConsole();
    if (fdRead && textRead && console != nullptr)
        console->sendToClient(fd, std::string_view(text.c_str()));
    return 0;
}

// addCommand({name = ..., help = ...}, function(socket, args) ... end).
int lua_tesmo_Console_addCommand(lua_State* L)
{
    ArgumentHolds holds(L);
    auto* console = holds.hold(selfObject<Console>(L, kConsole));
    ValueMap description;
    if (console == nullptr || argumentCount(L) != 2 || !luaval_to_ccvaluemap(L, 2, &description))
        return 0;
    const auto text = [&description](const char* key)
    {
        const auto found = description.find(key);
        return found != description.end() ? found->second.asString() : std::string();
    };
    const int handler = toluafix_ref_function(L, 3, 0);
    // Released when the console dies.
    ScriptHandlerMgr::getInstance()->addCustomHandler(console, handler);

    const std::thread::id luaThread = std::this_thread::get_id();
    Console::Command command;
    command.name = text("name");
    command.help = text("help");
    // Commands run on the console's thread; the function runs on the thread of the Lua state,
    // during the next frame.
    command.callback = [console, handler, luaThread](int fd, const std::string& args)
    {
        if (std::this_thread::get_id() == luaThread)
            runCommandFunction(handler, fd, args);
        else
            console->performInMainThread([handler, fd, args] { runCommandFunction(handler, fd, args); });
    };
    console->addCommand(command);
    return 0;
}

} // namespace

void addConsoleAdditions(lua_State* L)
{
    addStaticFunctions(L, kConsole, {{"wait", guarded<lua_tesmo_Console_wait>}, {"send", guarded<lua_tesmo_Console_send>}});
    addInstanceFunctions(L, kConsole, {{"addCommand", guarded<lua_tesmo_Console_addCommand>}});
}

} // namespace tesmo::bindings
