#pragma once

#include "platform/linux/GotyeDelegate.h"
#include "platform/linux/GotyeMessage.h"
#include "platform/linux/GotyeUser.h"
#include "platform/linux/SdkCallRecorder.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gotyeapi
{

// Stand-in for the voice-chat kit on this platform, with the kit's calls. It talks to no
// service: every call is recorded (the application key and passwords only as placeholders), and
// the kit's notifications are raised by whoever plays the service (tests) with post. Like the
// kit's own, they reach the listeners only when the kit is pumped: the engine calls mainLoop
// from the main thread on every timer update.
class GotyeAPI
{
public:
    // A notification to the listeners, delivered by the next mainLoop.
    using Notification = std::function<void(GotyeDelegate&)>;

    static constexpr int kStatusOk = 0;

    static GotyeAPI* getInstance();

    GotyeAPI(const GotyeAPI&) = delete;
    GotyeAPI& operator=(const GotyeAPI&) = delete;

    void init(const std::string& appKey, const std::string& packageName);
    // Listeners are not owned; one added twice is told once. Main thread only.
    void addListener(GotyeDelegate& listener);
    void removeListener(GotyeDelegate& listener);

    void login(const std::string& name, const std::optional<std::string>& password = std::nullopt);
    void logout();
    // The user of the last login; no name before one and after logout.
    GotyeUser getLoginUser() const;
    void startTalk(const GotyeUser& target, int mode, bool realtime, int maxDurationMs);
    // The flag is the caller's, passed on as it came.
    void stopTalk(bool flag);
    void sendMessage(const GotyeMessage& message);
    void clear_audios();
    void downloadMediaInMessage(const GotyeMessage& message);
    void playMessage(const GotyeMessage& message);
    void stopPlay();

    // Lets the kit do its pending work: delivers the notifications posted before the call, in
    // order, to every listener. Main thread only.
    void mainLoop();
    // Pumps since the process started.
    uint64_t getMainLoopCount() const { return _mainLoopCount; }

    // Safe from any thread.
    void post(Notification notification);
    size_t getPendingCount() const;
    tesmo::platform::SdkCallRecorder& recorder() { return _recorder; }
    // Forgets the record, undelivered notifications and the logged-in user; listeners stay.
    void resetForTesting();

private:
    GotyeAPI() = default;

    uint64_t _mainLoopCount = 0;
    std::vector<GotyeDelegate*> _listeners;
    GotyeUser _loginUser;
    tesmo::platform::SdkCallRecorder _recorder;
    mutable std::mutex _queueMutex;
    std::vector<Notification> _pending;
};

} // namespace gotyeapi
