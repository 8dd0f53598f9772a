#pragma once

#include "core/Ref.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tesmo
{
class Scheduler;
}

namespace tesmo::network
{

class WebSocket;

// One notice between the main thread and a socket's service thread.
struct WsMessage
{
    enum Kind : int
    {
        SendText = 0,
        SendBinary = 1,
        Opened = 2,
        Received = 3,
        Failed = 4,
        Closed = 5,
    };

    int kind = SendText;
    std::string bytes;
    bool binary = false;
    size_t issued = 0; // bytes already written, when sending
};

// A socket's service thread and the two locked lists between it and the main thread. It keeps
// the scheduler it delivers on, so a socket that outlives the engine reaches no freed one.
class WsThreadHelper : public Ref
{
public:
    // The name every service thread carries.
    static constexpr const char* kServiceThreadName = "tesmo-websocket";
    // What a frame delivers at most: notices are delivered until this many bytes went out (at
    // least one notice a frame), each counting its bytes and the overhead below.
    static constexpr size_t kFrameBudgetBytes = 1024 * 1024;
    // What a waiting notice costs beyond its bytes (its record and its place in the list).
    static constexpr size_t kNoticeOverheadBytes = 128;

    // Schedules update on the Director's scheduler, every frame. The received messages waiting
    // for the main thread may hold at most `maxWaitingBytes`, overheads counted.
    WsThreadHelper(WebSocket* socket, size_t maxWaitingBytes);
    ~WsThreadHelper() override;

    void createThread(std::function<void()> body);
    void joinThread();
    // Joins the thread if it ends by the deadline; false, with the thread left running, if not.
    bool joinThreadBy(std::chrono::steady_clock::time_point deadline);
    bool threadRunning() const { return _thread.joinable(); }
    bool isServiceThread() const { return std::this_thread::get_id() == _thread.get_id(); }

    void sendMessageToUIThread(WsMessage message);
    // A received message for the main thread; false, with nothing queued, when it would take
    // the waiting messages past their bound. A first waiting message always fits.
    bool queueReceivedMessage(WsMessage message);
    void sendMessageToSubThread(WsMessage message);

    // The service thread's list; lock subThreadMutex() around any use.
    std::deque<WsMessage>& subThreadMessages() { return _subThreadMessages; }
    std::mutex& subThreadMutex() { return _subThreadMutex; }

    // Delivers the waiting notices to the socket, in order, up to the frame's budget.
    void update(float dt);
    void stopDelivery();

    // The socket is going: nothing more is delivered to it.
    void forgetSocket() { _socket = nullptr; }
    bool isDelivering() const { return _delivering; }
    // The socket asked to be destroyed while a notice was being delivered to it.
    void destroySocketAfterDelivery() { _destroyAfterDelivery = true; }

private:
    static size_t costOf(const WsMessage& message) { return message.bytes.size() + kNoticeOverheadBytes; }
    // False when nothing waits.
    bool takeNextNotice(WsMessage& message);
    // Hands one notice to the socket; false when delivery must end for this frame (the socket
    // closed, went or asked to go).
    bool deliver(WsMessage& message);

    WebSocket* _socket;
    Scheduler* _scheduler;
    bool _scheduled = false;
    bool _delivering = false;
    bool _destroyAfterDelivery = false;
    std::thread _thread;
    // Set as the thread's body returns, so that a wait for it can be bounded.
    std::mutex _endedMutex;
    std::condition_variable _endedSignal;
    bool _threadEnded = false;
    std::mutex _uiThreadMutex;
    std::deque<WsMessage> _uiThreadMessages;
    size_t _uiThreadBytes = 0; // the waiting notices' cost, under _uiThreadMutex
    size_t _maxWaitingBytes;
    std::mutex _subThreadMutex;
    std::deque<WsMessage> _subThreadMessages;
};

} // namespace tesmo::network
