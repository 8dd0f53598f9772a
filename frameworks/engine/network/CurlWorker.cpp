/*
 * Jobs wait in a queue that the main thread fills and one worker thread, started by the first job,
 * empties in order. Each job is stamped with the generation current when it was queued. Its answer
 * returns as a task that compares the stamp on the main thread, so cancelling has only to move the
 * generation on.
 */
#include "network/CurlWorker.h"

#include "platform/linux/MainThreadQueue.h"

namespace tesmo::network
{

CurlWorker::CurlWorker()
{
    // Made first, so the queue outlives a worker that lives as long as the process.
    MainThreadQueue::getInstance();
    _delivery = [](std::function<void()> task) { MainThreadQueue::getInstance().post(std::move(task)); };
}

CurlWorker::CurlWorker(Delivery delivery) : _delivery(std::move(delivery)) {}

CurlWorker::~CurlWorker()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    cancelAll();
    _wake.notify_all();
    // Without a single job the thread was never started, and there is nothing to join.
    if (_thread.joinable())
        _thread.join();
}

void CurlWorker::submit(std::unique_ptr<CurlSession> session, Completion completion)
{
    if (session == nullptr)
        return;
    auto abort = std::make_shared<std::atomic<bool>>(false);
    session->setCancelFlag(abort.get());
    enqueue(Job{std::move(session), std::move(completion), {}, std::move(abort), 0});
}

void CurlWorker::submitUnsent(CurlResponse failed, Completion completion)
{
    failed.completed = false;
    enqueue(Job{nullptr, std::move(completion), std::move(failed), std::make_shared<std::atomic<bool>>(false),
                0});
}

void CurlWorker::enqueue(Job job)
{
    // No lock here: the count and the generation belong to the main thread, and the worker only
    // passes on the stamp.
    ++_answers->pending;
    job.generation = _answers->generation;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _waiting.push_back(std::move(job));
        if (!_thread.joinable())
            _thread = std::thread(&CurlWorker::run, this);
    }
    _wake.notify_one();
}

void CurlWorker::cancelAll()
{
    // Outlives the lock below, so the dropped sessions and completions are destroyed after the
    // mutex is free.
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        dropped.swap(_waiting);
        if (_running != nullptr)
            *_running = true;
    }
    // Answers already on their way to the main thread are of the old generation too.
    ++_answers->generation;
    _answers->pending = 0;
}

void CurlWorker::run()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _quit || !_waiting.empty(); });
            if (_quit)
                return;
            job = std::move(_waiting.front());
            _waiting.pop_front();
            _running = job.abort;
        }
        perform(std::move(job));
        std::lock_guard<std::mutex> lock(_mutex);
        _running = nullptr;
    }
}

void CurlWorker::perform(Job job)
{
    CurlResponse response = job.session != nullptr ? job.session->perform() : std::move(job.unsent);
    // The session ends here on the worker thread; the task below must be copyable for
    // std::function, which a unique_ptr would prevent.
    job.session.reset();
    // The task shares the answers and never touches the worker, so it may run after the worker is
    // gone. A job stamped 0 finds generation 1 after one cancelAll and returns, leaving the count
    // that cancelAll reset.
    _delivery(
        [answers = _answers, generation = job.generation, completion = std::move(job.completion),
         response = std::move(response)]
        {
            if (generation != answers->generation)
                return;
            --answers->pending;
            if (completion)
                completion(response);
        });
}

} // namespace tesmo::network
