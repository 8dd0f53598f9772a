// Resident memory over WebSocket reconnections: a script connects to a loopback echo server,
// sends a message when the socket opens, closes it from the message handler and connects again
// from the close handler, 1,000 times. The resident memory after a full collection, after the
// 100th connection (when the allocator's pools and the library's one-time state are in place) and
// after the last, is printed; exits 1 when it grew by more than 256 KiB in between, or the script
// could not finish. CI runs it on the release build, where the system's allocator is the one a
// player's client has.
#include "WebSocketScriptState.h"
#include "core/Director.h"
#include "core/Scheduler.h"
#include "network/WebSocket.h"
#include "support/LoopbackWebSocketServer.h"
#include "support/PeakResident.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace
{

constexpr long kConnections = 1000;
constexpr long kFirstReading = 100;
constexpr long kSlackKibibytes = 256;

// The script keeps `connections` (closed so far) and `errors`; its close handler connects again
// until `target` connections closed, so that the memory is read between two of them.
constexpr const char* kScript = R"(
connections, errors = 0, 0
local socket
function connect()
    socket = cc.WebSocket:create(url)
    socket:registerScriptHandler(function() socket:sendString("ping") end, 0)
    socket:registerScriptHandler(function() socket:close() end, 1)
    socket:registerScriptHandler(function() errors = errors + 1 end, 3)
    socket:registerScriptHandler(function()
        connections = connections + 1
        if connections < target then connect() end
    end, 2)
end
)";

double luaNumber(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

void runLua(lua_State* L, const std::string& code)
{
    if (luaL_dostring(L, code.c_str()) != 0)
        std::fprintf(stderr, "websocket memory: %s\n", lua_tostring(L, -1));
    lua_settop(L, 0);
}

// Frames until the script closed that many connections (or one failed); false past the deadline.
bool runUntilClosed(lua_State* L, long connections)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (luaNumber(L, "connections") < static_cast<double>(connections) && luaNumber(L, "errors") == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        tesmo::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    }
    return luaNumber(L, "errors") == 0;
}

// The resident memory once the script's garbage and the last socket's thread are gone.
long settledKibibytes(lua_State* L)
{
    runLua(L, "collectgarbage() collectgarbage()");
    for (int frame = 0; frame < 3; ++frame)
        tesmo::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    return tesmo::test::statusKb("VmRSS:");
}

} // namespace

int main()
{
    tesmo::test::LoopbackWebSocketServer::Options options;
    options.writePiece = 0; // whole frames: no waits for acknowledgements between pieces
    options.keepRecords = false; // the server shares the process: only the client's memory counts
    tesmo::test::LoopbackWebSocketServer server(options);
    if (!server.isRunning())
    {
        std::fprintf(stderr, "websocket memory: no loopback server\n");
        return 1;
    }
    lua_State* L = tesmo::bench::webSocketScriptState();
    runLua(L, "url = '" + server.url("/") + "' target = " + std::to_string(kFirstReading));
    runLua(L, kScript);
    runLua(L, "connect()");
    bool finished = runUntilClosed(L, kFirstReading);
    const long afterFirst = finished ? settledKibibytes(L) : 0;
    runLua(L, "target = " + std::to_string(kConnections) + " connect()");
    finished = finished && runUntilClosed(L, kConnections);
    const long afterLast = finished ? settledKibibytes(L) : 0;
    const bool threadsEnded = !tesmo::network::WebSocket::anyServiceThreadRunning();

    int status = 0;
    if (!finished || !threadsEnded)
    {
        std::fprintf(stderr, "websocket memory: the script did not finish its %ld connections (%.0f, %.0f errors)\n",
                     kConnections, luaNumber(L, "connections"), luaNumber(L, "errors"));
        status = 1;
    }
    else
    {
        const long growth = afterLast - afterFirst;
        std::printf("websocket memory: resident after connection %ld: %ld KiB; after connection %ld: %ld KiB; "
                    "growth %ld KiB (bound %ld)\n",
                    kFirstReading, afterFirst, kConnections, afterLast, growth, kSlackKibibytes);
        if (growth > kSlackKibibytes)
            status = 1;
    }
    tesmo::ScriptEngineManager::getInstance()->removeScriptEngine();
    return status;
}
