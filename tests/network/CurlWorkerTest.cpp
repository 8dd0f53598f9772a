/*
 * Checks that a worker runs submitted transfers one after another off the main thread and hands
 * their answers back through the main-thread queue. No answer arrives by itself: a test submits
 * sessions with callbacks and then drains the queue until the expected answers are in. Cancelling,
 * or destroying the worker, must drop the callbacks still outstanding. The callbacks write to
 * locals of the test, so those have to live as long as an answer can still run.
 */
#include "network/CurlWorker.h"

#include "platform/linux/MainThreadQueue.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

using tesmo::MainThreadQueue;
using tesmo::network::CurlResponse;
using tesmo::network::CurlSession;
using tesmo::network::CurlWorker;
using tesmo::test::LoopbackHttpServer;

// Drains the main-thread queue until the condition holds or ten seconds pass.
template<class Condition>
bool drainUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        // The condition is tested again after each drain and before the clock, so an answer
        // delivered in the last round still counts as success.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MainThreadQueue::getInstance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::unique_ptr<CurlSession> post(const LoopbackHttpServer& server, const std::string& path,
                                  const std::string& body)
{
    auto session = CurlSession::create(server.url(path));
    session->usePost(body);
    return session;
}

TEST(CurlWorker, TransfersRunInOrderAndAnswerOnTheMainThread)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isRunning());
    server.setReply("/a", {200, {}, "first"});
    server.setReply("/b", {200, {}, "second"});
    CurlWorker worker;
    std::vector<std::string> answers;
    const std::thread::id mainThread = std::this_thread::get_id();
    for (const char* path : {"/a", "/b", "/a"})
    {
        // The path doubles as the request body, so the server's log shows which submission each
        // request came from.
        worker.submit(post(server, path, path),
                      [&](const CurlResponse& response)
                      {
                          EXPECT_EQ(std::this_thread::get_id(), mainThread);
                          answers.push_back(response.body);
                      });
    }
    // Still three, even if the first transfer is already over: nothing has drained the queue, and
    // an entry counts until its answer is delivered.
    EXPECT_EQ(worker.getPendingCount(), 3u);
    ASSERT_TRUE(drainUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"first", "second", "first"}));
    EXPECT_EQ(worker.getPendingCount(), 0u);
    const auto requests = server.getRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].method + " " + requests[1].body, "POST /b");
}

TEST(CurlWorker, CancelledTransfersNeverAnswer)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isRunning());
    LoopbackHttpServer::Reply silent;
    silent.silent = true;
    server.setReply("/silent", silent);
    server.setReply("/a", {200, {}, "after"});
    // Declared outside the worker's scope, so it is still there for the drain after the worker is
    // gone.
    std::vector<std::string> answers;
    {
        CurlWorker worker;
        worker.submit(post(server, "/silent", ""), [&](const CurlResponse&) { answers.push_back("silent"); });
        worker.submit(post(server, "/a", ""), [&](const CurlResponse&) { answers.push_back("queued"); });
        // With the silent request at the server, the cancel meets one transfer in progress and one
        // still queued behind it.
        ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
        worker.cancelAll();
        EXPECT_EQ(worker.getPendingCount(), 0u);
        // The worker stays usable after a cancel. This answer records the body "after", while the
        // cancelled request to the same path would have recorded "queued".
        worker.submit(post(server, "/a", ""),
                      [&](const CurlResponse& response) { answers.push_back(response.body); });
        ASSERT_TRUE(drainUntil([&] { return !answers.empty(); }));
        // One still waiting when the worker goes is dropped with it.
        worker.submit(post(server, "/silent", ""), [&](const CurlResponse&) { answers.push_back("late"); });
    }
    // One more drain gives a leftover answer its chance to run; "late" would then show up in the
    // list.
    MainThreadQueue::getInstance().drain();
    EXPECT_EQ(answers, (std::vector<std::string>{"after"}));
}

} // namespace
