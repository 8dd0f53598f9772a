#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tesmo::test
{

// A small HTTP/1.1 server on 127.0.0.1, on a port of its own, for tests of HTTP clients. It
// answers every request with the reply set for its path (404 for other paths), closes each
// connection after one answer, and records the requests. One thread, every wait bounded; the
// destructor stops it.
class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string method;
        std::string path;
        std::vector<std::string> headers; // "Name: value", as sent
        std::string body;
    };

    struct Reply
    {
        int status = 200;
        std::vector<std::string> headers; // extra "Name: value" lines
        std::string body;
        // Without it the answer ends when the connection closes.
        bool sendContentLength = true;
        // Accepts the request and never answers; the connection stays open until the server stops.
        bool silent = false;
        // Announces more than the body (twice its length and one), sends the body and closes: a cut
        // answer.
        bool cutBody = false;
        // Runs on the server's thread once the request is recorded, before the answer goes: a test
        // may hold the answer back there (this server answers nothing else meanwhile).
        std::function<void()> beforeAnswer = nullptr;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // False when the server could not start (the test should fail).
    bool isRunning() const { return _listener >= 0; }
    int getPort() const { return _port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;

    void setReply(const std::string& path, Reply reply);
    // Keeps each connection open for further requests (HTTP/1.1 keep-alive) until the client
    // closes it, instead of closing it after one answer. Set before the first request.
    void setKeepAlive(bool keepAlive) { _keepAlive = keepAlive; }
    // Connections accepted so far.
    size_t getConnectionCount() const;

    std::vector<Request> getRequests() const;
    // Waits until that many requests have arrived; false after the time-out.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

    // A port on 127.0.0.1 that nobody listens on (bound, then released).
    static int closedPort();

private:
    void serve();
    void handleConnection(int connection);
    // Reads and answers one request from the connection; false when the connection is done
    // with (closed, held silent, or broken).
    bool answerOneRequest(int connection, std::string& received);
    Reply replyFor(const std::string& path) const;

    int _listener = -1;
    int _wakePipe[2] = {-1, -1};
    int _port = 0;
    std::thread _thread;
    std::vector<int> _heldConnections; // silent replies; server thread only
    mutable std::mutex _mutex;
    mutable std::condition_variable _arrived;
    std::map<std::string, Reply> _replies;
    std::vector<Request> _requests;
    size_t _connectionCount = 0;
    bool _keepAlive = false;
};

} // namespace tesmo::test
