#pragma once

#include "core/Ref.h"

#include <atomic>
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

    // Schedules update on the Director's scheduler, every frame.
    explicit WsThreadHelper(WebSocket* socket);
    ~WsThreadHelper() override;

    void createThread(std::function<void()> body);
    void joinThread();
    bool isServiceThread() const { return std::this_thread::get_id() == _thread.get_id(); }

    void sendMessageToUIThread(WsMessage message);
    void sendMessageToSubThread(WsMessage message);

    // The service thread's list; lock subThreadMutex() around any use.
    std::deque<WsMessage>& subThreadMessages() { return _subThreadMessages; }
    std::mutex& subThreadMutex() { return _subThreadMutex; }

    // Delivers one notice a frame to the socket.
    void update(float dt);
    void stopDelivery();

    // The socket is going: nothing more is delivered to it.
    void forgetSocket() { _socket = nullptr; }
    bool isDelivering() const { return _delivering; }
    // The socket asked to be destroyed while a notice was being delivered to it.
    void destroySocketAfterDelivery() { _destroyAfterDelivery = true; }

private:
    WebSocket* _socket;
    Scheduler* _scheduler;
    bool _scheduled = false;
    bool _delivering = false;
    bool _destroyAfterDelivery = false;
    std::thread _thread;
    std::mutex _uiThreadMutex;
    std::deque<WsMessage> _uiThreadMessages;
    std::mutex _subThreadMutex;
    std::deque<WsMessage> _subThreadMessages;
};

} // namespace tesmo::network
