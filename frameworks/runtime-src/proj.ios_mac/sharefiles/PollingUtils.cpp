/*
 * Asks a push server for messages on a main run loop timer and shows what comes back as local
 * notifications. A tick goes through startListen and doPost to the worker, whose answer returns
 * through handleAnswer to showNotification. The timer doubles as the record of a successful
 * set-up: while it is null, startPolling only logs. The last message id links one round to the
 * next, as each request carries the id the previous answer left.
 */
#include "proj.ios_mac/sharefiles/PollingUtils.h"

#include "core/Log.h"
#include "core/LogText.h"
#include "network/CurlSetup.h"
#include "network/PushAnswer.h"
#include "platform/linux/AudioSession.h"
#include "platform/linux/LocalNotifications.h"
#include "platform/linux/MainThreadQueue.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/RunLoopTimer.h"

#include <cstdio>

using tesmo::platform::LocalNotification;
using tesmo::platform::LocalNotifications;
using tesmo::platform::RunLoop;
using tesmo::platform::RunLoopTimer;

namespace
{

std::unique_ptr<PollingUtils>& instance()
{
    // Made first, so both outlive a poller kept until the process ends.
    RunLoop::main();
    tesmo::MainThreadQueue::getInstance();
    static std::unique_ptr<PollingUtils> poller;
    return poller;
}

std::string requestBody(int appId, int lastMessageId)
{
    // The fixed text is 23 characters and an int prints as at most 11, so the longest body is 45
    // characters plus the terminator, within 64. Application 1003 with no message yet gives
    // "app_id=1003&nid=0&system=ios".
    char body[64];
    std::snprintf(body, sizeof body, "app_id=%d&nid=%d&system=ios", appId, lastMessageId);
    return body;
}

} // namespace

PollingUtils* PollingUtils::shareInstance()
{
    // A reference to the holder itself, so a poller made here is kept for later calls, and one is
    // made again after destroyInstanceForTesting has emptied it.
    std::unique_ptr<PollingUtils>& poller = instance();
    if (poller == nullptr)
        poller.reset(new PollingUtils());
    return poller.get();
}

void PollingUtils::destroyInstanceForTesting()
{
    instance().reset();
}

PollingUtils::PollingUtils()
{
    // Background audio keeps the application running; refusals change nothing here.
    tesmo::AudioSession& session = tesmo::AudioSession::sharedInstance();
    session.setCategory(tesmo::AudioSession::Category::Playback);
    session.setActive(true);
}

PollingUtils::~PollingUtils()
{
    // The timer's callback captures this object, so it must leave the run loop before the members
    // go.
    dropTimer();
}

void PollingUtils::dropTimer()
{
    if (_timer == nullptr)
        return;
    _timer->invalidate();
    // The raw pointer comes from _timer, so the member is cleared only after the loop has let go
    // of it.
    RunLoop::main().removeTimer(_timer.get());
    _timer = nullptr;
}

void PollingUtils::initWithAppId(int appId, int intervalSeconds, const std::string& serverUrl)
{
    LocalNotifications::sharedInstance().registerUserNotificationSettings(
        LocalNotifications::kTypeBadge | LocalNotifications::kTypeSound | LocalNotifications::kTypeAlert);
    // Dropped before the checks, so a repeated call with a bad address or interval turns off
    // polling that an earlier call had set up.
    dropTimer();
    if (!tesmo::network::CurlSetup::isHttpUrl(serverUrl) || intervalSeconds <= 0)
    {
        tesmo::log(
            "PollingUtils: no push server address (http or https) or no interval is set; polling is off");
        return;
    }
    // _lastMessageId is left alone, so a repeated set-up goes on from the last message received.
    _appId = appId;
    _intervalSeconds = intervalSeconds;
    _serverUrl = serverUrl;
    _timer = std::make_shared<RunLoopTimer>(RunLoop::main().getClock(), intervalSeconds,
                                            [this] { startListen(); });
    RunLoop::main().addTimer(_timer);
}

void PollingUtils::startPolling()
{
    if (_timer == nullptr)
    {
        tesmo::log("PollingUtils not inited.");
        return;
    }
    _timer->setFireDate(RunLoopTimer::kDistantPast);
}

void PollingUtils::stopPolling()
{
    LocalNotifications& notifications = LocalNotifications::sharedInstance();
    // This part runs without a timer too, so notifications and badge are cleared even when polling
    // is off.
    notifications.cancelAllLocalNotifications();
    notifications.setApplicationIconBadgeNumber(0);
    if (_timer != nullptr)
        _timer->setFireDate(RunLoopTimer::kDistantFuture);
    // An answer that comes after this would show a notification in the foreground.
    _worker.cancelAll();
}

void PollingUtils::startListen()
{
    doPost();
}

void PollingUtils::doPost()
{
    // _lastMessageId changes only when an answer is handled, so an overlapping request would ask
    // with the same id and could show one message twice. At an interval of 2 seconds, a request
    // taking 5 makes the ticks in between do nothing.
    if (_worker.getPendingCount() > 0)
    {
        tesmo::log("PollingUtils: the last push request is still running; this one is skipped");
        return;
    }
    tesmo::network::CurlOptions options;
    options.connectTimeout = kRequestTimeout;
    options.totalTimeout = kRequestTimeout;
    options.maxBodyBytes = kMaxAnswerBytes;
    options.caBundlePath = _caBundlePath;
    std::unique_ptr<tesmo::network::CurlSession> session =
        tesmo::network::CurlSession::create(_serverUrl, options);
    if (session == nullptr)
        return;
    session->usePost(requestBody(_appId, _lastMessageId));
    // The callback uses this object; _worker is declared last and so is destroyed first, while the
    // other members still exist.
    _worker.submit(std::move(session),
                   [this](const tesmo::network::CurlResponse& response) { handleAnswer(response); });
}

void PollingUtils::handleAnswer(const tesmo::network::CurlResponse& response)
{
    if (!response.completed)
    {
        tesmo::log("aaaaa");
        return;
    }
    // Only the logged copy is cut to 256 bytes; the parser below gets the whole body.
    const std::string shown = tesmo::printableLogText(response.body, kMaxLoggedAnswerBytes);
    tesmo::log("receive:%s", shown.c_str());
    const std::optional<tesmo::network::PushMessage> message = tesmo::network::parsePushAnswer(response.body);
    if (!message)
        return;
    // The id is taken as it comes, without comparing it with the old one: after nid 7 the next
    // request says "nid=7".
    _lastMessageId = message->nid;
    showNotification(message->content);
}

void PollingUtils::showNotification(const std::string& text)
{
    LocalNotification notification;
    notification.alertBody = text;
    notification.alertAction = kAlertAction;
    notification.soundName = LocalNotifications::kDefaultSoundName;
    // Set rather than counted up: three messages in a row still leave a badge of 1, until
    // stopPolling makes it 0.
    notification.applicationIconBadgeNumber = 1;
    LocalNotifications::sharedInstance().scheduleLocalNotification(notification);
}
