#pragma once

#include "network/WebSocketFrameWatcher.h"
#include "network/WebSocketMessageJoiner.h"
#include "network/WebSocketUrl.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

struct lws;
struct lws_context;
struct lws_vhost;
struct lws_protocols;

namespace tesmo::network
{

class WebSocketLibraryLog;
class WsThreadHelper;
struct WsMessage;

// A WebSocket client over libwebsockets. Each socket has a service thread that sleeps in the
// library until there is traffic or the main thread queued something; what happens reaches the
// delegate on the main thread, every waiting notice each frame up to a budget of bytes. Every public call is
// a main-thread call.
class WebSocket
{
public:
    enum class State : int
    {
        CONNECTING = 0,
        OPEN = 1,
        CLOSING = 2,
        CLOSED = 3,
    };

    enum class ErrorCode : int
    {
        TIME_OUT = 0,
        CONNECTION_FAILURE = 1,
        UNKNOWN = 2,
    };

    // A received message: text has one zero byte after its length, not counted.
    struct Data
    {
        char* bytes = nullptr;
        ssize_t len = 0;
        ssize_t issued = 0;
        bool isBinary = false;
    };

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket* socket) = 0;
        virtual void onMessage(WebSocket* socket, const Data& data) = 0;
        virtual void onClose(WebSocket* socket) = 0;
        virtual void onError(WebSocket* socket, const ErrorCode& error) = 0;
    };

    // The largest message received, in bytes: a deployment setting read by
    // init, 16 MiB when unset. A longer one closes the connection with 1009 "message too big"
    // and gives onError, then onClose; so do received messages waiting for the main thread
    // beyond twice this size (a server sending faster than the frames take them).
    static constexpr const char* kMaxMessageSetting = "TESMO_WEBSOCKET_MAX_MESSAGE_BYTES";
    static constexpr size_t kDefaultMaxMessageBytes = 16 * 1024 * 1024;
    // Outgoing frames carry at most this much payload.
    static constexpr size_t kFramePayloadBytes = 2048;
    // What the handshake's variable parts (the path, the host twice, the protocol names) may take of
    // the 4,096 bytes the library writes the handshake into, leaving room for its fixed headers.
    static constexpr size_t kLongestHandshakeParts = 3072;

    WebSocket();
    // Closes without calling the delegate.
    virtual ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Starts connecting; always true. A URL that cannot be used (a path or a protocol name with
    // a line break among them, logged without the query), a refused connection, a handshake
    // that has not ended within the HTTP client's connect time-out, and a server that breaks the
    // protocol (a frame the library refuses, a bad close frame, text that is not UTF-8) give
    // onError and then onClose in later frames, and one log line naming the address and why.
    bool init(Delegate& delegate, const std::string& url,
              const std::vector<std::string>* protocols = nullptr);

    // Queued only while open; dropped otherwise.
    void send(const std::string& message);
    void send(const unsigned char* binaryMessage, unsigned int length);

    // Ends the connection and calls onClose, unless it was already reported.
    void close();
    State getReadyState() const { return static_cast<State>(_readyState.load()); }

    // Deletes the socket now, or, when called from inside one of its own notices, once that
    // notice returns.
    void destroyWhenIdle();

    const WebSocketUrl& getUrl() const { return _url; }

    // Whether onClose has been delivered or called.
    bool hasReportedClose() const { return _closeReported; }
    // The connection is over and reported: its service thread's helper, the message joiner and
    // the protocol table go now, not when the socket does (a script may keep a closed socket, or
    // not have it collected, for long). Never called inside one of the socket's notices.
    void releaseService();

    // The program's end: every socket still alive stops, with no more notices to its delegate,
    // and its service thread is joined, all within `bound`. Nothing of the network library may
    // run on another thread once the exit handlers free the TLS library's state. False, with a
    // log line per socket, when a thread is still running at the bound.
    static bool closeAllAtExit(std::chrono::milliseconds bound);
    // True while some socket's service thread has not been joined.
    static bool anyServiceThreadRunning();

    virtual void onSubThreadStarted();
    // True to end the service loop.
    virtual bool onSubThreadLoop();
    virtual void onSubThreadEnded();
    virtual void onUIThreadReceiveMessage(WsMessage* message);

    // libwebsockets' callback, on the service thread.
    int onSocketCallback(lws* wsi, int reason, void* in, size_t length);

protected:
    // From here on no notice reaches a delegate.
    void detachDelegate() { _delegate = nullptr; }

private:
    // Ends a handshake still under way when the connect time-out has passed.
    struct HandshakeTimer;

    void setState(State state) { _readyState.store(static_cast<int>(state)); }
    void startHandshakeTimer();
    // Whether the path, the host and the protocol names fit kLongestHandshakeParts.
    bool handshakeFits() const;
    void stopHandshakeTimer();
    void queueToMainThread(WsMessage message);
    // At most one error and one close notice per socket. The first failure's error notice
    // carries the line "WebSocket to <address> <why>", with what the library wrote about it
    // leaving out a line the same as `named`, logged as the notice is delivered; an empty `why`
    // logs nothing (the reason was logged already).
    void failConnection(const std::string& why, const std::string& named = {});
    void reportFailure(std::string line);
    void reportClosed();
    void wakeServiceThread();
    void shutDownService();
    // Stops the service thread without waiting for it or telling the delegate.
    void stopServiceQuietly();
    void serviceThreadBody();
    // The socket's own context and its one host, on the service thread; null when they cannot be made.
    lws_context* createContext();
    lws_vhost* createHost(lws_context* context);
    // False when the message grew past the cap or the main thread's list is full.
    bool receivePiece(lws* wsi, const char* bytes, size_t length);
    // Ends the connection with that status and text for the server, reported as a failure.
    void refuseMessage(lws* wsi, int status, const char* text, const std::string& why);
    // The server's close frame as the library hands it (its code put back as the server sent it,
    // so that the answer echoes it too); false, with the connection failed, when it breaks the
    // protocol.
    bool acceptPeerClose(void* payload, size_t length);
    // What the library read from the server, before it parses it: how many of the bytes it gets.
    static size_t watchServerBytes(void* socket, const char* bytes, size_t length);
    // Fails the connection when the server sent a frame the watch refused; true when it did.
    bool failOnRefusedFrame();
    // The connection ended without a close frame: a failure unless the server went.
    void endedWithoutCloseFrame(lws* wsi);
    void writeNextFrame(lws* wsi);
    void destroyContext();

    std::atomic<int> _readyState{static_cast<int>(State::CONNECTING)};
    WebSocketUrl _url;
    std::string _urlText; // as given, for log lines
    std::vector<std::string> _protocolNames;
    std::unique_ptr<lws_protocols[]> _protocols;
    WsThreadHelper* _helper = nullptr;
    Delegate* _delegate = nullptr;
    size_t _maxMessageBytes = kDefaultMaxMessageBytes;
    std::chrono::milliseconds _handshakeTimeout{15000};
    std::string _caBundlePath;

    // Service thread only.
    lws* _wsi = nullptr;
    std::unique_ptr<WebSocketMessageJoiner> _joiner;
    WebSocketFrameWatcher _serverFrames;
    std::unique_ptr<HandshakeTimer> _handshakeTimer;
    bool _failureQueued = false;
    bool _closeQueued = false;
    bool _peerSentClose = false;
    WebSocketLibraryLog* _libraryLog = nullptr;

    // The context is made and destroyed on the service thread; the main thread only wakes it,
    // under the mutex.
    std::mutex _contextMutex;
    lws_context* _context = nullptr;

    // Main thread only: onClose has been delivered or called.
    bool _closeReported = false;
};

} // namespace tesmo::network
