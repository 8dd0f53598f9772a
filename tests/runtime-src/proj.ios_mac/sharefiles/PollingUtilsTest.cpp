/*
 * Drives the push poller against a loopback HTTP server and checks what it sends, which local
 * notifications it shows and which message id it remembers. A test sets a canned reply, starts
 * polling directly or through MyPlatform's pause call, and then passes the main loop by hand, so a
 * later poll falls due only once the manual clock has been advanced. Answers return through the
 * main thread queue, which is why the helpers keep running the loop until no request is pending.
 * The poller, MyPlatform, the notifications and the background tasks are process-wide state, so
 * the fixture resets them around each test.
 */
#include "proj.ios_mac/sharefiles/PollingUtils.h"

#include "platform/FrameLoopFixture.h"
#include "platform/linux/AudioSession.h"
#include "platform/linux/BackgroundTasks.h"
#include "platform/linux/LocalNotifications.h"
#include "platform/linux/MainThreadQueue.h"
#include "platform/linux/RunLoop.h"
#include "proj.ios_mac/sharefiles/MyPlatform.h"
#include "support/LoopbackHttpServer.h"
#include "support/SelfSignedTlsServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace tesmo::test
{
namespace
{

using platform::BackgroundTasks;
using platform::LocalNotifications;
using platform::RunLoop;

constexpr const char* kPath = "/phpService/s_pushServer.php";
// An answer that counts as a message: code is the number 1, nid a number and push_content a text.
// The tests expect id 42 to be remembered and "hi" to be shown.
constexpr const char* kHello = R"({"code":1,"data":{"nid":42,"push_content":"hi"}})";

class PollingUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        forget();
        AudioSession::sharedInstance().reset();
        // The loop is handed a pointer to a member of this fixture, so TearDown has to take it
        // back before the fixture is destroyed.
        RunLoop::main().setClock(&clock);
        ASSERT_TRUE(server.isRunning());
    }

    void TearDown() override
    {
        forget();
        RunLoop::main().setClock(nullptr);
        // Comes after the poller is gone, so that work a finished request left in the queue is
        // dealt with here and not during the next test.
        MainThreadQueue::getInstance().drain();
    }

    static void forget()
    {
        PollingUtils::destroyInstanceForTesting();
        MyPlatform::resetForTesting();
        LocalNotifications::sharedInstance().resetForTesting();
        BackgroundTasks::sharedInstance().resetForTesting();
    }

    void reply(const std::string& body) { server.setReply(kPath, {200, {}, body}); }

    static PollingUtils* poller() { return PollingUtils::shareInstance(); }

    // 1003 comes back as app_id in the request body. 600 is the interval in the units of
    // clock.advance: a poll is not yet due after 599 and is due after one more.
    void initPolling(const std::string& url) { MyPlatform::initPushPolling({1003, 600, url}); }

    // Runs the main loop (real time passes, the test clock does not) until the condition holds.
    static bool runLoopUntil(const std::function<bool()>& condition)
    {
        // The limit is in real time because the test clock stands still while the server answers.
        // The condition is looked at before the deadline, so one that already holds returns true
        // without a pass of the loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            RunLoop::main().runOnce();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // One pass of the loop at the clock's time, then the answer of the request it started, if any.
    static void tick()
    {
        RunLoop::main().runOnce();
        // When the pass started no request, this returns at once. A failed ASSERT leaves tick()
        // only; the calling test goes on with the failure recorded.
        ASSERT_TRUE(runLoopUntil([] { return !poller()->isRequestPending(); }));
    }

    std::string bodyOfRequest(size_t index) const
    {
        const auto requests = server.getRequests();
        // An index past the end gives "none", so a request that was never sent shows up as a
        // readable mismatch and not as a read out of range.
        return index < requests.size() ? requests[index].method + " " + requests[index].body : "none";
    }

    static size_t shown()
    {
        return LocalNotifications::sharedInstance().getScheduledLocalNotifications().size();
    }

    testing::ManualFrameClock clock;
    LoopbackHttpServer server;
};

TEST_F(PollingUtilsTest, TheBackgroundPollsEveryIntervalAndBecomingActiveStops)
{
    initPolling(server.url(kPath));
    EXPECT_EQ(AudioSession::sharedInstance().category(), AudioSession::Category::Playback);
    EXPECT_TRUE(AudioSession::sharedInstance().isActive());
    EXPECT_EQ(LocalNotifications::sharedInstance().getRegisteredTypes(), 7);
    reply(kHello);

    // Pausing takes one background task and starts polling. The first poll is due immediately,
    // without advancing the clock, and carries nid=0 because no message has been seen yet.
    MyPlatform::appOnPause();
    EXPECT_EQ(BackgroundTasks::sharedInstance().getRunningCount(), 1u);
    tick();
    EXPECT_EQ(bodyOfRequest(0), "POST app_id=1003&nid=0&system=ios");
    const auto& notifications = LocalNotifications::sharedInstance().getScheduledLocalNotifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].alertBody, "hi");
    EXPECT_EQ(notifications[0].alertAction, "确定");
    EXPECT_EQ(notifications[0].applicationIconBadgeNumber, 1);
    EXPECT_EQ(LocalNotifications::sharedInstance().getApplicationIconBadgeNumber(), 1);
    EXPECT_EQ(poller()->getLastMessageId(), 42);

    // The server now has no message to give, so the notification count must stay at one. 599 and
    // then 1 make up the interval of 600: the first tick must send nothing, the second must send
    // the request with the remembered id 42.
    reply(R"({"code":0})");
    clock.advance(599);
    tick();
    EXPECT_EQ(server.getRequests().size(), 1u);
    clock.advance(1);
    tick();
    EXPECT_EQ(bodyOfRequest(1), "POST app_id=1003&nid=42&system=ios");
    EXPECT_EQ(shown(), 1u);

    MyPlatform::appOnResume();
    EXPECT_EQ(shown(), 0u);
    EXPECT_EQ(LocalNotifications::sharedInstance().getApplicationIconBadgeNumber(), 0);
    EXPECT_EQ(BackgroundTasks::sharedInstance().getRunningCount(), 0u);
    // Two whole intervals pass after the resume, so a poller that was still running would send a
    // third request in this tick.
    clock.advance(1200);
    tick();
    EXPECT_EQ(server.getRequests().size(), 2u);
}

TEST_F(PollingUtilsTest, TheBackgroundTaskEndsWhenItsTimeRunsOutAndIsNeverHeldTwice)
{
    initPolling(server.url(kPath));
    reply(R"({"code":0})");
    MyPlatform::appOnPause();
    // A second pause without a resume in between must still leave a single task running; the one
    // that expiry ends is number 2.
    MyPlatform::appOnPause();
    BackgroundTasks& tasks = BackgroundTasks::sharedInstance();
    EXPECT_EQ(tasks.getRunningCount(), 1u);
    tasks.expireAll();
    EXPECT_EQ(tasks.getRunningCount(), 0u);
    EXPECT_EQ(tasks.recorder().getCalls().back(), "UIApplication endBackgroundTask: 2");
    tick();
}

TEST_F(PollingUtilsTest, AnswersThatAreNotAMessageShowNothingAndKeepTheLastId)
{
    initPolling(server.url(kPath));
    reply(kHello);
    poller()->startPolling();
    tick();
    ASSERT_EQ(poller()->getLastMessageId(), 42);

    // The filler alone is as long as the limit, so the JSON around it takes the answer over. It is
    // otherwise well formed, which leaves its length as the reason to refuse it.
    const std::string tooLong = std::string(R"({"code":1,"data":{"nid":7,"push_content":")") +
                                std::string(PollingUtils::kMaxAnswerBytes, 'x') + "\"}}";
    // The entries go wrong in different places: a code that is not the number 1, data missing or
    // not an object, an nid that is text or beyond 64 bits (7e20), content missing or not text, an
    // array at the top, JSON cut short, and bytes that are not UTF-8 (0xC3 needs a continuation
    // byte, which 0x28 is not).
    const std::string answers[] = {
        R"({"code":0,"data":{"nid":7,"push_content":"no"}})",
        R"({"code":"1","data":{"nid":7,"push_content":"no"}})",
        R"({"code":1})",
        R"({"code":1,"data":[7,"no"]})",
        R"({"code":1,"data":{"nid":"7","push_content":"no"}})",
        R"({"code":1,"data":{"nid":7e20,"push_content":"no"}})",
        R"({"code":1,"data":{"nid":7,"push_content":7}})",
        R"({"code":1,"data":{"nid":7}})",
        R"([{"code":1}])",
        R"({"code":1,"data":{"nid":7,"push_content":"no")",
        "{\"code\":1,\"data\":{\"nid\":7,\"push_content\":\"\xC3\x28\"}}",
        "",
        tooLong,
    };
    for (const std::string& answer : answers)
    {
        reply(answer);
        // A full interval makes the tick really poll. Without it the checks below would pass on
        // the old state with no answer read.
        clock.advance(600);
        tick();
        EXPECT_EQ(shown(), 1u) << answer.substr(0, 80);
        EXPECT_EQ(poller()->getLastMessageId(), 42) << answer.substr(0, 80);
    }
    EXPECT_EQ(bodyOfRequest(server.getRequests().size() - 1), "POST app_id=1003&nid=42&system=ios");
}

TEST_F(PollingUtilsTest, TheReceiveLineIsCutAndPrintable)
{
    initPolling(server.url(kPath));
    reply("\x1b[31m\r\n" + std::string(400, 'y'));
    poller()->startPolling();
    ::testing::internal::CaptureStdout();
    tick();
    const std::string output = ::testing::internal::GetCapturedStdout();
    const std::string prefix = "tesmo: receive:";
    const size_t start = output.find(prefix);
    ASSERT_NE(start, std::string::npos) << output;
    const std::string line = output.substr(start, output.find('\n', start) - start);
    EXPECT_EQ(line, prefix + "?[31m??" + std::string(PollingUtils::kMaxLoggedAnswerBytes - 10, 'y') + "...");
    EXPECT_EQ(shown(), 0u);
}

TEST_F(PollingUtilsTest, AnAnswerArrivingAfterStopShowsNothing)
{
    initPolling(server.url(kPath));
    reply(kHello);
    poller()->startPolling();
    // A single pass, not tick(): tick() would wait for the answer and deliver it before polling is
    // stopped.
    RunLoop::main().runOnce();
    // The answer is waiting for the main thread when polling stops.
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sleeps without running the loop, since a pass would deliver the queued answer too early. The
    // pass after stopPolling() is the one that has to drop it.
    while (MainThreadQueue::getInstance().pendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    poller()->stopPolling();
    RunLoop::main().runOnce();
    EXPECT_EQ(shown(), 0u);
    EXPECT_EQ(poller()->getLastMessageId(), 0);
    EXPECT_FALSE(poller()->isRequestPending());
}

TEST_F(PollingUtilsTest, OneRequestRunsAtATime)
{
    initPolling(server.url(kPath));
    LoopbackHttpServer::Reply silent;
    // The request stays unanswered and therefore pending when the next interval comes round.
    silent.silent = true;
    server.setReply(kPath, silent);
    poller()->startPolling();
    RunLoop::main().runOnce();
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
    clock.advance(600);
    RunLoop::main().runOnce();
    EXPECT_FALSE(server.waitForRequests(2, std::chrono::milliseconds(200)));
    EXPECT_TRUE(poller()->isRequestPending());
    poller()->stopPolling();
}

TEST_F(PollingUtilsTest, NothingIsSentWithoutAnUsableServer)
{
    struct Case
    {
        std::string url;
        const char* log;
    };
    const Case cases[] = {
        {"", "PollingUtils not inited."},
        {"ftp://127.0.0.1/phpService/s_pushServer.php", "PollingUtils not inited."},
        {server.url(kPath), "PollingUtils not inited."}, // started before it is set up
    };
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        // A new poller for each case, so that none inherits the setup of the one before.
        PollingUtils::destroyInstanceForTesting();
        // The third case skips the setup although its address is usable; there the address serves
        // only to label a failure.
        if (index < 2)
            initPolling(cases[index].url);
        ::testing::internal::CaptureStdout();
        poller()->startPolling();
        RunLoop::main().runOnce();
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find(cases[index].log), std::string::npos) << cases[index].url;
        EXPECT_FALSE(poller()->isRequestPending());
    }
    EXPECT_FALSE(server.waitForRequests(1, std::chrono::milliseconds(100)));
}

TEST_F(PollingUtilsTest, AnHttpsServerWithAnUntrustedCertificateIsRefused)
{
    SelfSignedTlsServer tls;
    if (!tls.isRunning())
        GTEST_SKIP() << tls.getProblem();
    initPolling(tls.url(kPath));
    poller()->startPolling();
    ::testing::internal::CaptureStdout();
    tick();
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The failed request is logged with this text. A "receive:" line would mean that an answer had
    // been accepted despite the certificate.
    EXPECT_NE(output.find("tesmo: aaaaa\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("receive:"), std::string::npos);
    EXPECT_EQ(shown(), 0u);
}

} // namespace
} // namespace tesmo::test
