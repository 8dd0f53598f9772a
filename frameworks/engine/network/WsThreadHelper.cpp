/*
 * Carries messages between a WebSocket's service thread and the thread that runs the scheduler,
 * through two queues with a mutex each. Notices for the socket wait until update takes them one by
 * one and hands them over. Messages for the service thread are only stored here, for its body to
 * fetch. _socket and the delivery flags have no lock, so they must be touched only on the thread
 * that runs update.
 */
#include "network/WsThreadHelper.h"

#include "core/Director.h"
#include "core/Scheduler.h"
#include "network/WebSocket.h"

#include <pthread.h>

namespace tesmo::network
{

WsThreadHelper::WsThreadHelper(WebSocket* socket, size_t maxWaitingBytes)
    : _socket(socket), _scheduler(Director::getInstance()->getScheduler()), _maxWaitingBytes(maxWaitingBytes)
{
    _scheduler->retain();
    // The callback holds a bare this, so it must be unscheduled before the helper goes;
    // stopDelivery does that.
    _scheduler->schedulePerFrame([this](float dt) { update(dt); }, this, 0, false);
    _scheduled = true;
}

WsThreadHelper::~WsThreadHelper()
{
    // Delivery stops first, then the thread is joined, because its body may still use the queues
    // and mutexes that are destroyed next.
    stopDelivery();
    joinThread();
    _scheduler->release();
}

void WsThreadHelper::createThread(std::function<void()> body)
{
    _thread = std::thread(
        [this, body = std::move(body)]
        {
            // Named, so that debuggers and profilers can tell the sockets' threads apart.
            pthread_setname_np(pthread_self(), kServiceThreadName);
            body();
            // Set under the mutex, so joinThreadBy cannot check the flag, miss the signal and then
            // sleep until its deadline.
            std::lock_guard<std::mutex> lock(_endedMutex);
            _threadEnded = true;
            _endedSignal.notify_all();
        });
}

bool WsThreadHelper::joinThreadBy(std::chrono::steady_clock::time_point deadline)
{
    // A thread cannot join itself, so a call from the service thread returns false at once. With
    // no thread to join the answer is true.
    if (!_thread.joinable() || isServiceThread())
        return !_thread.joinable();
    {
        std::unique_lock<std::mutex> lock(_endedMutex);
        if (!_endedSignal.wait_until(lock, deadline, [this] { return _threadEnded; }))
            return false;
    }
    _thread.join();
    return true;
}

void WsThreadHelper::joinThread()
{
    if (_thread.joinable() && !isServiceThread())
        _thread.join();
}

void WsThreadHelper::sendMessageToUIThread(WsMessage message)
{
    std::lock_guard<std::mutex> lock(_uiThreadMutex);
    // No bound applies here, but the cost counts against the one queueReceivedMessage checks.
    _uiThreadBytes += costOf(message);
    _uiThreadMessages.push_back(std::move(message));
}

bool WsThreadHelper::queueReceivedMessage(WsMessage message)
{
    std::lock_guard<std::mutex> lock(_uiThreadMutex);
    const size_t cost = costOf(message);
    // Subtracting from the bound avoids an overflowing sum, and the test before it keeps the
    // difference from wrapping. With a bound of 1000 and 700 waiting, a 172-byte message costs 300
    // and fits; one of 173 bytes does not.
    if (!_uiThreadMessages.empty() && (cost > _maxWaitingBytes || _uiThreadBytes > _maxWaitingBytes - cost))
        return false;
    _uiThreadBytes += cost;
    _uiThreadMessages.push_back(std::move(message));
    return true;
}

void WsThreadHelper::sendMessageToSubThread(WsMessage message)
{
    std::lock_guard<std::mutex> lock(_subThreadMutex);
    _subThreadMessages.push_back(std::move(message));
}

void WsThreadHelper::stopDelivery()
{
    if (_scheduled)
    {
        _scheduler->unscheduleAllForTarget(this);
        _scheduled = false;
    }
}

void WsThreadHelper::update(float)
{
    // A handler that brings update about again must not start a second delivery inside the first.
    if (_socket == nullptr || _delivering)
        return;
    // The delegate may drop the socket, and with it this helper, while it runs.
    retain();
    size_t delivered = 0;
    WsMessage message;
    // The budget is tested before a notice is taken, so the last one may run past it.
    while (delivered < kFrameBudgetBytes && takeNextNotice(message))
    {
        delivered += costOf(message);
        if (!deliver(message))
            break;
    }
    release();
}

bool WsThreadHelper::takeNextNotice(WsMessage& message)
{
    std::lock_guard<std::mutex> lock(_uiThreadMutex);
    if (_uiThreadMessages.empty())
        return false;
    message = std::move(_uiThreadMessages.front());
    _uiThreadMessages.pop_front();
    // Costed from message, since the queue's entry has already given up its bytes.
    _uiThreadBytes -= costOf(message);
    return true;
}

bool WsThreadHelper::deliver(WsMessage& message)
{
    _delivering = true;
    _socket->onUIThreadReceiveMessage(&message);
    _delivering = false;
    // _socket is read afresh after the call, as forgetSocket may have cleared it meanwhile.
    if (_socket != nullptr && _destroyAfterDelivery)
        delete _socket;
    else if (_socket != nullptr && _socket->hasReportedClose())
        _socket->releaseService(); // forgets the socket; this update's own hold keeps the helper
    return _socket != nullptr && _scheduled;
}

} // namespace tesmo::network
