#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace tesmo::test
{

// The console's prompt: ">", a space and a zero byte.
inline const std::string kConsolePrompt("> \0", 3);

// A line the console writes: the text and the zero byte that ends it.
inline std::string withZero(const char* text)
{
    return std::string(text) + std::string(1, '\0');
}

// The console's answer to a command it does not know.
inline const std::string kUnknownCommand = withZero("Unknown command. Type 'help' for options\n");

// A test's end of a debug console connection over 127.0.0.1. Every wait is bounded.
class ConsoleLoopbackClient
{
public:
    static constexpr std::chrono::milliseconds kWait{5000};

    explicit ConsoleLoopbackClient(int port)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = _fd >= 0 && ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }

    ~ConsoleLoopbackClient() { hangUp(); }

    ConsoleLoopbackClient(const ConsoleLoopbackClient&) = delete;
    ConsoleLoopbackClient& operator=(const ConsoleLoopbackClient&) = delete;

    bool isConnected() const { return _connected; }
    int fd() const { return _fd; }

    void send(std::string_view text)
    {
        while (!text.empty())
        {
            const ssize_t sent = ::send(_fd, text.data(), text.size(), MSG_NOSIGNAL);
            if (sent <= 0)
            {
                ADD_FAILURE() << "send failed: " << errno;
                return;
            }
            text.remove_prefix(static_cast<size_t>(sent));
        }
    }

    // Everything received up to and including the marker; on a timeout or hang-up first, a
    // failure and what did arrive.
    std::string readUntil(std::string_view marker, std::chrono::milliseconds timeout = kWait)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            const size_t found = _buffer.find(marker);
            if (found != std::string::npos)
            {
                std::string taken = _buffer.substr(0, found + marker.size());
                _buffer.erase(0, found + marker.size());
                return taken;
            }
            if (!receiveSome(deadline))
            {
                ADD_FAILURE() << "no " << ::testing::PrintToString(std::string(marker)) << " arrived; got "
                              << ::testing::PrintToString(_buffer);
                std::string taken;
                taken.swap(_buffer);
                return taken;
            }
        }
    }

    // Everything up to and including the next prompt.
    std::string readReply() { return readUntil(kConsolePrompt); }

    // Whatever arrives within the window.
    std::string readFor(std::chrono::milliseconds window)
    {
        const auto deadline = std::chrono::steady_clock::now() + window;
        while (receiveSome(deadline))
        {
        }
        std::string taken;
        taken.swap(_buffer);
        return taken;
    }

    // True when the server closes the connection within the timeout; what arrived before
    // goes to *before.
    bool waitForHangUp(std::string* before = nullptr, std::chrono::milliseconds timeout = kWait)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!_peerClosed && receiveSome(deadline))
        {
        }
        if (before != nullptr)
            *before = _buffer;
        _buffer.clear();
        return _peerClosed;
    }

    void hangUp()
    {
        if (_fd >= 0)
            ::close(_fd);
        _fd = -1;
    }

private:
    // Appends what the next read brings; false on a timeout or when the server has hung up.
    bool receiveSome(std::chrono::steady_clock::time_point deadline)
    {
        if (_peerClosed || _fd < 0)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{_fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[4096];
        const ssize_t received = ::recv(_fd, chunk, sizeof(chunk), 0);
        if (received <= 0)
        {
            _peerClosed = true;
            return false;
        }
        _buffer.append(chunk, static_cast<size_t>(received));
        return true;
    }

    int _fd = -1;
    bool _connected = false;
    bool _peerClosed = false;
    std::string _buffer;
};

} // namespace tesmo::test
