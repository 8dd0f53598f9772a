// cc.XMLHttpRequest driven from Lua against a loopback server, frames pumped by the test.

#include "scripting/LuaTestSupport.h"

#include "network/HttpClientTestSupport.h"
#include "scripting/lua-bindings/manual/LuaXmlHttpRequestBindings.h"
#include "support/HeapAllocationMeter.h"

#include <strings.h>

#include <algorithm>

namespace tesmo::test
{
namespace
{

// Every handler call appends its event name to `events`.
constexpr const char* kXhrHelpers = R"(
events = {}
function makeRequest(method, url)
    local xhr = cc.XMLHttpRequest:new()
    xhr:registerScriptHandler(function(name) events[#events + 1] = name; onEvent(xhr, name) end)
    xhr:open(method, url)
    return xhr
end
function onEvent(xhr, name) end
)";

// Gives each test a loopback server and a fresh HTTP client. makeRequest() registers a handler
// that looks up the global onEvent each time it runs, so a test can define its own onEvent after
// making the request, as long as it does so before the event arrives.
class LuaXmlHttpRequestTest : public LuaEngineTest
{
protected:
    void SetUp() override
    {
        LuaEngineTest::SetUp();
        // A destroyed client refuses every send until it is restarted, so each test begins with
        // one that accepts requests.
        network::HttpClient::restart();
        register_xml_http_request(L);
        runLua(L, kXhrHelpers);
    }

    void TearDown() override
    {
        // Requests still in flight are ended while the Lua state exists, since letting go of their
        // objects changes what the script sees. The restart then leaves a usable client behind.
        network::HttpClient::destroyInstance();
        network::HttpClient::restart();
        LuaEngineTest::TearDown();
    }

    // Runs frames, each ending with the autorelease pool, until that many events arrived.
    bool runUntilEvents(int count)
    {
        return runFramesUntil(
            [&]
            {
                // Autoreleased request objects go here at the end of the frame. A test that reads
                // its object after the event therefore has to retain it first and release it when
                // done.
                PoolManager::getInstance()->getCurrentPool()->clear();
                return evalString(L, "return #events") == std::to_string(count);
            });
    }

    std::string url(const std::string& path) const { return _server.url(path); }

    ScopedEnvironment _settings;
    LoopbackHttpServer _server;
};

// Type 1 gives the body as a table of byte values. The body holds a zero byte, which neither the
// table nor responseText may treat as an end.
TEST_F(LuaXmlHttpRequestTest, BinaryBodiesKeepZeroBytesOnEveryRead)
{
    _server.setReply("/bytes", {200, {}, std::string("A\0B", 3)});
    // The response is read twice in one handler to show that reading does not use it up. The
    // abort() straight after send() does not stop the event from arriving.
    runLua(L, ("xhr = makeRequest('GET', '" + url("/bytes") +
               "')\n"
               "xhr.responseType = 1\n"
               "function onEvent(x) local a, b = x.response, x.response\n"
               "  first = table.concat(a, ','); second = table.concat(b, ','); text = #x.responseText end\n"
               "xhr:send() xhr:abort()")
                  .c_str());
    ASSERT_TRUE(runUntilEvents(1));
    EXPECT_EQ(evalString(L, "return events[1]"), "dataReady");
    EXPECT_EQ(evalString(L, "return first"), "65,0,66");
    EXPECT_EQ(evalString(L, "return second"), "65,0,66");
    EXPECT_EQ(evalString(L, "return text"), "3");
}

// What the script allocates from the C++ heap between meterStart() and meterStop().
HeapAllocationMeter s_scriptMeter;

// Lua calls this through a plain function pointer with no room for a fixture, which is why the
// meter is shared by the whole file.
int meterStart(lua_State*)
{
    s_scriptMeter.start();
    return 0;
}

int meterStop(lua_State* L)
{
    // The byte count becomes a Lua number, and the returned 1 tells Lua that one result is on the
    // stack.
    lua_pushnumber(L, static_cast<lua_Number>(s_scriptMeter.stop()));
    return 1;
}

// A body of type 1 becomes its table without a copy of every byte on the side: reading it
// allocates less than the body itself.
TEST_F(LuaXmlHttpRequestTest, AByteBodyBecomesATableWithoutACopyPerByte)
{
    if (!HeapAllocationMeter::isAvailable())
        GTEST_SKIP() << "needs the sanitizer's allocator hooks";
    std::string body(1024 * 1024, '\0');
    // Steps of 13 run through all 256 byte values before repeating, so an error in sign or order
    // would show at the sampled positions.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 13);
    _server.setReply("/big", {200, {}, body});
    lua_register(L, "meterStart", meterStart);
    lua_register(L, "meterStop", meterStop);
    // The meter surrounds the one read of x.response, so what the client allocated while receiving
    // the body is not counted.
    runLua(L, ("local xhr = makeRequest('GET', '" + url("/big") +
               "')\n"
               "xhr.responseType = 1\n"
               "function onEvent(x)\n"
               "  meterStart() local bytes = x.response allocated = meterStop()\n"
               "  count = #bytes; ends = bytes[1] .. ',' .. bytes[2] .. ',' .. bytes[#bytes] end\n"
               "xhr:send()")
                  .c_str());
    ASSERT_TRUE(runUntilEvents(1));
    EXPECT_EQ(evalString(L, "return count"), std::to_string(body.size()));
    // The second byte is 13. The last index is one short of a multiple of 256, so its byte is 256
    // - 13 = 243 and the whole string is "0,13,243".
    EXPECT_EQ(evalString(L, "return ends"),
              "0,13," + std::to_string(static_cast<unsigned char>(body.back())));
    EXPECT_LT(std::stod(evalString(L, "return allocated")), static_cast<double>(body.size()));
}

// Content-Length, Transfer-Encoding, Host and the other framing headers belong to the HTTP
// client: a script's are refused (logged), so a script cannot smuggle a second request.
TEST_F(LuaXmlHttpRequestTest, FramingHeadersFromScriptsAreRefused)
{
    _server.setReply("/post", {200, {}, "ok"});
    ::testing::internal::CaptureStdout();
    // The names are written in differing case because the refusal has to ignore case. The body is
    // itself shaped like a request, so a length of 0 taken from the script would leave those bytes
    // to be read as a second one.
    runLua(L, ("local xhr = makeRequest('POST', '" + url("/post") +
               "')\n"
               "xhr:setRequestHeader('Content-Length', '0')\n"
               "xhr:setRequestHeader('transfer-encoding', 'chunked')\n"
               "xhr:setRequestHeader('HOST', 'elsewhere.example')\n"
               "xhr:setRequestHeader('Connection', 'close')\n"
               "xhr:setRequestHeader('X-Kept', 'yes')\n"
               "xhr:send('GET /smuggled HTTP/1.1\\r\\nHost: x\\r\\n\\r\\n')")
                  .c_str());
    // Kept in a variable so that the capture ends before the assertion can leave the test.
    const bool answered = runUntilEvents(1);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answered);
    EXPECT_EQ(evalString(L, "return events[1]"), "dataReady");
    const auto requests = _server.getRequests();
    // A single request shows that the server took the request-like text as the body and nothing
    // more.
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::string> framing;
    // Picks out the headers this test is about, ignoring case; others that the client adds by
    // itself are left out of the comparison.
    for (const std::string& header : requests[0].headers)
    {
        const std::string name = header.substr(0, header.find(':'));
        if (strcasecmp(name.c_str(), "X-Kept") == 0 || strcasecmp(name.c_str(), "Host") == 0 ||
            strcasecmp(name.c_str(), "Content-Length") == 0 ||
            strcasecmp(name.c_str(), "Transfer-Encoding") == 0)
            framing.push_back(header);
    }
    // Sorted so that the comparison does not depend on the order in which the client wrote them.
    std::sort(framing.begin(), framing.end());
    // 35 is the body's real length: 24 bytes for the first line, 9 for the Host line and 2 for the
    // blank line, each with its line ending. The Host value is the server's own address, not the
    // script's.
    EXPECT_EQ(framing, (std::vector<std::string>{"Content-Length: 35",
                                                 "Host: 127.0.0.1:" + std::to_string(_server.getPort()),
                                                 "X-Kept: yes"}));
    EXPECT_EQ(requests[0].body, "GET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n");
    // The log repeats each name exactly as the script spelled it, so the search uses that
    // spelling.
    for (const char* refused : {"Content-Length", "transfer-encoding", "HOST", "Connection"})
        EXPECT_NE(logged.find(std::string("refused the request header \"") + refused), std::string::npos)
            << logged;
}

// One object serves three requests in turn. Status and state follow the latest reply, while the
// response text grows with each success.
TEST_F(LuaXmlHttpRequestTest, AnObjectCanBeOpenedAndSentAgainAndEverySuccessAppends)
{
    _server.setReply("/first", {200, {"Content-Type: text/plain"}, "one"});
    _server.setReply("/created", {201, {}, "two"});
    _server.setReply("/empty", {204, {}, ""});
    // The retain keeps the object alive past the pool that is cleared after its first event; the
    // release() at the end balances it.
    runLua(L, ("xhr = makeRequest('GET', '" + url("/first") +
               "')\n"
               "xhr:retain()\n"
               "function onEvent(x) seen = {x.status, x.readyState, x.responseText, x.statusText} end\n"
               "xhr:send()")
                  .c_str());
    ASSERT_TRUE(runUntilEvents(1));
    // Header text reaches the script as it came off the wire: the status keeps its carriage
    // return, and the value below also keeps the space after the colon.
    EXPECT_EQ(evalString(L, "return table.concat(seen, '|')"), "200|4|one|200 OK\r");
    EXPECT_EQ(evalString(L, "return xhr:getResponseHeader('Content-Type')"), " text/plain\r");
    runLua(L, ("xhr:open('POST', '" + url("/created") + "') xhr:send('body')").c_str());
    ASSERT_TRUE(runUntilEvents(2));
    EXPECT_EQ(evalString(L, "return events[2]"), "dataReady");
    // "one" from the first reply is still there, with "two" added behind it.
    EXPECT_EQ(evalString(L, "return table.concat(seen, '|')"), "201|4|onetwo|201 Status\r");
    runLua(L, ("xhr:open('GET', '" + url("/empty") + "') xhr:send()").c_str());
    ASSERT_TRUE(runUntilEvents(3));
    // A reply without a body is a success too: the handler runs and the state reaches 4.
    EXPECT_EQ(evalString(L, "return seen[1] .. '|' .. seen[2]"), "204|4");
    const auto requests = _server.getRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "body");
    runLua(L, "xhr:release()");
}

// A failure changes nothing the script can read; a request that was never opened fails too.
TEST_F(LuaXmlHttpRequestTest, FailuresGiveErrorAndChangeNothing)
{
    _server.setReply("/ok", {200, {"X-Kept: 1"}, "kept"});
    runLua(L, ("xhr = makeRequest('GET', '" + url("/ok") + "') xhr:retain() xhr:send()").c_str());
    ASSERT_TRUE(runUntilEvents(1));
    // No reply was set for this path, so the request ends in an error.
    runLua(L, ("xhr:open('GET', '" + url("/missing") + "') xhr:send()").c_str());
    ASSERT_TRUE(runUntilEvents(2));
    EXPECT_EQ(evalString(L, "return events[2]"), "error");
    // The status and text are still those of the first reply. The state reads 1 because open() set
    // it, and the failure did not move it on.
    EXPECT_EQ(evalString(L, "return xhr.status .. '|' .. xhr.readyState .. '|' .. xhr.responseText"),
              "200|1|kept");
    // These are the headers of the first reply. The double spaces arise because each value keeps
    // its own leading space after the separator; the length 4 is that of "kept".
    EXPECT_EQ(evalString(L, "return xhr:getAllResponseHeaders()"),
              "Connection:  close\r\nContent-Length:  4\r\nX-Kept:  1\r\n");
    runLua(L, "xhr:release()");

    // Built without makeRequest(), since that helper would call open().
    runLua(L, "unopened = cc.XMLHttpRequest:new()\n"
              "unopened:registerScriptHandler(function(name) events[#events + 1] = name end)\n"
              "unopened:send()");
    ASSERT_TRUE(runUntilEvents(3));
    EXPECT_EQ(evalString(L, "return events[3]"), "error");
}

// Only "post" and "POST" carry a body: every other method is sent as a bodiless GET.
TEST_F(LuaXmlHttpRequestTest, MethodsOtherThanPostAreSentAsGet)
{
    _server.setReply("/m", {200, {}, "ok"});
    int expected = 0;
    // "Post" is in the list because only the two exact spellings count; any other mix of case is
    // treated as a GET.
    for (const char* method : {"DELETE", "PUT", "Post", "post"})
    {
        // Each request is answered before the next is made, so the server's list follows the order
        // of the methods and can be checked by index.
        runLua(L, ("makeRequest('" + std::string(method) + "', '" + url("/m") + "'):send('x')").c_str());
        ASSERT_TRUE(runUntilEvents(++expected)) << method;
    }
    const auto requests = _server.getRequests();
    ASSERT_EQ(requests.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(requests[i].method, "GET") << i;
        EXPECT_EQ(requests[i].body, "") << i;
    }
    EXPECT_EQ(requests[3].method, "POST");
    EXPECT_EQ(requests[3].body, "x");
}

// Repeated values for one name are joined by a comma. A value with a line break or zero byte, or a
// name with a space, is dropped whole, and the request still goes out with what was accepted.
TEST_F(LuaXmlHttpRequestTest, RequestHeadersJoinAndRefuseLineBreaks)
{
    _server.setReply("/h", {200, {}, "ok"});
    runLua(L, ("local xhr = makeRequest('GET', '" + url("/h") +
               "')\n"
               "xhr:setRequestHeader('Accept', 'a')\n"
               "xhr:setRequestHeader('Accept', 'b')\n"
               "xhr:setRequestHeader('Accept', 'c\\r\\nX-Injected: 1')\n"
               "xhr:setRequestHeader('Bad Name', 'v')\n"
               "xhr:setRequestHeader('X-Nul', 'a\\0b')\n"
               "xhr:send()")
                  .c_str());
    ASSERT_TRUE(runUntilEvents(1));
    EXPECT_EQ(evalString(L, "return events[1]"), "dataReady");
    ASSERT_EQ(_server.getRequests().size(), 1u);
    std::vector<std::string> sent;
    const auto requests = _server.getRequests();
    // The prefixes would also catch the refused headers had they been sent, so the single expected
    // entry proves their absence.
    for (const std::string& header : requests[0].headers)
    {
        if (header.rfind("Accept", 0) == 0 || header.rfind("X-", 0) == 0 || header.rfind("Bad", 0) == 0)
            sent.push_back(header);
    }
    EXPECT_EQ(sent, std::vector<std::string>{"Accept: a,b"});
}

// Without a retain from the script, the object lasts until its handler has run and the pool is
// cleared. The global still holds the Lua value, but from then on reads and calls through it give
// nil.
TEST_F(LuaXmlHttpRequestTest, TheObjectIsReleasedAfterItsHandler)
{
    _server.setReply("/a", {200, {}, "a"});
    runLua(L, ("xhr = makeRequest('GET', '" + url("/a") + "') xhr:send()").c_str());
    ASSERT_TRUE(runUntilEvents(1));
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(evalString(L, "return xhr.readyState"), "nil");
    EXPECT_EQ(evalString(L, "return xhr:getAllResponseHeaders()"), "nil");
}

// The engine ending with a request in flight: the client returns within two seconds, the XHR is
// released without its handler, and a later send fails at once.
TEST_F(LuaXmlHttpRequestTest, ShutdownReleasesARequestInFlightAndRefusesLaterSends)
{
    LoopbackHttpServer::Reply silent;
    // The server takes the request but sends no answer, which keeps it in flight for as long as
    // the test needs.
    silent.silent = true;
    _server.setReply("/hang", silent);
    runLua(L, ("xhr = makeRequest('GET', '" + url("/hang") + "') xhr:send()").c_str());
    // The pool's reference goes here, yet the state can still be read below: the request in flight
    // keeps the object alive.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Destroying the client before the request had arrived would test a queued request, not one in
    // flight.
    ASSERT_TRUE(_server.waitForRequests(1, std::chrono::seconds(5)));
    EXPECT_EQ(evalString(L, "return xhr.readyState"), "1");
    const auto start = std::chrono::steady_clock::now();
    network::HttpClient::destroyInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Shutdown let go of the object at once, without waiting for a frame.
    EXPECT_EQ(evalString(L, "return xhr.readyState"), "nil");
    runFrames(3);
    EXPECT_EQ(evalString(L, "return #events"), "0");

    runLua(L, ("later = makeRequest('GET', '" + url("/hang") + "') later:send()").c_str());
    // No frame runs between send() and this check, so the error has to be delivered inside send().
    EXPECT_EQ(evalString(L, "return events[1]"), "error");
    EXPECT_EQ(_server.getRequests().size(), 1u);
}

// Covers odd values given to properties: a negative timeout becomes 0, 7.9 becomes 7, and nil for
// a flag reads back as false.
TEST_F(LuaXmlHttpRequestTest, PropertiesAndHandlerEdges)
{
    _server.setReply("/data.json", {200, {}, "{}"});
    // Registering 42 in place of a function leaves the object without the handler makeRequest()
    // gave it, so the request completes with no event.
    runLua(L, ("xhr = makeRequest('GET', '" + url("/data.json") +
               "') xhr:retain()\n"
               "xhr.timeout = -3.5 t1 = xhr.timeout xhr.timeout = 7.9 t2 = xhr.timeout\n"
               "xhr.withCredentials = nil\n"
               "xhr:registerScriptHandler(42)\n"
               "xhr:send()")
                  .c_str());
    EXPECT_EQ(evalString(L, "return xhr.responseType"), "4");
    EXPECT_EQ(evalString(L, "return t1 .. ',' .. t2"), "0,7");
    EXPECT_EQ(evalString(L, "return xhr.withCredentials"), "false");
    // A new object that was never opened is in state 0.
    EXPECT_EQ(evalString(L, "return cc.XMLHttpRequest:new().readyState"), "0");
    // With no event to count, completion is read from the object's own state, which the retain
    // above keeps readable.
    ASSERT_TRUE(runFramesUntil([&] { return evalString(L, "return xhr.readyState") == "4"; }));
    EXPECT_EQ(evalString(L, "return #events"), "0");
    EXPECT_EQ(evalString(L, "return xhr.response"), "{}");
    runLua(L, "xhr:release()");
}

} // namespace
} // namespace tesmo::test
