// The HTTP client and the WebSocket on loopback: requests per second, body throughput, frames
// until a burst of server messages has reached the script, and the echo round trip.
#include "core/Director.h"
#include "core/Scheduler.h"
#include "core/ScriptEngineManager.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "network/WebSocket.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaWebSocketBindings.h"
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackWebSocketServer.h"
#include "WebSocketScriptState.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{

using tesmo::network::HttpClient;
using tesmo::network::HttpRequest;
using tesmo::network::HttpResponse;

// The step is a fixed sixtieth of a second, however much time has really passed. The waiting loops
// count on the network callbacks to run during this update, because they do nothing else that
// could deliver an answer.
void runFrame()
{
    tesmo::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
}

// Sends the GETs and runs frames until every answer came; false when one failed.
bool fetchAll(const std::string& url, int count)
{
    int answered = 0;
    bool allSucceeded = true;
    for (int i = 0; i < count; ++i)
    {
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(url);
        // A failed answer counts as an answer too, so it ends the wait at once and shows up in the
        // result. Only an answer that never comes uses up the deadline.
        request->setResponseCallback(
            [&](HttpClient*, HttpResponse* response)
            {
                ++answered;
                allSucceeded = allSucceeded && response->isSucceeded();
            });
        HttpClient::getInstance()->send(request);
        // Gives up the reference that new returned. From here on the request lives on whatever
        // references the client holds.
        request->release();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (answered < count && std::chrono::steady_clock::now() < deadline)
        runFrame();
    return answered == count && allSucceeded;
}

// Each iteration queues all 100 requests before its first frame runs, so the time covers a full
// queue being worked off, not a hundred separate waits.
void BM_HttpSequentialGets(benchmark::State& state)
{
    tesmo::test::LoopbackHttpServer server;
    server.setReply("/small", {200, {}, "ok"});
    constexpr int kRequests = 100;
    for (auto _ : state)
    {
        if (!fetchAll(server.url("/small"), kRequests))
            state.SkipWithError("a request failed");
    }
    // The library multiplies the value by the iterations and divides by the elapsed time: 100
    // requests per iteration at 50 ms each give 2,000 requests per second.
    state.counters["requests_per_s"] =
        benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HttpSequentialGets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HttpLargeBody(benchmark::State& state)
{
    tesmo::test::LoopbackHttpServer server;
    constexpr size_t kBytes = 10 * 1024 * 1024;
    server.setReply("/large", {200, {}, std::string(kBytes, 'b')});
    for (auto _ : state)
    {
        if (!fetchAll(server.url("/large"), 1))
            state.SkipWithError("the request failed");
    }
    // Only body bytes count, not headers: 8 iterations report 8 * 10,485,760 = 83,886,080 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_HttpLargeBody)->Unit(benchmark::kMillisecond)->UseRealTime();

// A Lua state with cc.WebSocket, for the benchmarks that measure up to the script.
lua_State* scriptState()
{
    return tesmo::bench::webSocketScriptState();
}

// Runs a chunk such as "return received" and reads the top of the stack. If the chunk fails, the
// error message lies there instead, and text that is no number reads as 0. The whole stack is
// cleared afterwards, so a caller must not keep values of its own on it.
double luaNumber(lua_State* L, const char* code)
{
    luaL_dostring(L, code);
    const double value = lua_tonumber(L, -1);
    lua_settop(L, 0);
    return value;
}

// The script sends nothing: the 200 messages are the server's greeting, and the script's handler
// only counts them. Connecting is part of the measured time, but not of the frame counter.
void BM_WebSocketBurstToScript(benchmark::State& state)
{
    constexpr int kMessages = 200;
    tesmo::test::LoopbackWebSocketServer::Options options;
    options.writePiece = 0;
    for (int i = 0; i < kMessages; ++i)
        options.greeting.push_back({false, "message " + std::to_string(i)});
    tesmo::test::LoopbackWebSocketServer server(options);
    lua_State* L = scriptState();
    double frames = 0;
    for (auto _ : state)
    {
        // Both names are Lua globals on purpose, because the polling chunk and the closing chunk
        // run separately and could not see locals of this one.
        const std::string code = "received = 0 socket = cc.WebSocket:create('" + server.url("/") +
                                 "') socket:registerScriptHandler(function() received = received + 1 end, 1)";
        luaL_dostring(L, code.c_str());
        lua_settop(L, 0);
        // Frames (4 ms apart, so that the service thread keeps up as in a game) from the first
        // message reaching the script to the last.
        int frame = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        double received = 0;
        while ((received = luaNumber(L, "return received")) < kMessages &&
               std::chrono::steady_clock::now() < deadline)
        {
            // The count was read before this frame, so the frame that brings the first message is
            // not counted. If the polls read 0, 50, 120 and 200, two frames count; if all messages
            // arrive in one frame, none does.
            runFrame();
            if (received >= 1)
                ++frame;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        frames += frame;
        // Clearing the global before collecting lets Lua reclaim the socket object now, so it does
        // not burden the next iteration.
        luaL_dostring(L, "socket:close() socket = nil collectgarbage()");
        lua_settop(L, 0);
    }
    state.counters["frames"] = benchmark::Counter(frames / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_WebSocketBurstToScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Turns the socket's callbacks into two values that a loop can poll. Errors and closing are
// ignored, so a failed connection shows only as opened staying false until the deadline.
class EchoDelegate : public tesmo::network::WebSocket::Delegate
{
public:
    void onOpen(tesmo::network::WebSocket*) override { opened = true; }
    void onMessage(tesmo::network::WebSocket*, const tesmo::network::WebSocket::Data&) override
    {
        ++messages;
    }
    void onClose(tesmo::network::WebSocket*) override {}
    void onError(tesmo::network::WebSocket*, const tesmo::network::WebSocket::ErrorCode&) override {}

    bool opened = false;
    int messages = 0;
};

void BM_WebSocketEchoRoundTrip(benchmark::State& state)
{
    tesmo::test::LoopbackWebSocketServer::Options options;
    options.writePiece = 0;
    tesmo::test::LoopbackWebSocketServer server(options);
    // Declared before the socket, which is given a reference to it, so it is destroyed after the
    // socket.
    EchoDelegate delegate;
    tesmo::network::WebSocket socket;
    socket.init(delegate, server.url("/"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!delegate.opened && std::chrono::steady_clock::now() < deadline)
        runFrame();
    if (!delegate.opened)
    {
        state.SkipWithError("the socket did not open");
        return;
    }
    for (auto _ : state)
    {
        // Read before sending, so that the echo is always seen as a change. The loop runs frames
        // without sleeping, which keeps a frame period out of the round trip.
        const int before = delegate.messages;
        socket.send("ping");
        while (delegate.messages == before)
            runFrame();
    }
    socket.close();
}
BENCHMARK(BM_WebSocketEchoRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
