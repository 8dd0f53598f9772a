#pragma once

#include "network/CurlSession.h"
#include "network/CurlWorker.h"

#include <chrono>
#include <deque>
#include <memory>
#include <string>

namespace tesmo
{
class Scheduler;
}

namespace tesmo::network
{

class CurlShare;
class HttpRequest;

// Performs requests one at a time, in the order sent, on a worker thread, reusing kept-alive
// connections and TLS sessions; each request's callback runs on the main thread, in the same
// order, through the Director's scheduler.
// Every call is a main-thread call.
class HttpClient
{
public:
    // Deployment settings read when the client is made: seconds, fractions allowed.
    static constexpr const char* kConnectTimeoutSetting = "TESMO_HTTP_CONNECT_TIMEOUT";
    static constexpr const char* kReadTimeoutSetting = "TESMO_HTTP_READ_TIMEOUT";

    // The client, made at the first call; null once destroyInstance has run (until restart).
    static HttpClient* getInstance();
    // Ends the transfer in progress and waits for the worker (within about a second), drops the
    // waiting requests without their callbacks, and refuses a new client: the engine is ending.
    static void destroyInstance();
    // Lets getInstance make a client again after destroyInstance: a new run of the engine.
    static void restart();
    // The connect time-out the settings give now (15 s unless set); the WebSocket's handshake
    // keeps to it too.
    static std::chrono::milliseconds readConnectTimeout();

    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Holds the request until its callback has run. Null is ignored.
    void send(HttpRequest* request);

    std::chrono::milliseconds getConnectTimeout() const { return _connectTimeout; }
    std::chrono::milliseconds getReadTimeout() const { return _readTimeout; }

private:
    HttpClient();

    // Null, with the reason, for a request that must not be sent.
    std::unique_ptr<CurlSession> makeSession(const HttpRequest& request, std::string& reason) const;
    void dispatchResponse(const CurlResponse& outcome);

    std::chrono::milliseconds _connectTimeout{15000};
    std::chrono::milliseconds _readTimeout{30000};
    std::string _caBundlePath;
    // Kept-alive connections and TLS sessions of this client's requests; it outlives the worker.
    std::shared_ptr<CurlShare> _share;
    Scheduler* _scheduler = nullptr;
    // Sent and not yet answered, in order, each with the reference send took. Main thread only.
    std::deque<HttpRequest*> _inFlight;
    std::unique_ptr<CurlWorker> _worker;
};

} // namespace tesmo::network
