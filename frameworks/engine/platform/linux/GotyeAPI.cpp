/*
 * Records voice-chat requests as text in _recorder and carries notifications the other way, from
 * post to the listeners. post only appends to _pending under _queueMutex; mainLoop later takes the
 * whole queue and calls the listeners on its own thread. The mutex covers _pending alone, so the
 * listener list, the login user and the pump count must stay on the main thread.
 */
#include "platform/linux/GotyeAPI.h"

#include <algorithm>

namespace gotyeapi
{

namespace
{

constexpr const char* kReceiver = "GotyeAPI";

std::string flagText(bool flag)
{
    return flag ? "1" : "0";
}

std::string typeText(GotyeMessageType type)
{
    return std::to_string(static_cast<int>(type));
}

std::string typeText(GotyeMediaType type)
{
    return std::to_string(static_cast<int>(type));
}

} // namespace

GotyeAPI* GotyeAPI::getInstance()
{
    static GotyeAPI instance;
    return &instance;
}

void GotyeAPI::init(const std::string& appKey, const std::string& packageName)
{
    // The record shows only whether a key was given, not its text.
    _recorder.record(kReceiver, "init", {appKey.empty() ? "<no app key>" : "<app key>", packageName});
}

void GotyeAPI::addListener(GotyeDelegate& listener)
{
    if (std::find(_listeners.begin(), _listeners.end(), &listener) == _listeners.end())
        _listeners.push_back(&listener);
}

void GotyeAPI::removeListener(GotyeDelegate& listener)
{
    std::erase(_listeners, &listener);
}

void GotyeAPI::login(const std::string& name, const std::optional<std::string>& password)
{
    // An empty password still counts as given and is recorded as a second argument; only nullopt
    // leaves the name alone.
    if (password)
        _recorder.record(kReceiver, "login", {name, "<password>"});
    else
        _recorder.record(kReceiver, "login", {name});
    // The user changes at once, without an onLogin; listeners hear of a login only if one is
    // posted.
    _loginUser = GotyeUser{name};
}

void GotyeAPI::logout()
{
    _recorder.record(kReceiver, "logout");
    _loginUser = GotyeUser{};
}

GotyeUser GotyeAPI::getLoginUser() const
{
    return _loginUser;
}

void GotyeAPI::startTalk(const GotyeUser& target, int mode, bool realtime, int maxDurationMs)
{
    // Talk to "ann" with mode 1, realtime on and 60000 ms is recorded as ann, 1, 1, 60000.
    _recorder.record(kReceiver, "startTalk",
                     {target.name, std::to_string(mode), flagText(realtime), std::to_string(maxDurationMs)});
}

void GotyeAPI::stopTalk(bool flag)
{
    _recorder.record(kReceiver, "stopTalk", {flagText(flag)});
}

void GotyeAPI::sendMessage(const GotyeMessage& message)
{
    _recorder.record(kReceiver, "sendMessage", {message.receiver.name, typeText(message.type), message.text});
}

void GotyeAPI::clear_audios()
{
    _recorder.record(kReceiver, "clear_audios");
}

void GotyeAPI::downloadMediaInMessage(const GotyeMessage& message)
{
    _recorder.record(
        kReceiver, "downloadMediaInMessage",
        {message.receiver.name, typeText(message.type), typeText(message.media.type), message.media.url});
}

void GotyeAPI::playMessage(const GotyeMessage& message)
{
    _recorder.record(
        kReceiver, "playMessage",
        {message.receiver.name, typeText(message.type), typeText(message.media.type), message.media.path});
}

void GotyeAPI::stopPlay()
{
    _recorder.record(kReceiver, "stopPlay");
}

void GotyeAPI::mainLoop()
{
    ++_mainLoopCount;
    std::vector<Notification> batch;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Swapping empties the queue and frees the lock before any listener runs. A listener may
        // therefore call post without deadlocking, and what it posts waits for the next mainLoop.
        batch.swap(_pending);
    }
    for (const Notification& notification : batch)
    {
        // A copy: a listener may add or remove listeners while it is told.
        const std::vector<GotyeDelegate*> listeners = _listeners;
        for (GotyeDelegate* listener : listeners)
        {
            // The live list is checked because an earlier listener may have removed this one,
            // which may no longer exist. One added meanwhile first hears the next notification.
            if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
                notification(*listener);
        }
    }
}

void GotyeAPI::post(Notification notification)
{
    // Calling an empty function in mainLoop would throw std::bad_function_call.
    if (!notification)
        return;
    std::lock_guard<std::mutex> lock(_queueMutex);
    _pending.push_back(std::move(notification));
}

size_t GotyeAPI::getPendingCount() const
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    return _pending.size();
}

void GotyeAPI::resetForTesting()
{
    {
        // Only the queue needs the lock. The pump count is kept, like the listeners.
        std::lock_guard<std::mutex> lock(_queueMutex);
        _pending.clear();
    }
    _recorder.clear();
    _loginUser = GotyeUser{};
}

} // namespace gotyeapi
