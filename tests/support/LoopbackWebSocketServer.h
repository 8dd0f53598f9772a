#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace tesmo::test
{

// A WebSocket server (RFC 6455, with permessage-deflate when asked) on 127.0.0.1 for tests of
// WebSocket clients, over plain TCP or over TLS with OpenSSL. It serves one connection at a time:
// answers the upgrade with the first protocol offered, sends the greeting messages, then echoes
// every message it receives until the client closes or the server stops. Its own frames are
// written in small pieces, so the client sees frames split across reads. It can also write bytes
// of the test's making after the handshake, or an answer too long to read, to play a server that
// breaks the protocol. One thread, every wait bounded; the destructor stops it.
class LoopbackWebSocketServer
{
public:
    struct Message
    {
        bool binary = false;
        std::string bytes;
    };

    struct Options
    {
        // Accepts the client's offer of permessage-deflate (without context takeover) and then
        // sends its messages compressed. Declined by default.
        bool acceptDeflate = false;
        // Each message the server sends goes out in this many frames (fragments).
        int fragments = 1;
        // Bytes per write of the server's frames; 0 writes a frame at once.
        size_t writePiece = 3;
        // Sent right after the handshake, in order.
        std::vector<Message> greeting;
        bool echo = true;
        // Written right after the handshake's answer as it stands, before the greeting: frames of
        // the test's making, which may break the protocol.
        std::string afterHandshake;
        // The answer names these extensions whatever the client offered; "" names none beyond
        // an agreed compression.
        std::string answerExtensions;
        // The answer carries one more header of this many bytes.
        size_t extraHeaderBytes = 0;
        // The answer's headers never end: header lines go out until the client goes.
        bool endlessHandshake = false;
        // Handshakes, frames and messages are kept for the getters; a server for many connections
        // may keep none.
        bool keepRecords = true;
        // TLS with this certificate and key (PEM); plain TCP when empty.
        std::string certificatePath;
        std::string keyPath;
    };

    // One frame received, as it came on the wire.
    struct Frame
    {
        int opcode = 0;
        bool fin = false;
        size_t length = 0;
        // A control frame's payload (a close frame's code and reason), unmasked.
        std::string controlPayload;
    };

    struct Handshake
    {
        std::string path;
        std::vector<std::string> headers; // "Name: value", as sent
    };

    LoopbackWebSocketServer();
    explicit LoopbackWebSocketServer(Options options);
    ~LoopbackWebSocketServer();
    LoopbackWebSocketServer(const LoopbackWebSocketServer&) = delete;
    LoopbackWebSocketServer& operator=(const LoopbackWebSocketServer&) = delete;

    bool isRunning() const { return _listener >= 0; }
    int getPort() const { return _port; }
    // "ws://127.0.0.1:<port>" (or wss) followed by the path.
    std::string url(const std::string& path) const;

    std::vector<Handshake> getHandshakes() const;
    // The value of the header in the first handshake, "" when absent (name in any case).
    std::string handshakeHeader(const std::string& name) const;
    std::vector<Message> getReceived() const;
    std::vector<Frame> getFrames() const;
    bool waitForReceived(size_t count, std::chrono::milliseconds timeout) const;
    // Connections that ended (closed by the client or broken).
    size_t getClosedConnections() const;
    bool waitForClosedConnections(size_t count, std::chrono::milliseconds timeout) const;

private:
    class Connection;

    void serve();
    void handleConnection(int fd);
    bool handshake(Connection& connection);
    void sendMessage(Connection& connection, const Message& message);
    void recordClosed();

    Options _options;
    SSL_CTX* _tls = nullptr;
    int _listener = -1;
    int _wakePipe[2] = {-1, -1};
    int _port = 0;
    bool _deflate = false; // server thread only: negotiated on the current connection
    std::atomic<bool> _stopping{false};
    std::thread _thread;
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<Handshake> _handshakes;
    std::vector<Message> _received;
    std::vector<Frame> _frames;
    size_t _closedConnections = 0;
};

} // namespace tesmo::test
