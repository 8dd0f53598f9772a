#pragma once

#include "network/CurlSession.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tesmo::network
{

// Performs sessions one at a time, in order, on a thread of its own, and hands each response to
// the main thread through its delivery function (the MainThreadQueue unless given another).
// Submitting and cancelling are main-thread calls.
class CurlWorker
{
public:
    using Completion = std::function<void(const CurlResponse&)>;
    // Called on the worker thread with a task that must run on the main thread.
    using Delivery = std::function<void(std::function<void()>)>;

    CurlWorker();
    explicit CurlWorker(Delivery delivery);
    // Cancels everything and waits for the thread.
    ~CurlWorker();
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    // The completion runs on the main thread after the transfer, unless cancelAll runs first.
    void submit(std::unique_ptr<CurlSession> session, Completion completion);
    // A request that could not be made: its completion gets the failed response in its turn,
    // after those submitted before it.
    void submitUnsent(CurlResponse failed, Completion completion);
    // Ends the transfer in progress soon and drops the waiting ones; none of their completions
    // will run.
    void cancelAll();
    // Submitted transfers whose completion is still to come.
    size_t getPendingCount() const { return _answers->pending; }

private:
    struct Job
    {
        std::unique_ptr<CurlSession> session;
        Completion completion;
        CurlResponse unsent; // the answer when there is no session
        // Aborts the transfer; set from the main thread, read by the transfer.
        std::shared_ptr<std::atomic<bool>> abort;
        unsigned generation = 0;
    };

    // Main thread only: answers of an older generation than the current one were cancelled.
    struct Answers
    {
        unsigned generation = 0;
        size_t pending = 0;
    };

    void enqueue(Job job);
    void run();
    void perform(Job job);

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _waiting;
    std::shared_ptr<std::atomic<bool>> _running; // the abort flag of the transfer in progress
    bool _quit = false;
    std::thread _thread;
    Delivery _delivery;
    std::shared_ptr<Answers> _answers = std::make_shared<Answers>();
};

} // namespace tesmo::network
