#pragma once

#include "platform/linux/GotyeMessage.h"
#include "platform/linux/GotyeUser.h"

namespace gotyeapi
{

// The voice-chat kit's listener interface. The kit calls its listeners from its main loop, on
// the main thread; every notification does nothing unless overridden.
class GotyeDelegate
{
public:
    virtual ~GotyeDelegate() = default;

    virtual void onLogin(int /*code*/, const GotyeUser& /*user*/) {}
    virtual void onLogout(int /*code*/) {}
    virtual void onStartTalk(int /*code*/, const GotyeUser& /*target*/, bool /*realtime*/) {}
    virtual void onStopTalk(int /*code*/, bool /*realtime*/, const GotyeMessage& /*message*/,
                            bool /*cancelled*/)
    {
    }
    virtual void onSendMessage(int /*code*/, const GotyeMessage& /*message*/) {}
    virtual void onDownloadMediaInMessage(int /*code*/, const GotyeMessage& /*message*/) {}
    virtual void onPlayStart(int /*code*/, const GotyeMessage& /*message*/) {}
    virtual void onPlaying(int /*position*/) {}
    virtual void onPlayStop() {}
};

} // namespace gotyeapi
