// cc.WebSocket driven from Lua against a loopback WebSocket server.

#include "scripting/LuaTestSupport.h"

#include "core/__Array.h"
#include "core/__String.h"
#include "network/WebSocketTestSupport.h"
#include "scripting/lua-bindings/manual/LuaWebSocketBindings.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "support/HeapAllocationMeter.h"
#include "support/LoopbackWebSocketServer.h"

namespace tesmo::test
{
namespace
{

using Message = LoopbackWebSocketServer::Message;

// Every handler appends "<event>:<argument>" to `events`; tables are shown as their bytes. The
// handlers hold no reference to the socket, so that dropping it lets Lua collect it.
constexpr const char* kHelpers = R"(
events = {}
function describe(value)
    if type(value) == 'table' then return '{' .. table.concat(value, ',') .. '}' end
    return tostring(value)
end
function listen(socket)
    for n, name in pairs({[0] = 'open', [1.7] = 'message', [2] = 'close', [3] = 'error'}) do
        socket:registerScriptHandler(function(argument)
            events[#events + 1] = name .. ':' .. describe(argument)
            if name == 'open' and onOpen then onOpen() end
        end, n)
    end
end
)";

// Adds the WebSocket bindings and the helper script to the engine fixture. A test creates a socket
// in Lua, calls listen() on it, runs frames until enough events have arrived and compares the
// joined list. The helper registers its message handler under 1.7, so every test that receives a
// message through it also relies on event numbers being cut to whole ones.
class LuaWebSocketTest : public LuaEngineTest
{
protected:
    void SetUp() override
    {
        LuaEngineTest::SetUp();
        tolua_web_socket_open(L);
        register_web_socket_manual(L);
        // Drops whatever the registrations left behind, so that each test starts from an empty Lua
        // stack.
        lua_settop(L, 0);
        runLua(L, kHelpers);
    }

    void TearDown() override
    {
        // A socket left in the global is collected while the engine still exists. The first pass
        // runs finalizers; the second frees the userdata they belonged to.
        runLua(L, "socket = nil collectgarbage() collectgarbage()");
        LuaEngineTest::TearDown();
    }

    bool runUntilEvents(size_t count)
    {
        // The match is exact and the list is cumulative: callers pass the total since `events` was
        // last emptied, and a frame that jumps past that total leaves the wait unsatisfied.
        return runFramesUntil([&] { return evalString(L, "return #events") == std::to_string(count); });
    }

    // An event whose argument is the empty string shows as its name and a bare colon, such as
    // "open:".
    std::string events() { return evalString(L, "return table.concat(events, '|')"); }

    // Only differences between two readings mean anything, so tests take one before they register
    // handlers and compare later readings with it.
    int registeredFunctions() { return functionReferenceCount(L); }
};

// Follows one connection through its whole life: connecting, open, two messages out and back, then
// closed by the script.
TEST_F(LuaWebSocketTest, TextAndBinaryTravelBothWays)
{
    LoopbackWebSocketServer server;
    // Both sends happen inside the open handler. The doubled backslash leaves the zero escape for
    // Lua to read, so the second string holds three bytes with a zero in the middle.
    runLua(L, ("socket = cc.WebSocket:create('" + server.url("/") +
               "')\n"
               "state = socket:getReadyState()\n"
               "listen(socket)\n"
               "function onOpen() socket:sendString('hello') socket:sendString('a\\0b') end")
                  .c_str());
    // The state was read right after create(), before a frame ran, so it is still the connecting
    // one.
    EXPECT_EQ(evalString(L, "return state"), "0");
    ASSERT_TRUE(runUntilEvents(3));
    // The string without a zero byte returns as text. The one with it travels as binary and
    // returns as a table of byte values: 97 for 'a', 0, and 98 for 'b'.
    EXPECT_EQ(events(), "open:|message:hello|message:{97,0,98}");
    const auto received = server.getReceived();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_FALSE(received[0].binary);
    EXPECT_TRUE(received[1].binary);
    // The explicit length is needed because a plain literal would end at its zero byte.
    EXPECT_EQ(received[1].bytes, std::string("a\0b", 3));
    runLua(L, "socket:close()");
    // No frame runs between close() and this check, so the close handler has to be called within
    // close() itself.
    EXPECT_EQ(events(), "open:|message:hello|message:{97,0,98}|close:");
    EXPECT_EQ(evalString(L, "return socket:getReadyState()"), "3");
}

// Each row is a call with a missing, surplus or wrongly typed argument, with the text its error
// must begin with. Calling create with a dot puts the URL where the class belongs, and
// createByProtocolArray refuses a plain Lua table as well as nil.
TEST_F(LuaWebSocketTest, ArgumentsThatDoNotMatchRaiseTheArgumentError)
{
    const struct
    {
        const char* code;
        const char* begins;
    } cases[] = {
        {"cc.WebSocket:create()", "error in function 'create'."},
        {"cc.WebSocket:create(nil)", "error in function 'create'."},
        {"cc.WebSocket:create('ws://127.0.0.1:1/', 2)", "error in function 'create'."},
        {"cc.WebSocket.create('ws://127.0.0.1:1/')", "error in function 'create'."},
        {"cc.WebSocket:createByAProtocol('ws://127.0.0.1:1/', nil)",
         "error in function 'createByAProtocol'."},
        {"cc.WebSocket:createByProtocolArray('ws://127.0.0.1:1/', {'a'})",
         "error in function 'createByProtocolArray'."},
        {"cc.WebSocket:createByProtocolArray('ws://127.0.0.1:1/', nil)",
         "error in function 'createByProtocolArray'."},
        {"cc.WebSocket.getReadyState({})", "error in function 'getReadyState'."},
        {"cc.WebSocket.close(1)", "error in function 'close'."},
        {"cc.WebSocket.sendString(nil, {})", "error in function 'sendString'."},
        {"cc.WebSocket.registerScriptHandler(nil, 1, 1)", "error in function 'registerScriptHandler'."},
        {"cc.WebSocket.unregisterScriptHandler(nil, 'x')", "error in function 'unregisterScriptHandler'."},
    };
    for (const auto& entry : cases)
    {
        const std::string result = evalString(L, (std::string("return ") + entry.code).c_str());
        // Position 0 is required: the same words further into the message would not do.
        EXPECT_EQ(result.find(std::string("error: ") + entry.begins), 0u) << entry.code << " gave " << result;
    }
    // A nil socket is not an argument error, though a table or a number is. The state then reads
    // -1, and the two calls below must return without raising.
    EXPECT_EQ(evalString(L, "return cc.WebSocket.getReadyState(nil)"), "-1");
    runLua(L, "cc.WebSocket.close(nil) cc.WebSocket.sendString(nil, 'x')");
}

// Covers the array form of create, which takes an engine array object filled from C++ here because
// a Lua table is not accepted.
TEST_F(LuaWebSocketTest, AProtocolArrayOffersItsStringsInOrder)
{
    LoopbackWebSocketServer server;
    auto* two = __Array::create();
    two->addObject(__String::create("first"));
    two->addObject(__String::create("second"));
    auto* mixed = __Array::create();
    mixed->addObject(__String::create("fine"));
    // One element that is not a string spoils the whole array; the valid name before it does not
    // save the call.
    mixed->addObject(__Array::create());
    _stack->pushObject(two, "CCArray");
    lua_setglobal(L, "two");
    _stack->pushObject(mixed, "CCArray");
    lua_setglobal(L, "mixed");
    EXPECT_EQ(
        evalString(L, ("return cc.WebSocket:createByProtocolArray('" + server.url("/") + "', mixed)").c_str())
            .find("error: error in function 'createByProtocolArray'."),
        0u);
    runLua(L, ("socket = cc.WebSocket:createByProtocolArray('" + server.url("/") + "', two) listen(socket)")
                  .c_str());
    ASSERT_TRUE(runUntilEvents(1));
    // The names go out in a single header, joined by a comma and a space in the order they were
    // added.
    EXPECT_EQ(server.handshakeHeader("Sec-WebSocket-Protocol"), "first, second");
}

// Type 19 reaches the script like open and close: with the empty string.
TEST_F(LuaWebSocketTest, ConnectionErrorsReachTheErrorHandler)
{
    // Nothing listens on this port, so the connection fails before a handshake and no open event
    // comes first.
    const std::string url = "ws://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/";
    runLua(L, ("socket = cc.WebSocket:createByAProtocol('" + url + "', 'chat') listen(socket)").c_str());
    ASSERT_TRUE(runUntilEvents(2));
    EXPECT_EQ(events(), "error:|close:");
}

// A server breaking the protocol, in the handshake or after it: the script's error handler runs,
// then its close handler, each once. A server restarting (1012) or busy (1013) closes without an
// error.
TEST_F(LuaWebSocketTest, AServerBreakingTheProtocolGivesErrorThenClose)
{
    // One row for each server behaviour. The byte strings carry explicit lengths, which have to be
    // kept in step when a row is edited. One literal is split before its "A" because A is a
    // hexadecimal digit and would otherwise become part of the escape in front of it.
    const struct
    {
        const char* name;
        std::string afterHandshake;
        size_t extraHeaderBytes;
        // A row without "open:" fails during the handshake; a row with it fails or closes after
        // the connection was made.
        const char* events;
        // When not empty, the server names this extension in its handshake answer although the
        // client did not ask for it.
        const char* answerExtensions = "";
    } cases[] = {
        {"reserved bit", std::string("\xc1\x02hi", 4), 0, "open:|error:|close:", ""},
        {"close code 5004", std::string("\x88\x02\x13\x8c", 4), 0, "open:|error:|close:", ""},
        {"text not UTF-8 across fragments",
         std::string("\x01\x01\xe2\x80\x01"
                     "A",
                     6),
         0, "open:|error:|close:", ""},
        {"70 KB handshake header", "", 70 * 1024, "error:|close:", ""},
        {"server restart", std::string("\x88\x09\x03\xf4restart", 11), 0, "open:|close:", ""},
        {"try again later", std::string("\x88\x02\x03\xf5", 4), 0, "open:|close:", ""},
        {"close code 1015", std::string("\x88\x02\x03\xf7", 4), 0, "open:|error:|close:", ""},
        {"masked frame", std::string("\x81\x82\x01\x02\x03\x04\x69\x6b", 8), 0, "open:|error:|close:", ""},
        {"compression never offered", std::string("\x81\x02hi", 4), 0, "error:|close:", "permessage-deflate"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        LoopbackWebSocketServer::Options options;
        options.afterHandshake = entry.afterHandshake;
        options.extraHeaderBytes = entry.extraHeaderBytes;
        options.answerExtensions = entry.answerExtensions;
        LoopbackWebSocketServer server(options);
        ::testing::internal::CaptureStdout();
        // Emptying `events` first keeps one row's events out of the next row's comparison.
        runLua(
            L,
            ("events = {} socket = cc.WebSocket:create('" + server.url("/") + "') listen(socket)").c_str());
        // Waits for the close event instead of a count, because the rows end after two or three
        // events.
        const bool closed = runFramesUntil([&] { return events().find("close:") != std::string::npos; });
        // These extra frames give a second error or close the chance to appear, which would then
        // break the exact comparison below.
        runFrames(3);
        // Capturing ends before the first assertion that can leave the test. GoogleTest allows one
        // capture of stdout at a time, so one left running would upset the next.
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(closed) << events();
        EXPECT_EQ(events(), entry.events);
        const bool failed = std::string(entry.events).find("error:") != std::string::npos;
        // Checked both ways: the line naming the URL has to be there when an error is expected and
        // must be absent after an ordinary close.
        EXPECT_EQ(logged.find("WebSocket to \"" + server.url("/") + "\"") != std::string::npos, failed)
            << logged;
    }
}

// The schemes a game may write: ws, or none, connect; any other is refused before connecting, with
// a line saying the scheme must be ws or wss, and the script hears an error, then the close.
TEST_F(LuaWebSocketTest, OnlyTheWsSchemesConnect)
{
    LoopbackWebSocketServer server;
    // Kept without a scheme so that the third row can use it as it stands and the others can put
    // theirs in front.
    const std::string authority = "127.0.0.1:" + std::to_string(server.getPort()) + "/";
    const struct
    {
        std::string url;
        const char* events;
    } cases[] = {
        {"ws://" + authority, "open:"},
        {"WS://" + authority, "open:"},
        {authority, "open:"},
        {"http://" + authority, "error:|close:"},
        {"https://" + authority, "error:|close:"},
        {"ftp://" + authority, "error:|close:"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.url);
        ::testing::internal::CaptureStdout();
        runLua(L, ("events = {} socket = cc.WebSocket:create('" + entry.url + "') listen(socket)").c_str());
        // Stops at the first event of either kind; the frames after it let a close follow an
        // error, or show an event that should not have come.
        const bool ended = runFramesUntil([&] { return events().find(':') != std::string::npos; });
        runFrames(3);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ended);
        EXPECT_EQ(events(), entry.events);
        const bool refused = std::string(entry.events) != "open:";
        // The whole output is compared, so a URL that is accepted must print nothing at all.
        EXPECT_EQ(logged, refused ? "tesmo: WebSocket refused the URL \"" + entry.url +
                                        "\": its scheme must be ws or wss\n"
                                  : std::string())
            << logged;
        // Ends this row's socket before the next begins. The close event this adds does no harm,
        // since the next row empties the list.
        runLua(L, "socket:close() socket = nil collectgarbage()");
    }
    // Three of the six rows connect: the lower-case scheme, the upper-case one and the bare
    // address. The refused three must leave no trace at the server.
    EXPECT_EQ(server.getHandshakes().size(), 3u);
}

// A line break in the URL's path or in a protocol name never reaches a server: the script hears
// an error, then the close, and the log line leaves out the query.
TEST_F(LuaWebSocketTest, LineBreaksInTheUrlOrAProtocolGiveErrorThenClose)
{
    LoopbackWebSocketServer server;
    const std::string base = server.url("");
    ::testing::internal::CaptureStdout();
    // The doubled backslashes leave the escapes to Lua, so the URL handed to create() holds a real
    // carriage return and line feed.
    runLua(L, ("socket = cc.WebSocket:create('" + base +
               "/echo\\r\\nX-Injected: 1?token=secret') listen(socket)")
                  .c_str());
    const bool firstEnded = runUntilEvents(2);
    // The list is not emptied between the two attempts, which is why the second wait asks for four
    // events and the final comparison shows two pairs.
    runLua(L, ("socket = cc.WebSocket:createByAProtocol('" + base +
               "/?token=secret', 'chat\\r\\nX-Injected: 1')\n"
               "listen(socket)")
                  .c_str());
    const bool secondEnded = runUntilEvents(4);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    // Both results were kept until the capture had ended, so a failed wait cannot leave stdout
    // captured.
    ASSERT_TRUE(firstEnded && secondEnded) << events();
    EXPECT_EQ(events(), "error:|close:|error:|close:");
    EXPECT_TRUE(server.getHandshakes().empty());
    EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
}

// A binary message reaches the script as a table built without a copy of every byte on the side:
// the frame that delivers it allocates less than the message itself.
TEST_F(LuaWebSocketTest, ABinaryMessageBecomesATableWithoutACopyPerByte)
{
    if (!HeapAllocationMeter::isAvailable())
        GTEST_SKIP() << "needs the sanitizer's allocator hooks";
    // One mebibyte, filled below by steps of 7. As 7 is odd, the pattern runs through all 256 byte
    // values before it repeats, so values above 127 are covered too.
    std::string bytes(1024 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    LoopbackWebSocketServer::Options options;
    options.writePiece = 0;
    options.greeting = {Message{true, bytes}};
    LoopbackWebSocketServer server(options);
    // The handler keeps only a length and a sum. Sending this message through listen() would join
    // a million numbers into one string inside the measured stretch.
    runLua(L, ("socket = cc.WebSocket:create('" + server.url("/") +
               "')\n"
               "socket:registerScriptHandler(function(t)\n"
               "  received = #t; sum = 0; for i = 1, #t do sum = sum + t[i] end end, 1)")
                  .c_str());
    HeapAllocationMeter meter;
    // Started after create() and stopped once the handler has run, so the figure covers all the
    // frames in between, receiving included.
    meter.start();
    const bool arrived = runFramesUntil([&] { return evalString(L, "return received") != "nil"; });
    const size_t allocated = meter.stop();
    ASSERT_TRUE(arrived);
    size_t sum = 0;
    // A plain char may be signed, while the script sees bytes from 0 to 255. Each value occurs
    // 4096 times here, so both sums come to 4096 * 32640 = 133693440.
    for (const char byte : bytes)
        sum += static_cast<unsigned char>(byte);
    EXPECT_EQ(evalString(L, "return received"), std::to_string(bytes.size()));
    EXPECT_EQ(evalString(L, "return sum"), std::to_string(sum));
    EXPECT_LT(allocated, bytes.size());
}

// Shows that handlers can be replaced and removed one event at a time while the socket goes on
// working.
TEST_F(LuaWebSocketTest, AnUnregisteredCloseHandlerIsNotCalled)
{
    LoopbackWebSocketServer server;
    // The second registration for event 0 takes the place of the one made by listen(), so opening
    // gives one entry, not two. select('#', ...) counts the arguments: one, the empty string.
    runLua(L, ("socket = cc.WebSocket:create('" + server.url("/") +
               "') listen(socket)\n"
               "socket:registerScriptHandler(function(...) events[#events + 1] = 'open:' .. select('#', ...) "
               "end, 0)")
                  .c_str());
    ASSERT_TRUE(runUntilEvents(1));
    EXPECT_EQ(events(), "open:1");
    runLua(L, "socket:unregisterScriptHandler(2) socket:close()");
    // The socket has closed, as the state below shows, yet the list has not grown because event 2
    // no longer has a handler.
    EXPECT_EQ(events(), "open:1");
    EXPECT_EQ(evalString(L, "return socket:getReadyState()"), "3");
}

// Event numbers arrive as Lua numbers, so they may be negative, fractional, not a number or too
// large for an integer. Those outside 0 to 3 must neither keep the function nor file it under some
// other kind of handler.
TEST_F(LuaWebSocketTest, HandlerNumbersOutsideTheEventsRegisterNothing)
{
    LoopbackWebSocketServer server;
    runLua(L, ("socket = cc.WebSocket:create('" + server.url("/") + "')").c_str());
    lua_getglobal(L, "socket");
    // The native pointer is the key under which the handler manager looks up the handlers of an
    // object.
    void* socket = tolua_tousertype(L, -1, nullptr);
    lua_pop(L, 1);
    const int before = registeredFunctions();
    // 0/0 is not a number and 1e300 fits no integer type; converting either to an integer in C++
    // without a range check first is undefined.
    runLua(L, "for _, n in ipairs({-16, -1, 4, 0/0, 1e300}) do socket:registerScriptHandler(function() end, "
              "n) end");
    EXPECT_EQ(registeredFunctions(), before);
    EXPECT_EQ(ScriptHandlerMgr::getInstance()->getObjectHandler(socket, ScriptHandlerMgr::HandlerType::Node),
              0);
    // 2.9 is cut to 2 and so removes the handler just registered, which brings the count back to
    // where it began.
    runLua(L, "socket:registerScriptHandler(function() end, 2) socket:unregisterScriptHandler(2.9)");
    EXPECT_EQ(registeredFunctions(), before);
}

// Covers a script that simply forgets an open socket. The connection must end at the server, but
// no close event is delivered, in contrast to an explicit close().
TEST_F(LuaWebSocketTest, CollectingAnOpenSocketClosesItQuietlyAndFreesItsHandlers)
{
    LoopbackWebSocketServer server;
    const int before = registeredFunctions();
    runLua(L, ("socket = cc.WebSocket:create('" + server.url("/") + "') listen(socket)").c_str());
    ASSERT_TRUE(runUntilEvents(1));
    // listen() registers four functions and each holds one reference.
    EXPECT_EQ(registeredFunctions(), before + 4);
    runLua(L, "socket = nil collectgarbage() collectgarbage()");
    EXPECT_TRUE(server.waitForClosedConnections(1, std::chrono::seconds(5)));
    runFrames(3);
    EXPECT_EQ(events(), "open:");
    EXPECT_EQ(registeredFunctions(), before);
}

// The first message's handler drops the last script reference and forces a collection while it is
// still running. The socket has to outlast that call, and the second message must not be delivered
// afterwards.
TEST_F(LuaWebSocketTest, ASocketCollectedInsideItsOwnHandlerGoesAfterIt)
{
    LoopbackWebSocketServer::Options options;
    options.greeting = {Message{false, "one"}, Message{false, "two"}};
    LoopbackWebSocketServer server(options);
    runLua(L, ("socket = cc.WebSocket:create('" + server.url("/") +
               "')\n"
               "socket:registerScriptHandler(function(text)\n"
               "  events[#events + 1] = text socket = nil collectgarbage() collectgarbage() end, 1)")
                  .c_str());
    ASSERT_TRUE(runUntilEvents(1));
    EXPECT_TRUE(server.waitForClosedConnections(1, std::chrono::seconds(5)));
    // Leaves time for "two" to turn up, so that its absence below means something.
    runFrames(5);
    EXPECT_EQ(events(), "one");
}

// Sockets still waiting for their handshake, dropped by the script and collected, give back their
// connections (each holds a service thread and the library's context, about 700 KB): with no
// handlers, with handlers, and with handlers that name the socket themselves.
TEST_F(LuaWebSocketTest, SocketsDroppedWhileConnectingAreFreedWithTheirConnections)
{
    SilentListener silent;
    ASSERT_TRUE(silent.isListening());
    const std::string url = "ws://127.0.0.1:" + std::to_string(silent.getPort()) + "/";
    // In the third shape the handlers capture `s`. If the binding's references to the functions
    // kept them alive unconditionally, they would keep the socket reachable too and it would never
    // be collected.
    const char* const shapes[] = {
        "local s = cc.WebSocket:create(url)",
        "local s = cc.WebSocket:create(url) listen(s)",
        "local s = cc.WebSocket:create(url) "
        "s:registerScriptHandler(function() s:sendString('hello') end, 0) "
        "s:registerScriptHandler(function() s:close() end, 3)",
    };
    for (const char* shape : shapes)
    {
        SCOPED_TRACE(shape);
        const int before = registeredFunctions();
        // Eight sockets per shape, each held by a local that goes out of scope at the end of its
        // turn, so nothing but the handlers can still name them.
        runLua(L, ("url = '" + url + "' for i = 1, 8 do " + shape + " end").c_str());
        runFrames(2);
        // Proves that connections really were under way; without it the matching check after the
        // collection could pass for the wrong reason.
        EXPECT_TRUE(network::WebSocket::anyServiceThreadRunning());
        runLua(L, "collectgarbage() collectgarbage()");
        runFrames(2);
        EXPECT_FALSE(network::WebSocket::anyServiceThreadRunning());
        EXPECT_EQ(registeredFunctions(), before);
    }
    // In none of the shapes did dropping a connecting socket call a handler from listen().
    EXPECT_TRUE(evalString(L, "return #events") == "0");
}

// A game reconnecting again and again: each socket, when it opens, closes the one before it (its
// close handler drops it, and it is collected) and makes the next, to one of two servers in turn,
// so that every connection is made while the one before it is still open. Built with
// LeakSanitizer, the program's end finds nothing of them left.
TEST_F(LuaWebSocketTest, ReconnectingSocketsGiveBackAllTheyHeld)
{
    LoopbackWebSocketServer first;
    LoopbackWebSocketServer second;
    const int before = registeredFunctions();
    // Socket 1 goes to the second URL, socket 2 to the first, and so on. When socket 2 opens it
    // closes socket 1, whose close handler empties its slot, and then makes socket 3. Socket 30
    // closes number 29 and then itself, so the opened and closed counts should both end at 30.
    runLua(L, ("urls = {'" + first.url("/") + "', '" + second.url("/") +
               "'}\n"
               "cycles, made, opened, closed, errors = 30, 0, 0, 0, 0\n"
               "sockets = {}\n"
               "function makeNext()\n"
               "  made = made + 1\n"
               "  local number = made\n"
               "  local socket = cc.WebSocket:create(urls[number % 2 + 1])\n"
               "  sockets[number] = socket\n"
               "  socket:registerScriptHandler(function()\n"
               "    opened = opened + 1\n"
               "    if sockets[number - 1] then sockets[number - 1]:close() end\n"
               "    collectgarbage()\n"
               "    if number < cycles then makeNext() else socket:close() end\n"
               "  end, 0)\n"
               "  socket:registerScriptHandler(function() closed = closed + 1 sockets[number] = nil end, 2)\n"
               "  socket:registerScriptHandler(function() errors = errors + 1 end, 3)\n"
               "end\n"
               "makeNext()")
                  .c_str());
    // An error also ends the wait, so a failed connection is reported at once instead of after the
    // two minutes allowed here.
    ASSERT_TRUE(runFramesUntil([&]
                               { return evalString(L, "return closed == cycles or errors > 0") == "true"; },
                               std::chrono::seconds(120)))
        << evalString(L, "return opened");
    EXPECT_EQ(evalString(L, "return opened .. ' ' .. closed .. ' ' .. errors"), "30 30 0");
    runLua(L, "collectgarbage() collectgarbage()");
    runFrames(2);
    EXPECT_FALSE(network::WebSocket::anyServiceThreadRunning());
    EXPECT_EQ(registeredFunctions(), before);
}

// A path too long for the handshake the library writes is refused before connecting, with the
// script told as for any refused URL; nothing of it is left at the program's end.
TEST_F(LuaWebSocketTest, APathTooLongForTheHandshakeIsRefusedWithErrorThenClose)
{
    LoopbackWebSocketServer server;
    ::testing::internal::CaptureStdout();
    // With 5000 characters the path is refused; the 1500 used further down still connect. The
    // limit lies somewhere between and is not pinned by this test.
    runLua(L, ("socket = cc.WebSocket:create('" + server.url("/" + std::string(5000, 'p')) + "') listen(socket)")
                  .c_str());
    ASSERT_TRUE(runUntilEvents(2));
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(events(), "error:|close:");
    EXPECT_NE(logged.find("WebSocket refused the URL"), std::string::npos) << logged;
    // The refusal comes before any handshake, so the server has recorded none.
    EXPECT_TRUE(server.getHandshakes().empty());
    // One that fits still connects.
    runLua(L, ("events = {} socket = cc.WebSocket:create('" + server.url("/" + std::string(1500, 'p')) +
               "') listen(socket)")
                  .c_str());
    ASSERT_TRUE(runUntilEvents(1));
    EXPECT_EQ(events(), "open:");
}

} // namespace
} // namespace tesmo::test
