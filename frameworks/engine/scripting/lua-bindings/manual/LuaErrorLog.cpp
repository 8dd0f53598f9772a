/*
 * Logs a script error followed by the calls on the Lua stack, in two blocks with a gap between
 * them when the stack is deep. logScriptErrorAndTraceback finds the deepest level first, since
 * that decides whether calls are left out, and then has each level worded and logged on its own.
 */
#include "scripting/lua-bindings/manual/LuaErrorLog.h"

#include "core/Log.h"

#include <string>

namespace tesmo::bindings
{

namespace
{

// As Lua's own traceback: the first calls, then the last ones of a deeper stack.
constexpr int kFirstCalls = 12;
constexpr int kLastCalls = 10;

// The deepest level the stack has: doubling, then halving, so a deep stack costs a few probes.
int deepestLevel(lua_State* L)
{
    lua_Debug frame;
    int present = 0;
    int absent = 1;
    while (lua_getstack(L, absent, &frame) != 0)
    {
        present = absent;
        absent *= 2;
    }
    // The deepest level lies from present up to just below absent. With 5 as the deepest, doubling
    // ends at 4 and 8, then 6 fails and 5 succeeds.
    while (absent - present > 1)
    {
        const int middle = present + (absent - present) / 2;
        if (lua_getstack(L, middle, &frame) != 0)
            present = middle;
        else
            absent = middle;
    }
    return present;
}

std::string callText(lua_State* L, lua_Debug& frame)
{
    lua_getinfo(L, "Snl", &frame);
    std::string text = frame.short_src;
    text += ':';
    if (frame.currentline > 0)
        text += std::to_string(frame.currentline) + ":";
    if (frame.namewhat != nullptr && frame.namewhat[0] != '\0' && frame.name != nullptr)
        text += std::string(" in function '") + frame.name + "'";
    else if (frame.what != nullptr && frame.what[0] == 'm')
        text += " in main chunk";
    else if (frame.what != nullptr && frame.what[0] == 'C')
        text += " ?";
    else
        text +=
            std::string(" in function <") + frame.short_src + ":" + std::to_string(frame.linedefined) + ">";
    return text;
}

void logCall(lua_State* L, int level)
{
    lua_Debug frame;
    if (lua_getstack(L, level, &frame) != 0)
        log("        %s", callText(L, frame).c_str());
}

} // namespace

void logScriptErrorAndTraceback(lua_State* L, const char* message, int level)
{
    log("[LUA ERROR] %s", message);
    log("stack traceback:");
    const int deepest = deepestLevel(L);
    // From level 1 with 30 as the deepest, levels 1 to 12 are logged, then the dots, then 21 to
    // 30. With 22 nothing is left out.
    const bool skips = deepest - level + 1 > kFirstCalls + kLastCalls;
    const int firstEnd = skips ? level + kFirstCalls : deepest + 1;
    for (int at = level; at < firstEnd; ++at)
        logCall(L, at);
    if (!skips)
        return;
    log("        ...");
    for (int at = deepest - kLastCalls + 1; at <= deepest; ++at)
        logCall(L, at);
}

} // namespace tesmo::bindings
