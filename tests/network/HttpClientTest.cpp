/*
 * Exercises the shared HTTP client from request to callback, against loopback servers and a
 * throwaway certificate authority. Requests are handed over with send(), and their answers arrive
 * while the test runs frames, which the fixture's helpers do until a condition holds or a single
 * exchange is over. A test drops its own reference right after sending, so from then on the client
 * keeps the request alive. Tests that change a client setting first destroy and restart the
 * client, then set the value before the first request.
 */
#include "network/HttpClientTestSupport.h"

#include "support/SelfSignedTlsServer.h"
#include "support/TestCertificateAuthority.h"
#include "support/KeptWhenSetAgain.h"
#include "support/TrackedRef.h"

#include <unistd.h>

#include <algorithm>

namespace tesmo::test
{
namespace
{

using network::HttpClient;
using network::HttpRequest;
using network::HttpResponse;
using Type = HttpRequest::Type;

// Counts its own destruction, so tests can tell a request was released.
class CountedRequest : public HttpRequest
{
public:
    // The counter is held by reference, so it must outlive the request, including one the client
    // releases late.
    explicit CountedRequest(int& destroyed) : _destroyed(destroyed) {}
    ~CountedRequest() override { ++_destroyed; }

private:
    int& _destroyed;
};

using HttpClientTest = HttpClientFixture;

TEST_F(HttpClientTest, RequestsAreAnsweredInTheOrderSent)
{
    _server.setReply("/a", {200, {}, "first"});
    _server.setReply("/b", {200, {}, "second"});
    std::vector<SeenResponse> answers;
    // The last path has no reply set, so the server answers it with its own 404 and the body
    // "missing".
    for (const char* path : {"/a", "/b", "/a", "/missing"})
        sendRequest(Type::GET, _server.url(path), answers);
    ASSERT_TRUE(runFramesUntil([&] { return answers.size() == 4; }));
    EXPECT_EQ(answers[0].body, "first");
    EXPECT_EQ(answers[1].body, "second");
    EXPECT_EQ(answers[2].body, "first");
    EXPECT_TRUE(answers[0].succeeded);
    EXPECT_EQ(answers[0].code, 200);
    // The tag travels with the request and comes back on the answer; here it is the URL asked for.
    EXPECT_EQ(answers[0].tag, _server.url("/a"));
    // A failure by status alone: everything as received, and no text of an earlier failure.
    EXPECT_FALSE(answers[3].succeeded);
    EXPECT_EQ(answers[3].code, 404);
    EXPECT_EQ(answers[3].body, "missing");
    // rfind() with position 0 can only match at the start, so this checks that the header text
    // begins with the status line.
    EXPECT_EQ(answers[3].header.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << answers[3].header;
    EXPECT_EQ(answers[3].error, "");
}

// A failure before any status carries -1; one after the status line carries that status. Both
// carry libcurl's reason.
TEST_F(HttpClientTest, FailuresCarryTheStatusReadOrMinusOneAndTheReason)
{
    // Every case fails fast once its fault shows, but the body over the cap is 16 MiB, which a
    // sanitized build on a busy machine may take many seconds to carry over loopback: the time-out
    // and the wait here only bound a hang.
    setReadTimeout(300);
    // Nothing listens on this port, so the connection is refused before any status can be read.
    const int closed = LoopbackHttpServer::closedPort();
    LoopbackHttpServer::Reply cut;
    cut.body = "half of it";
    cut.cutBody = true;
    _server.setReply("/cut", cut);
    LoopbackHttpServer::Reply hugeHeader;
    // 70 * 1024 is 71680 bytes of filler in one header line, enough to pass the client's limit on
    // headers after the 200 status line has been read.
    hugeHeader.headers = {"X-Filler: " + std::string(70 * 1024, 'h')};
    _server.setReply("/huge-header", hugeHeader);
    LoopbackHttpServer::Reply hugeBody;
    // One byte more than 16 MiB, so the transfer fails at the very edge of the cap.
    hugeBody.body = std::string(16 * 1024 * 1024 + 1, 'b');
    _server.setReply("/huge-body", hugeBody);

    // The copy keeps the cut body and changes only the status. It shows that a broken transfer
    // reports the status it read, 404 here, along with an error text, unlike a complete 404, whose
    // error is empty.
    LoopbackHttpServer::Reply cutNotFound = cut;
    cutNotFound.status = 404;
    _server.setReply("/cut-404", cutNotFound);
    const struct
    {
        const char* name;
        std::string url;
        long code;
    } cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(closed) + "/", -1},
        {"cut body", _server.url("/cut"), 200},
        {"cut 404", _server.url("/cut-404"), 404},
        {"headers over the cap", _server.url("/huge-header"), 200},
        {"body over the cap", _server.url("/huge-body"), 200},
    };
    for (const auto& failure : cases)
    {
        const SeenResponse answer = exchange(Type::GET, failure.url);
        EXPECT_FALSE(answer.succeeded) << failure.name;
        EXPECT_EQ(answer.code, failure.code) << failure.name;
        EXPECT_NE(answer.error, "") << failure.name;
    }
}

// Requests to a server asked before go over the kept-alive connection.
TEST_F(HttpClientTest, RequestsReuseAKeptAliveConnection)
{
    LoopbackHttpServer keptAlive;
    keptAlive.setKeepAlive(true);
    keptAlive.setReply("/a", {200, {}, "a"});
    keptAlive.setReply("/b", {200, {}, "b"});
    // Each exchange ends before the next begins, so the connection is idle and free for reuse. The
    // POST in between shows that a change of method does not force a new one.
    EXPECT_EQ(exchange(Type::GET, keptAlive.url("/a")).body, "a");
    EXPECT_EQ(exchange(Type::POST, keptAlive.url("/b"), "body").body, "b");
    EXPECT_EQ(exchange(Type::GET, keptAlive.url("/a")).body, "a");
    EXPECT_EQ(keptAlive.getRequests().size(), 3u);
    EXPECT_EQ(keptAlive.getConnectionCount(), 1u);
}

// A server that closes every connection: the next connection resumes the TLS session instead of
// a whole new handshake (the test server's status page says "Reused").
TEST_F(HttpClientTest, ANewConnectionResumesTheTlsSession)
{
    TestCertificateAuthority authority;
    if (!authority.isReady())
        GTEST_SKIP() << authority.getProblem();
    // The certificate names the loopback address, since verification compares it with the host in
    // the URL.
    const auto issued = authority.issue("IP:127.0.0.1");
    SelfSignedTlsServer server(issued.certificatePath, issued.keyPath);
    if (!server.isRunning())
        GTEST_SKIP() << server.getProblem();
    // The fresh client has no earlier TLS session, so the first exchange has to make a full
    // handshake and only the second can resume.
    HttpClient::destroyInstance();
    HttpClient::restart();
    _settings.set("TESMO_CA_BUNDLE", authority.getCaPath());
    const SeenResponse first = exchange(Type::GET, server.url("/"));
    const SeenResponse second = exchange(Type::GET, server.url("/"));
    ASSERT_TRUE(first.succeeded && second.succeeded) << first.error << second.error;
    // The status page describes its own connection, so the body of each answer tells which kind of
    // handshake was made.
    EXPECT_NE(first.body.find("New, "), std::string::npos) << first.body;
    EXPECT_NE(second.body.find("Reused, "), std::string::npos) << second.body;
}

TEST_F(HttpClientTest, UnsendableRequestsFailInTurnWithoutATransfer)
{
    _server.setReply("/a", {200, {}, "a"});
    std::vector<SeenResponse> answers;
    // A good request goes first and another last, so the three bad ones between them must fail in
    // their turn without holding up the queue.
    sendRequest(Type::GET, _server.url("/a"), answers);
    sendRequest(Type::UNKNOWN, _server.url("/a"), answers);
    sendRequest(Type::GET, "file:///etc/passwd", answers);
    auto* injected = new HttpRequest();
    injected->setRequestType(Type::GET);
    injected->setUrl(_server.url("/a"));
    // The line break inside the value would turn one header into two on the wire, so the request
    // is refused as a whole.
    injected->setHeaders({"X-A: 1\r\nX-Injected: 2"});
    // The response is copied by seen() inside the callback, so the checks further down do not
    // depend on its lifetime.
    injected->setResponseCallback([&answers](HttpClient*, HttpResponse* response)
                                  { answers.push_back(seen(response)); });
    HttpClient::getInstance()->send(injected);
    injected->release();
    sendRequest(Type::GET, _server.url("/a"), answers);

    ASSERT_TRUE(runFramesUntil([&] { return answers.size() == 5; }));
    EXPECT_TRUE(answers[0].succeeded);
    // These are the unknown type, the file URL and the split header, in the order sent.
    for (size_t unsent : {1u, 2u, 3u})
    {
        EXPECT_FALSE(answers[unsent].succeeded) << unsent;
        EXPECT_EQ(answers[unsent].code, -1) << unsent;
        EXPECT_EQ(answers[unsent].body, "") << unsent;
    }
    EXPECT_TRUE(answers[4].succeeded);
    // Five answers but two requests: only the first and the last reached the server.
    EXPECT_EQ(_server.getRequests().size(), 2u);
}

TEST_F(HttpClientTest, MethodsBodiesAndHeadersReachTheServer)
{
    _server.setReply("/m", {200, {}, "ok"});
    // This request has no callback, so the wait below expects three answers although four requests
    // are sent.
    auto* withHeaders = new HttpRequest();
    withHeaders->setRequestType(Type::GET);
    withHeaders->setUrl(_server.url("/m"));
    withHeaders->setHeaders({"X-Second: 2", "X-First: 1"});
    HttpClient::getInstance()->send(withHeaders);
    withHeaders->release();
    std::vector<SeenResponse> answers;
    // The explicit length keeps the zero byte. Built from the literal alone, the string would end
    // after "a" and the test would not cover binary bodies.
    sendRequest(Type::POST, _server.url("/m"), answers, std::string("a\0b", 3));
    sendRequest(Type::PUT, _server.url("/m"), answers, "put body");
    sendRequest(Type::DELETE, _server.url("/m"), answers);
    ASSERT_TRUE(runFramesUntil([&] { return answers.size() == 3; }));
    const auto requests = _server.getRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].method, "GET");
    std::vector<std::string> custom;
    // The request also carries headers libcurl adds itself, such as Host, so only those starting
    // with "X-" are compared.
    for (const std::string& header : requests[0].headers)
    {
        if (header.rfind("X-", 0) == 0)
            custom.push_back(header);
    }
    // The names are out of alphabetical order on purpose, so a client that sorted its headers
    // would fail here.
    EXPECT_EQ(custom, (std::vector<std::string>{"X-Second: 2", "X-First: 1"}));
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, std::string("a\0b", 3));
    EXPECT_EQ(requests[2].method, "PUT");
    EXPECT_EQ(requests[2].body, "put body");
    EXPECT_EQ(requests[3].method, "DELETE");
}

// libcurl's default read callback reads from standard input when a POST has no body set. Standard
// input is replaced by a pipe with known text, so any such read would show up in the body the
// server logs.
TEST_F(HttpClientTest, AnEmptyPostSendsNothingOfStandardInput)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The 12 bytes fit in the pipe's buffer, so the write does not block. Closing the write end
    // afterwards gives a reader an end of file instead of a hang.
    ASSERT_EQ(::write(pipeEnds[1], "stdin secret", 12), 12);
    ::close(pipeEnds[1]);
    // The real standard input is kept aside and put back before the checks, so a failed assertion
    // cannot leave later tests reading from the pipe.
    const int savedInput = ::dup(STDIN_FILENO);
    ::dup2(pipeEnds[0], STDIN_FILENO);
    ::close(pipeEnds[0]);
    _server.setReply("/post", {200, {}, "ok"});
    const SeenResponse answer = exchange(Type::POST, _server.url("/post"));
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);

    EXPECT_TRUE(answer.succeeded);
    ASSERT_EQ(_server.getRequests().size(), 1u);
    EXPECT_EQ(_server.getRequests()[0].body, "");
    const std::vector<std::string> headers = _server.getRequests()[0].headers;
    // The empty body is announced with an explicit length of zero, so the server need not wait for
    // more.
    EXPECT_NE(std::find(headers.begin(), headers.end(), "Content-Length: 0"), headers.end());
}

// GET and DELETE follow redirects keeping their method; POST and PUT stop at the first answer.
TEST_F(HttpClientTest, OnlyGetAndDeleteFollowRedirects)
{
    _server.setReply("/r1", {302, {"Location: /r2"}, "moved"});
    _server.setReply("/r2", {307, {"Location: /end"}, "moved again"});
    _server.setReply("/end", {200, {"X-End: yes"}, "arrived"});
    const struct
    {
        Type type;
        const char* method;
        bool follows;
    } cases[] = {
        {Type::GET, "GET", true},
        {Type::DELETE, "DELETE", true},
        {Type::POST, "POST", false},
        {Type::PUT, "PUT", false},
    };
    // Counts the requests already in the server's log, which grows across the cases: GET takes it
    // from 0 to 3, DELETE to 6, POST to 7 and PUT to 8.
    size_t seenRequests = 0;
    for (const auto& entry : cases)
    {
        // The same body is passed for each method, though only POST and PUT are about sending one.
        const SeenResponse answer = exchange(entry.type, _server.url("/r1"), "b");
        const auto requests = _server.getRequests();
        if (entry.follows)
        {
            EXPECT_TRUE(answer.succeeded) << entry.method;
            EXPECT_EQ(answer.body, "arrived") << entry.method;
            // Every answer's status line, in turn.
            const size_t first = answer.header.find("HTTP/1.1 302");
            const size_t second = answer.header.find("HTTP/1.1 307");
            const size_t third = answer.header.find("HTTP/1.1 200");
            // A missing line gives npos, the largest value. If the first or second is missing, its
            // "less than" already fails, so only the third needs its own check.
            EXPECT_TRUE(first < second && second < third && third != std::string::npos) << answer.header;
            ASSERT_EQ(requests.size(), seenRequests + 3) << entry.method;
            // Checks just this case's three requests, so a redirect that turned a DELETE into a
            // GET would be caught.
            for (size_t i = seenRequests; i < requests.size(); ++i)
                EXPECT_EQ(requests[i].method, entry.method);
            seenRequests += 3;
        }
        else
        {
            // An unfollowed redirect is an answer outside the success range, so it counts as a
            // failure that carries status 302.
            EXPECT_FALSE(answer.succeeded) << entry.method;
            EXPECT_EQ(answer.code, 302) << entry.method;
            ASSERT_EQ(requests.size(), seenRequests + 1) << entry.method;
            EXPECT_EQ(requests.back().method, entry.method);
            seenRequests += 1;
        }
    }
}

TEST_F(HttpClientTest, ASilentServerFailsAfterTheReadTimeout)
{
    network::HttpClient::destroyInstance();
    network::HttpClient::restart();
    // Half a second, so the four-second limit below leaves room for a slow machine yet still
    // catches a time-out that was not applied.
    _settings.set(HttpClient::kReadTimeoutSetting, "0.5");
    LoopbackHttpServer::Reply silent;
    silent.silent = true;
    _server.setReply("/silent", silent);
    const auto start = std::chrono::steady_clock::now();
    const SeenResponse answer = exchange(Type::GET, _server.url("/silent"));
    EXPECT_FALSE(answer.succeeded);
    // The server took the request but sent no status line, so there is no status to report.
    EXPECT_EQ(answer.code, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST_F(HttpClientTest, TheFunctionObjectWinsAndRequestsWithoutCallbacksAreReleased)
{
    _server.setReply("/a", {200, {}, "a"});
    int selectorCalls = 0;
    struct Target : public TrackedRef
    {
        explicit Target(int& calls) : _calls(calls) {}
        void onResponse(HttpClient*, HttpResponse*) { ++_calls; }
        int& _calls;
    };
    auto* target = new Target(selectorCalls);
    int destroyed = 0;
    int functionCalls = 0;
    auto* both = new CountedRequest(destroyed);
    both->setRequestType(Type::GET);
    both->setUrl(_server.url("/a"));
    // The cast turns the derived class's method into the general selector type that the setter
    // takes.
    both->setResponseCallback(target, static_cast<HttpRequest::Selector>(&Target::onResponse));
    // Set after the selector on the same request, this is the one that runs; the counts at the end
    // show that the selector is not called as well.
    both->setResponseCallback([&](HttpClient*, HttpResponse*) { ++functionCalls; });
    auto* neither = new CountedRequest(destroyed);
    neither->setRequestType(Type::GET);
    neither->setUrl(_server.url("/a"));
    HttpClient::getInstance()->send(both);
    HttpClient::getInstance()->send(neither);
    both->release();
    neither->release();
    // The request holds the target from here on, so the target stays valid until the request goes.
    target->release();
    // Waits for the destructions rather than for answers, because the request without a callback
    // has no other visible end.
    ASSERT_TRUE(runFramesUntil([&] { return destroyed == 2; }));
    EXPECT_EQ(functionCalls, 1);
    EXPECT_EQ(selectorCalls, 0);
}

TEST_F(HttpClientTest, ShutdownWithAHangingRequestEndsQuicklyAndReleasesWhatItHolds)
{
    LoopbackHttpServer::Reply silent;
    silent.silent = true;
    _server.setReply("/hang", silent);
    int destroyed = 0;
    int calls = 0;
    // Only one hanging request has to reach the server before the shutdown; the other may still be
    // queued, and both must be released.
    for (int i = 0; i < 2; ++i)
    {
        auto* request = new CountedRequest(destroyed);
        request->setRequestType(Type::GET);
        request->setUrl(_server.url("/hang"));
        request->setResponseCallback([&](HttpClient*, HttpResponse*) { ++calls; });
        HttpClient::getInstance()->send(request);
        request->release();
    }
    ASSERT_TRUE(_server.waitForRequests(1, std::chrono::seconds(5)));
    const auto start = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();
    // The server would stay silent, so ending this fast means the shutdown interrupts the transfer
    // and does not wait for a time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(HttpClient::getInstance(), nullptr);
    // A few frames after the shutdown give anything left in the scheduler a chance to fire. The
    // callbacks would still have valid counters to write to, so a stray call shows up as a count
    // and not as a crash.
    for (int frame = 0; frame < 5; ++frame)
        Director::getInstance()->getScheduler()->update(0.016f);
    EXPECT_EQ(calls, 0);
}

// Every exit of the client ends in the Director's purge, whose hook ends the HTTP client.
TEST_F(HttpClientTest, PurgingTheDirectorEndsTheClient)
{
    LoopbackHttpServer::Reply silent;
    silent.silent = true;
    _server.setReply("/hang", silent);
    int destroyed = 0;
    auto* request = new CountedRequest(destroyed);
    request->setRequestType(Type::GET);
    request->setUrl(_server.url("/hang"));
    HttpClient::getInstance()->send(request);
    // The client's reference is now what keeps the request alive, so the count of 1 at the end
    // proves that the purge gave it up.
    request->release();
    ASSERT_TRUE(_server.waitForRequests(1, std::chrono::seconds(5)));
    const auto start = std::chrono::steady_clock::now();
    // end() asks for the purge and the next pass of the main loop carries it out, so both calls
    // are needed.
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(HttpClient::getInstance(), nullptr);
}

// The untrusted and the mismatched certificate fail; the one issued for 127.0.0.1 by the
// authority the client was told to trust works.
TEST_F(HttpClientTest, CertificatesAreVerifiedAgainstTheConfiguredAuthority)
{
    TestCertificateAuthority authority;
    if (!authority.isReady())
        GTEST_SKIP() << authority.getProblem();
    const auto good = authority.issue("IP:127.0.0.1");
    // Signed by the same authority as the good one, so the name is the only thing that can make it
    // fail.
    const auto wrongName = authority.issue("DNS:wrong.example");
    // Without arguments the server presents its own self-signed certificate, which the configured
    // authority did not issue.
    SelfSignedTlsServer untrusted;
    SelfSignedTlsServer trusted(good.certificatePath, good.keyPath);
    SelfSignedTlsServer mismatched(wrongName.certificatePath, wrongName.keyPath);
    if (!untrusted.isRunning() || !trusted.isRunning() || !mismatched.isRunning())
        GTEST_SKIP() << "no TLS test server";
    HttpClient::destroyInstance();
    HttpClient::restart();
    _settings.set("TESMO_CA_BUNDLE", authority.getCaPath());

    EXPECT_TRUE(exchange(Type::GET, trusted.url("/")).succeeded);
    const SeenResponse refused = exchange(Type::GET, untrusted.url("/"));
    EXPECT_FALSE(refused.succeeded);
    // The handshake fails before any HTTP is exchanged, so there is no status and the code is -1.
    EXPECT_EQ(refused.code, -1);
    EXPECT_FALSE(exchange(Type::GET, mismatched.url("/")).succeeded);
}

// A request given again the callback target it alone holds keeps it.
TEST(HttpRequestTarget, ATargetSetAgainStaysHeld)
{
    auto* request = new HttpRequest();
    // The request ends up as the only holder of the target. A setter that released the old target
    // before retaining the new one would destroy the very object it is about to store.
    expectKeptWhenSetAgain(new TrackedRef(), [&](Ref* target) { request->setResponseCallback(target, nullptr); });
    EXPECT_NE(request->getTarget(), nullptr);
    request->release();
}

} // namespace
} // namespace tesmo::test
