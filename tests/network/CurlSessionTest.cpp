/*
 * Runs single libcurl transfers against loopback HTTP and TLS servers and checks what each one
 * reports back. A test sets a canned reply on the server, creates a session for its URL, sets a
 * body or a cancel flag if it needs one, and then calls the blocking perform(). The plain HTTP
 * cases share a fixture that gives each test its own server, so request logs start out empty. The
 * TLS case has its own server, because it needs a certificate that the default authorities do not
 * vouch for.
 */
#include "network/CurlSession.h"

#include "support/LoopbackHttpServer.h"
#include "support/SelfSignedTlsServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace tesmo::test
{
namespace
{

using network::CurlOptions;
using network::CurlResponse;
using network::CurlSession;

class CurlSessionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(_server.isRunning()); }

    // A refused URL is recorded as a failure and yields an empty response, so the caller's own
    // checks go on instead of dereferencing null. ASSERT_NE cannot be used here, since it returns
    // without a value.
    CurlResponse fetch(const std::string& path, const CurlOptions& options = {})
    {
        std::unique_ptr<CurlSession> session = CurlSession::create(_server.url(path), options);
        EXPECT_NE(session, nullptr);
        return session != nullptr ? session->perform() : CurlResponse{};
    }

    LoopbackHttpServer _server;
};

TEST_F(CurlSessionTest, OnlyHttpAndHttpsUrlsMakeASession)
{
    ::testing::internal::CaptureStdout();
    // What the refusals print is captured and dropped, which keeps it out of the test log.
    for (const char* url :
         {"ftp://127.0.0.1/", "file:///etc/passwd", "gopher://x/", "HTTP//x", "", "http://"})
        EXPECT_EQ(CurlSession::create(url), nullptr) << url;
    ::testing::internal::GetCapturedStdout();
    // The scheme is matched whatever its case. The session is only created and not performed, so
    // no lookup of the host is needed.
    EXPECT_NE(CurlSession::create("HTTPS://example.invalid/"), nullptr);
}

TEST_F(CurlSessionTest, GetsTheBodyStatusAndHeaders)
{
    LoopbackHttpServer::Reply reply;
    reply.body = "hello";
    reply.headers = {"X-Probe: 1"};
    _server.setReply("/hello", reply);
    const CurlResponse response = fetch("/hello");
    EXPECT_TRUE(response.completed) << response.error;
    EXPECT_EQ(response.httpStatus, 200);
    EXPECT_EQ(response.body, "hello");
    EXPECT_EQ(response.contentLength, 5);
    EXPECT_NE(std::find(response.headers.begin(), response.headers.end(), "X-Probe: 1"),
              response.headers.end());

    const CurlResponse missing = fetch("/nothing-here");
    // A transfer counts as completed once the whole answer is in, even when the status is an
    // error.
    EXPECT_TRUE(missing.completed);
    EXPECT_EQ(missing.httpStatus, 404);
}

TEST_F(CurlSessionTest, PostsItsBody)
{
    _server.setReply("/post", {});
    std::unique_ptr<CurlSession> session = CurlSession::create(_server.url("/post"));
    ASSERT_NE(session, nullptr);
    session->usePost("app_id=1003&nid=0&system=ios");
    EXPECT_TRUE(session->perform().completed);
    ASSERT_EQ(_server.getRequests().size(), 1u);
    EXPECT_EQ(_server.getRequests()[0].method, "POST");
    EXPECT_EQ(_server.getRequests()[0].body, "app_id=1003&nid=0&system=ios");
}

TEST_F(CurlSessionTest, ABodyOverTheCapFailsTheTransfer)
{
    LoopbackHttpServer::Reply reply;
    reply.body = std::string(100 * 1024, 'b');
    _server.setReply("/big", reply);
    CurlOptions options;
    // The reply is 102400 bytes against a cap of 65536, so the cap is hit partway through the
    // body.
    options.maxBodyBytes = 64 * 1024;
    const CurlResponse response = fetch("/big", options);
    EXPECT_FALSE(response.completed);
    EXPECT_TRUE(response.bodyTooLarge);
    EXPECT_LE(response.body.size(), options.maxBodyBytes);
}

TEST_F(CurlSessionTest, ACancelFlagEndsAWaitingTransfer)
{
    LoopbackHttpServer::Reply silent;
    silent.silent = true;
    _server.setReply("/slow", silent);
    std::unique_ptr<CurlSession> session = CurlSession::create(_server.url("/slow"));
    ASSERT_NE(session, nullptr);
    // Both the session and the thread use this flag by address, so it has to outlive perform() and
    // the join.
    std::atomic<bool> cancel{false};
    session->setCancelFlag(&cancel);
    std::thread canceller(
        [&]
        {
            // Waiting for the request to arrive means the flag goes up during the transfer and not
            // before it. If the wait runs out after ten seconds the flag is still set, which is
            // why the limit below is twenty.
            _server.waitForRequests(1, std::chrono::seconds(10));
            cancel = true;
        });
    const auto start = std::chrono::steady_clock::now();
    const CurlResponse response = session->perform();
    canceller.join();
    EXPECT_FALSE(response.completed);
    EXPECT_EQ(response.code, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The certificate check is what refuses the server: trusting its certificate lets the same
// request through.
TEST(CurlSessionTls, VerifiesCertificatesAgainstTheTrustedAuthorities)
{
    SelfSignedTlsServer server;
    if (!server.isRunning())
        GTEST_SKIP() << "no TLS test server: " << server.getProblem();
    std::unique_ptr<CurlSession> untrusted = CurlSession::create(server.url("/"));
    ASSERT_NE(untrusted, nullptr);
    const CurlResponse refused = untrusted->perform();
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.code, CURLE_PEER_FAILED_VERIFICATION) << refused.error;

    CurlOptions trusting;
    // With the server's own certificate as the authority, the same URL now verifies; nothing else
    // differs from the first session.
    trusting.caBundlePath = server.getCertificatePath();
    std::unique_ptr<CurlSession> trusted = CurlSession::create(server.url("/"), trusting);
    ASSERT_NE(trusted, nullptr);
    const CurlResponse answered = trusted->perform();
    EXPECT_TRUE(answered.completed) << answered.error;
    EXPECT_EQ(answered.httpStatus, 200);
}

} // namespace
} // namespace tesmo::test
