#pragma once

#include <condition_variable>
#include <mutex>
#include <utility>

namespace tesmo
{

// Where one result made on another thread during the program's start waits for the thread that
// takes it: promised first, then fulfilled on any thread, then taken (waiting for the fulfilment)
// once. The lock orders the maker's writes before the taker's reads. The result is a Ref, handed
// over with its reference.
template<class Result>
class AheadSlot
{
public:
    // Held by whoever promised: when it goes, it releases a result nobody took.
    class Promise
    {
    public:
        explicit Promise(AheadSlot& slot) : _slot(&slot) {}
        Promise(Promise&& other) noexcept : _slot(std::exchange(other._slot, nullptr)) {}
        Promise& operator=(Promise&&) = delete;
        ~Promise()
        {
            if (_slot == nullptr)
                return;
            if (Result* untaken = _slot->take())
                untaken->release();
        }

    private:
        AheadSlot* _slot;
    };

    Promise promise()
    {
        const std::lock_guard<std::mutex> held(_lock);
        _started = true;
        _done = false;
        return Promise(*this);
    }

    void fulfil(Result* result)
    {
        {
            const std::lock_guard<std::mutex> held(_lock);
            _result = result;
            _done = true;
        }
        _finished.notify_all();
    }

    // The result, once made; null when nothing was promised or it was taken already.
    Result* take()
    {
        std::unique_lock<std::mutex> held(_lock);
        if (!_started)
            return nullptr;
        _finished.wait(held, [this] { return _done; });
        _started = false;
        return std::exchange(_result, nullptr);
    }

private:
    std::mutex _lock;
    std::condition_variable _finished;
    bool _started = false;
    bool _done = false;
    Result* _result = nullptr;
};

} // namespace tesmo
