/*
 * Test helpers for a WebSocket client: a delegate that logs its callbacks, and a loopback port for
 * it to connect to. Each callback updates the logs first and only then runs its optional hook, so
 * a hook already finds its own event recorded, and callbacks it sets off are logged after it. The
 * listener needs no thread, as the kernel completes the handshake from the listen backlog.
 */
#pragma once

// A delegate that records what a WebSocket reports, for the socket tests.

#include "network/HttpClientTestSupport.h"
#include "network/WebSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{

class RecordingWebSocketDelegate : public network::WebSocket::Delegate
{
public:
    void onOpen(network::WebSocket* socket) override
    {
        events.push_back("open");
        if (onOpenDo)
            onOpenDo(socket);
    }
    void onMessage(network::WebSocket* socket, const network::WebSocket::Data& data) override
    {
        events.push_back(data.isBinary ? "binary" : "text");
        messages.emplace_back(data.bytes, static_cast<size_t>(data.len));
        // Reads one byte past the payload, so a text message needs len + 1 readable bytes. Binary
        // messages are skipped, as no terminator is expected of them.
        if (!data.isBinary)
            textEndsWithZero.push_back(data.bytes[data.len] == '\0');
        if (onMessageDo)
            onMessageDo(socket);
    }
    void onClose(network::WebSocket* socket) override
    {
        events.push_back("close");
        // The state is taken before the hook runs, since the hook may change it.
        statesAtClose.push_back(static_cast<int>(socket->getReadyState()));
        if (onCloseDo)
            onCloseDo(socket);
    }
    void onError(network::WebSocket* socket, const network::WebSocket::ErrorCode&) override
    {
        events.push_back("error");
        statesAtError.push_back(static_cast<int>(socket->getReadyState()));
        if (onErrorDo)
            onErrorDo(socket);
    }

    bool has(const std::string& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    size_t count(const std::string& event) const
    {
        return static_cast<size_t>(std::count(events.begin(), events.end(), event));
    }

    std::vector<std::string> events;
    std::vector<std::string> messages;
    // One entry per text message, so its indexes differ from those of messages once a binary one
    // arrives.
    std::vector<bool> textEndsWithZero;
    std::vector<int> statesAtError;
    std::vector<int> statesAtClose;
    std::function<void(network::WebSocket*)> onOpenDo, onMessageDo, onCloseDo, onErrorDo;
};

// A listening socket on 127.0.0.1 that never accepts: the system completes the connection and
// takes what the client sends, and nothing ever answers.
class SilentListener
{
public:
    SilentListener()
    {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is left at 0, so bind picks a free one and getsockname reads it back.
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(_fd, 8) != 0)
            return;
        // Set only after listen succeeds, which lets a nonzero port stand for success in
        // isListening.
        _port = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    // A copy would close the same descriptor twice.
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    bool isListening() const { return _port != 0; }
    int getPort() const { return _port; }

private:
    int _fd = -1;
    int _port = 0;
};

} // namespace tesmo::test
