/*
 * Accepts loopback connections on one background thread and handles each to its end before taking
 * the next, so a client that is slow to send holds up the others. A request is read to its blank
 * line, parsed, completed with its body, recorded, and then answered with the reply looked up by
 * path. Replies, requests and the connection count are shared with the test's threads under one
 * mutex. The destructor writes a byte to a pipe that nobody reads, which wakes the thread's polls,
 * and joins the thread before closing its descriptors.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tesmo::test
{

namespace
{

constexpr int kReadTimeoutMs = 5000;
// Tested after each append, so a buffer can pass it by up to one chunk before reading stops.
constexpr size_t kMaxRequestBytes = 1024 * 1024;

int boundLoopbackSocket(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Reads what arrives, giving up after the read time-out or when the server is stopping.
bool readMore(int connection, int wakePipe, std::string& received)
{
    pollfd waiting[2] = {{connection, POLLIN, 0}, {wakePipe, POLLIN, 0}};
    // The wake byte is never taken out of the pipe, so once the server is stopping every later
    // poll here fails at once too.
    if (::poll(waiting, 2, kReadTimeoutMs) <= 0 || waiting[1].revents != 0)
        return false;
    char chunk[4096];
    const ssize_t count = ::recv(connection, chunk, sizeof chunk, 0);
    if (count <= 0)
        return false;
    received.append(chunk, static_cast<size_t>(count));
    return received.size() <= kMaxRequestBytes;
}

void sendAll(int connection, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error return; without it
        // SIGPIPE could end the test process.
        const ssize_t count = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return;
        sent += static_cast<size_t>(count);
    }
}

std::string reasonFor(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

size_t contentLengthOf(const std::vector<std::string>& headers)
{
    for (const std::string& header : headers)
    {
        // The name is matched in any case, and strtoul skips the space after the colon. The first
        // such header counts; with none the body length is 0.
        if (::strncasecmp(header.c_str(), "Content-Length:", 15) == 0)
            return std::strtoul(header.c_str() + 15, nullptr, 10);
    }
    return 0;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    _listener = boundLoopbackSocket(_port);
    if (_listener < 0 || ::listen(_listener, 16) != 0 || ::pipe2(_wakePipe, O_CLOEXEC) != 0)
    {
        if (_listener >= 0)
            ::close(_listener);
        _listener = -1;
        return;
    }
    // Started last, once the listener and the pipe both exist, because serve polls them without
    // checking.
    _thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    if (_thread.joinable())
    {
        const char stop = 's';
        [[maybe_unused]] const ssize_t written = ::write(_wakePipe[1], &stop, 1);
        _thread.join();
    }
    // Only after the join, as the thread may still be polling these descriptors.
    for (int fd : {_listener, _wakePipe[0], _wakePipe[1]})
    {
        if (fd >= 0)
            ::close(fd);
    }
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

void LoopbackHttpServer::setReply(const std::string& path, Reply reply)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _replies[path] = std::move(reply);
}

size_t LoopbackHttpServer::getConnectionCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _connectionCount;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::getRequests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

bool LoopbackHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    // The predicate is tested under the lock before any waiting, so requests that arrived earlier
    // count.
    return _arrived.wait_for(lock, timeout, [&] { return _requests.size() >= count; });
}

int LoopbackHttpServer::closedPort()
{
    int port = 0;
    const int fd = boundLoopbackSocket(port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

LoopbackHttpServer::Reply LoopbackHttpServer::replyFor(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _replies.find(path);
    if (found != _replies.end())
        return found->second;
    Reply missing;
    missing.status = 404;
    missing.body = "missing";
    return missing;
}

void LoopbackHttpServer::serve()
{
    for (;;)
    {
        pollfd waiting[2] = {{_listener, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0)
            continue;
        if (waiting[1].revents != 0)
            break;
        const int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            handleConnection(connection);
    }
    for (int connection : _heldConnections)
        ::close(connection);
    _heldConnections.clear();
}

void LoopbackHttpServer::handleConnection(int connection)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_connectionCount;
    }
    // Lives as long as the connection: with keep-alive, bytes read past one request stay here as
    // the start of the next.
    std::string received;
    while (answerOneRequest(connection, received) && _keepAlive)
    {
    }
}

bool LoopbackHttpServer::answerOneRequest(int connection, std::string& received)
{
    size_t headerEnd = std::string::npos;
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos)
    {
        // A keep-alive connection normally ends here, when the client closes or sends nothing more
        // within the time-out.
        if (!readMore(connection, _wakePipe[0], received))
        {
            ::close(connection);
            return false;
        }
    }
    Request request;
    const std::string head = received.substr(0, headerEnd);
    size_t lineStart = 0;
    bool firstLine = true;
    while (lineStart <= head.size())
    {
        size_t lineEnd = head.find("\r\n", lineStart);
        // The head was cut before its final line break, so the last line has none; lineStart then
        // lands past the end and stops the loop.
        if (lineEnd == std::string::npos)
            lineEnd = head.size();
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (firstLine)
        {
            const size_t space = line.find(' ');
            request.method = line.substr(0, space);
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so 6 - 3 - 1 = 2 characters, "/a",
            // are taken.
            request.path = space == std::string::npos
                               ? ""
                               : line.substr(space + 1, line.find(' ', space + 1) - space - 1);
            firstLine = false;
        }
        else if (!line.empty())
            request.headers.push_back(line);
    }
    const size_t bodyLength = std::min(contentLengthOf(request.headers), kMaxRequestBytes);
    request.body = received.substr(headerEnd + 4);
    // A body that stops short is not an error: the request is recorded and answered with what
    // came.
    while (request.body.size() < bodyLength && readMore(connection, _wakePipe[0], request.body))
    {
    }
    if (_keepAlive)
    {
        // What follows this request's body is the next request's.
        received = request.body.size() > bodyLength ? request.body.substr(bodyLength) : std::string();
        request.body.resize(std::min(request.body.size(), bodyLength));
    }
    const Reply reply = replyFor(request.path);
    // Read before the request is moved into the record, which leaves its method unusable.
    const bool isHead = request.method == "HEAD";
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(std::move(request));
    }
    _arrived.notify_all();
    // Called with the mutex free, so the callback may itself use getRequests or setReply.
    if (reply.beforeAnswer)
        reply.beforeAnswer();

    if (reply.silent)
    {
        _heldConnections.push_back(connection);
        return false;
    }
    std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonFor(reply.status) + "\r\n";
    for (const std::string& header : reply.headers)
        answer += header + "\r\n";
    // A cut body of 5 bytes announces 5 * 2 + 1 = 11; the added one makes even an empty body fall
    // short. A HEAD answer still announces the length though no body follows.
    if (reply.sendContentLength)
        answer += "Content-Length: " +
                  std::to_string(reply.body.size() * (reply.cutBody ? 2 : 1) + (reply.cutBody ? 1 : 0)) +
                  "\r\n";
    answer += _keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!isHead)
        answer += reply.body;
    sendAll(connection, answer);
    // The connection can be reused only when the client can tell where the body ended; otherwise
    // closing it marks the end.
    if (_keepAlive && !reply.cutBody && reply.sendContentLength)
        return true;
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
    return false;
}

} // namespace tesmo::test
