#pragma once

#include "network/WebSocket.h"

namespace tesmo
{

// The socket behind a script's "cc.WebSocket": its own delegate, it hands the socket's events
// to the handlers scripts registered on it (types 16 open, 17 message, 18 close, 19 error). Lua
// owns it: collecting its value destroys it.
class LuaWebSocket : public network::WebSocket, public network::WebSocket::Delegate
{
public:
    LuaWebSocket() = default;
    // Drops its handlers first, so closing here calls no script.
    ~LuaWebSocket() override;

    void onOpen(network::WebSocket* socket) override;
    void onMessage(network::WebSocket* socket, const network::WebSocket::Data& data) override;
    void onClose(network::WebSocket* socket) override;
    void onError(network::WebSocket* socket, const network::WebSocket::ErrorCode& error) override;

private:
    // Calls the handler of that type, if any, with the empty string.
    void notifyScript(int handlerType);
};

} // namespace tesmo
