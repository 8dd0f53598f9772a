#pragma once

#include "network/CurlWorker.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace tesmo::platform
{
class RunLoopTimer;
}

// Asks the game's push server, at a fixed interval while the application is in the background,
// whether there is a message for the player, and shows each new one as a local notification
// with badge 1. The request is a POST of "app_id=%d&nid=%d&system=ios" (the last message id
// received, 0 at first); one runs at a time, on a worker thread, and its answer is handled on
// the main thread. The timer runs on the main run loop's clock. Main thread only.
class PollingUtils
{
public:
    static constexpr std::chrono::seconds kRequestTimeout{5};
    static constexpr size_t kMaxAnswerBytes = 64 * 1024;
    static constexpr size_t kMaxLoggedAnswerBytes = 256;
    // The notification's action text.
    static constexpr const char* kAlertAction = "确定";

    // Created on first use; creating it sets the audio session to playback and activates it.
    static PollingUtils* shareInstance();
    // Stops everything and forgets the poller, so the next shareInstance makes a new one.
    static void destroyInstanceForTesting();

    ~PollingUtils();
    PollingUtils(const PollingUtils&) = delete;
    PollingUtils& operator=(const PollingUtils&) = delete;

    // Registers badge, sound and alert notifications and sets up the timer, paused. The server
    // must be an http or https URL (https is verified; http only when the address says so) and
    // the interval positive; otherwise polling stays off, with one log line.
    void initWithAppId(int appId, int intervalSeconds, const std::string& serverUrl);
    // Asks once now, then every interval. Before a successful init only logs
    // "PollingUtils not inited.".
    void startPolling();
    // Cancels the notifications shown, clears the badge and pauses the timer; an answer still
    // on its way is dropped.
    void stopPolling();
    // The timer's tick.
    void startListen();
    // Starts a request unless one is still running.
    void doPost();
    void showNotification(const std::string& text);

    bool isInited() const { return _timer != nullptr; }
    int getLastMessageId() const { return _lastMessageId; }
    // A request was sent and its answer is still to be handled.
    bool isRequestPending() const { return _worker.getPendingCount() > 0; }
    // Whom https requests trust instead of the system's store; for tests.
    void setTrustedAuthoritiesForTesting(const std::string& caBundlePath) { _caBundlePath = caBundlePath; }

private:
    PollingUtils();

    void handleAnswer(const tesmo::network::CurlResponse& response);
    void dropTimer();

    int _appId = 0;
    int _intervalSeconds = 0;
    std::string _serverUrl;
    std::string _caBundlePath;
    std::shared_ptr<tesmo::platform::RunLoopTimer> _timer;
    int _lastMessageId = 0;
    tesmo::network::CurlWorker _worker;
};
