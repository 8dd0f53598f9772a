/*
 * Serves WebSocket clients, plain or over TLS, one connection at a time on a background thread.
 * Each connection goes through the optional TLS accept, the HTTP upgrade and the greeting
 * messages, then a loop that reads frames, answers close and ping, joins fragments into messages
 * and may echo them. Reads go through the connection's buffer: need fills it and take removes from
 * its front, so bytes that arrive early wait for the next step. Records and counters are shared
 * with test threads under one mutex, and a condition variable announces changes. Shutdown sets a
 * flag and writes to a wake pipe, then joins the thread.
 */
#include "support/LoopbackWebSocketServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace tesmo::test
{

namespace
{

// The longest a wait without the wake pipe lasts before the stopping flag is looked at again.
constexpr int kPollMs = 50;
// Bounds the length a single frame may announce, and also stops inflateMessage from growing its
// output without end.
constexpr size_t kMaxFrameBytes = 64 * 1024 * 1024;

// Proves to the client that its handshake was understood, as RFC 6455 asks: the key with the
// protocol's fixed GUID appended, hashed with SHA-1 and written in Base64. The 20 digest bytes
// become 28 characters, well inside the 64-byte buffer together with the terminator that
// EVP_EncodeBlock adds.
std::string acceptKey(const std::string& key)
{
    const std::string source = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(source.data()), source.size(), digest);
    unsigned char encoded[64] = {};
    const int length = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
}

std::string headerValue(const std::vector<std::string>& headers, const std::string& name)
{
    for (const std::string& header : headers)
    {
        // The colon must stand right after the name, so a longer header name that begins the same
        // way does not match. The first match wins, and only the spaces before the value are
        // dropped.
        if (header.size() > name.size() && header[name.size()] == ':' &&
            ::strncasecmp(header.c_str(), name.c_str(), name.size()) == 0)
        {
            const size_t start = header.find_first_not_of(' ', name.size() + 1);
            return start == std::string::npos ? std::string() : header.substr(start);
        }
    }
    return {};
}

// Raw deflate of a whole message, the trailing empty block removed (RFC 7692).
std::string deflateMessage(const std::string& bytes)
{
    z_stream stream{};
    // Negative window bits select raw deflate with no zlib header or checksum, over a 32 KB
    // window; inflateMessage must use the same form.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // A sync flush ends the output on a byte boundary with an empty stored block, the bytes 00 00
    // ff ff, which is cut off below.
    deflate(&stream, Z_SYNC_FLUSH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // The explicit length is needed because the marker starts with zero bytes, where a plain C
    // string would end.
    if (out.size() >= 4 && out.compare(out.size() - 4, 4, std::string("\0\0\xff\xff", 4)) == 0)
        out.resize(out.size() - 4);
    return out;
}

std::string inflateMessage(std::string bytes)
{
    // Puts back the marker that the sender removed, so that inflate gets the complete last block
    // and hands out all its data.
    bytes.append("\0\0\xff\xff", 4);
    z_stream stream{};
    inflateInit2(&stream, -15);
    stream.next_in = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK && out.size() < kMaxFrameBytes)
    {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_SYNC_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
        // Input used up with room left in the chunk means nothing more is to come. A full chunk
        // may hide further output, so the loop then goes round again.
        if (stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    return out;
}

} // namespace

// One accepted connection, plain or TLS.
class LoopbackWebSocketServer::Connection
{
public:
    // Takes over the descriptor, which the destructor closes. The stopping flag is kept by
    // reference and the TLS context is used here, so both must outlive the connection; the wake
    // descriptor is only borrowed.
    Connection(int fd, SSL_CTX* tls, const std::atomic<bool>& stopping, int wakeFd)
        : _fd(fd), _wakeFd(wakeFd), _stopping(stopping)
    {
        if (tls != nullptr)
        {
            _ssl = SSL_new(tls);
            SSL_set_fd(_ssl, fd);
        }
    }

    ~Connection()
    {
        if (_ssl != nullptr)
        {
            // Sends the TLS close notice, so it has to come before the socket is shut down.
            SSL_shutdown(_ssl);
            SSL_free(_ssl);
        }
        ::shutdown(_fd, SHUT_RDWR);
        ::close(_fd);
    }

    // Completes the TLS handshake before any HTTP is read; a plain connection has nothing to do
    // and succeeds at once.
    bool acceptTls()
    {
        if (_ssl == nullptr)
            return true;
        for (int attempt = 0; attempt < 100 && !_stopping; ++attempt)
        {
            const int result = SSL_accept(_ssl);
            if (result == 1)
                return true;
            const int error = SSL_get_error(_ssl, result);
            // These two results only ask for the socket to become readable or writable; any other
            // one ends the handshake.
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return false;
            pollfd waiting{_fd, static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
            ::poll(&waiting, 1, kPollMs);
        }
        return false;
    }

    // Makes sure `count` bytes are buffered; false when the peer went or the server stops.
    bool need(size_t count)
    {
        while (_buffer.size() < count)
        {
            if (_stopping)
                return false;
            // TLS may already hold decrypted bytes that poll cannot see on the socket. Sleeping
            // then could last forever, so the poll is skipped while some are pending.
            if (_ssl == nullptr || SSL_pending(_ssl) == 0)
            {
                // Sleeps until the peer writes or the server stops.
                pollfd waiting[2] = {{_fd, POLLIN, 0}, {_wakeFd, POLLIN, 0}};
                const int ready = ::poll(waiting, 2, -1);
                if (ready < 0 || waiting[1].revents != 0)
                    return false;
            }
            char chunk[16384];
            // Reads whatever is there, up to a chunk, and not just the missing bytes; the surplus
            // stays buffered for later calls.
            const int received = _ssl != nullptr ? SSL_read(_ssl, chunk, sizeof chunk)
                                                 : static_cast<int>(::recv(_fd, chunk, sizeof chunk, 0));
            if (received <= 0)
            {
                // The socket was readable but gave no application data yet, for instance only part
                // of a TLS record, so it waits again.
                if (_ssl != nullptr && SSL_get_error(_ssl, received) == SSL_ERROR_WANT_READ)
                    continue;
                return false;
            }
            _buffer.append(chunk, static_cast<size_t>(received));
        }
        return true;
    }

    // Call need with the same count first: with less in the buffer this returns a shorter string
    // and reports nothing.
    std::string take(size_t count)
    {
        std::string taken = _buffer.substr(0, count);
        _buffer.erase(0, count);
        return taken;
    }

    std::string& buffer() { return _buffer; }

    // Writes the line again and again until the peer goes or the server stops.
    void writeUntilClosed(const std::string& line)
    {
        while (!_stopping)
        {
            pollfd waiting{_fd, POLLOUT, 0};
            // The time-out brings the loop back to the stopping flag even when the peer has
            // stopped reading and the socket stays full.
            if (::poll(&waiting, 1, kPollMs) <= 0)
                continue;
            if ((waiting.revents & (POLLERR | POLLHUP)) != 0 || !writeAll(line, 0))
                return;
        }
    }

    // Sends in writes of at most `piece` bytes, or as much as possible when it is 0: 8 bytes with
    // a piece of 3 go as 3, 3 and 2. A short write only advances the offset, so the rest follows
    // in the next round.
    bool writeAll(const std::string& bytes, size_t piece)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            const size_t count = piece == 0 ? bytes.size() - sent : std::min(piece, bytes.size() - sent);
            const int written = _ssl != nullptr
                                    ? SSL_write(_ssl, bytes.data() + sent, static_cast<int>(count))
                                    : static_cast<int>(::send(_fd, bytes.data() + sent, count, MSG_NOSIGNAL));
            if (written <= 0)
                return false;
            sent += static_cast<size_t>(written);
        }
        return true;
    }

private:
    int _fd;
    int _wakeFd;
    SSL* _ssl = nullptr;
    const std::atomic<bool>& _stopping;
    std::string _buffer;
};

LoopbackWebSocketServer::LoopbackWebSocketServer() : LoopbackWebSocketServer(Options{}) {}

LoopbackWebSocketServer::LoopbackWebSocketServer(Options options) : _options(std::move(options))
{
    // The certificate path alone decides between TLS and plain; the key path is read only when it
    // is set.
    if (!_options.certificatePath.empty())
    {
        _tls = SSL_CTX_new(TLS_server_method());
        if (_tls == nullptr ||
            SSL_CTX_use_certificate_chain_file(_tls, _options.certificatePath.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(_tls, _options.keyPath.c_str(), SSL_FILETYPE_PEM) != 1)
            return;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(fd, 8) != 0 ||
        ::pipe2(_wakePipe, O_CLOEXEC) != 0)
    {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // Set only after every step above has succeeded, so a failed start never stores a descriptor
    // that is already closed.
    _listener = fd;
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { serve(); });
}

LoopbackWebSocketServer::~LoopbackWebSocketServer()
{
    // The flag goes up before the wake byte, so loops that watch only the flag end as well. The
    // byte is never read, so it wakes the accept loop and a connection waiting in need alike.
    _stopping = true;
    if (_thread.joinable())
    {
        const char stop = 's';
        [[maybe_unused]] const ssize_t written = ::write(_wakePipe[1], &stop, 1);
        _thread.join();
    }
    for (int fd : {_listener, _wakePipe[0], _wakePipe[1]})
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Freed after the join, since the thread creates its TLS sessions from this context.
    if (_tls != nullptr)
        SSL_CTX_free(_tls);
}

std::string LoopbackWebSocketServer::url(const std::string& path) const
{
    return std::string(_tls != nullptr ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(_port) + path;
}

std::vector<LoopbackWebSocketServer::Handshake> LoopbackWebSocketServer::getHandshakes() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _handshakes;
}

// Looks only at the first recorded handshake; the result is empty when there is none or it lacks
// the header.
std::string LoopbackWebSocketServer::handshakeHeader(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _handshakes.empty() ? std::string() : headerValue(_handshakes.front().headers, name);
}

std::vector<LoopbackWebSocketServer::Message> LoopbackWebSocketServer::getReceived() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _received;
}

bool LoopbackWebSocketServer::waitForReceived(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _received.size() >= count; });
}

std::vector<LoopbackWebSocketServer::Frame> LoopbackWebSocketServer::getFrames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _frames;
}

size_t LoopbackWebSocketServer::getClosedConnections() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _closedConnections;
}

bool LoopbackWebSocketServer::waitForClosedConnections(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _closedConnections >= count; });
}

// Changes the count under the mutex that waitForClosedConnections tests it with, so a waiter
// cannot miss the change. Failed handshakes are counted too.
void LoopbackWebSocketServer::recordClosed()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_closedConnections;
    }
    _changed.notify_all();
}

void LoopbackWebSocketServer::serve()
{
    while (!_stopping)
    {
        pollfd waiting[2] = {{_listener, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0)
            continue;
        if (waiting[1].revents != 0)
            break;
        const int fd = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            handleConnection(fd);
    }
}

bool LoopbackWebSocketServer::handshake(Connection& connection)
{
    size_t end = std::string::npos;
    while ((end = connection.buffer().find("\r\n\r\n")) == std::string::npos)
    {
        // Asking for one byte more than is buffered means waiting for any new data. The size test
        // ends a head that never finishes.
        if (connection.buffer().size() > 64 * 1024 || !connection.need(connection.buffer().size() + 1))
            return false;
    }
    // Takes the head with its blank line and no more, so frames sent right behind it stay buffered
    // for the frame loop.
    const std::string head = connection.take(end + 4);
    Handshake request;
    size_t lineStart = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineStart);
    const size_t space = requestLine.find(' ');
    request.path = requestLine.substr(space + 1, requestLine.rfind(' ') - space - 1);
    // Starts after the request line. The last header's line break sits at `end`, so the step past
    // it leaves the loop.
    for (lineStart += 2; lineStart < end;)
    {
        const size_t lineEnd = head.find("\r\n", lineStart);
        request.headers.push_back(head.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 2;
    }
    const std::string protocols = headerValue(request.headers, "Sec-WebSocket-Protocol");
    const std::string extensions = headerValue(request.headers, "Sec-WebSocket-Extensions");
    std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Accept: " +
                         acceptKey(headerValue(request.headers, "Sec-WebSocket-Key")) + "\r\n";
    // Picks the first protocol the client offered: "chat, superchat" is answered with "chat".
    if (!protocols.empty())
        answer += "Sec-WebSocket-Protocol: " + protocols.substr(0, protocols.find_first_of(", ")) + "\r\n";
    // Decided anew for each connection, and needs both the option and the client's offer.
    _deflate = _options.acceptDeflate && extensions.find("permessage-deflate") != std::string::npos;
    // No context takeover in either direction means each message is compressed on its own, which
    // fits deflateMessage and inflateMessage starting a new zlib stream per call.
    if (_deflate)
        answer += "Sec-WebSocket-Extensions: permessage-deflate; server_no_context_takeover; "
                  "client_no_context_takeover\r\n";
    // Sent whether or not the client offered anything, and without effect on _deflate, so the
    // frames do not change with it.
    if (!_options.answerExtensions.empty())
        answer += "Sec-WebSocket-Extensions: " + _options.answerExtensions + "\r\n";
    if (_options.extraHeaderBytes > 0)
        answer += "X-Padding: " + std::string(_options.extraHeaderBytes, 'p') + "\r\n";
    // Without the blank line the client never sees the end of the headers, and the X-More lines
    // below keep them growing.
    if (!_options.endlessHandshake)
        answer += "\r\n";
    // Recorded before the answer goes out, so a test whose client has connected already finds the
    // handshake here.
    if (_options.keepRecords)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _handshakes.push_back(std::move(request));
    }
    _changed.notify_all();
    if (!connection.writeAll(answer, 0))
        return false;
    if (!_options.endlessHandshake)
        return true;
    connection.writeUntilClosed("X-More: " + std::string(100, 'm') + "\r\n");
    return false;
}

void LoopbackWebSocketServer::sendMessage(Connection& connection, const Message& message)
{
    const std::string payload = _deflate ? deflateMessage(message.bytes) : message.bytes;
    const size_t fragments = static_cast<size_t>(std::max(1, _options.fragments));
    // Rounds up: 10 bytes in 3 fragments give a step of 4 and frames of 4, 4 and 2. Short payloads
    // may need fewer frames than asked for: 4 bytes in 3 fragments give a step of 2 and two
    // frames.
    const size_t step = std::max<size_t>(1, (payload.size() + fragments - 1) / fragments);
    size_t offset = 0;
    bool first = true;
    // Runs at least once, so an empty message still goes out as one final frame of length 0.
    do
    {
        const size_t count = std::min(step, payload.size() - offset);
        const bool last = offset + count >= payload.size();
        std::string frame;
        // Only the first frame carries the message type, 2 for binary or 1 for text; later ones
        // are continuations, 0. The last gets the final bit 0x80, and compression is marked by
        // 0x40 on the first alone. A text message in one frame starts with 0x81, or 0xc1 when
        // compressed.
        unsigned char head = first ? (message.binary ? 0x2 : 0x1) : 0x0;
        if (last)
            head |= 0x80;
        if (first && _deflate)
            head |= 0x40;
        frame.push_back(static_cast<char>(head));
        // Lengths up to 125 fit in the second byte. 126 announces two length bytes and 127 eight,
        // high byte first: 300 is sent as 126, 1, 44. The mask bit stays clear, as servers send
        // unmasked.
        if (count < 126)
            frame.push_back(static_cast<char>(count));
        else if (count < 65536)
        {
            frame.push_back(static_cast<char>(126));
            frame.push_back(static_cast<char>(count >> 8));
            frame.push_back(static_cast<char>(count & 0xff));
        }
        else
        {
            frame.push_back(static_cast<char>(127));
            for (int shift = 56; shift >= 0; shift -= 8)
                frame.push_back(static_cast<char>((static_cast<uint64_t>(count) >> shift) & 0xff));
        }
        frame.append(payload, offset, count);
        connection.writeAll(frame, _options.writePiece);
        offset += count;
        first = false;
    } while (offset < payload.size());
}

void LoopbackWebSocketServer::handleConnection(int fd)
{
    // Owns the descriptor from here on, so every return below closes it.
    Connection connection(fd, _tls, _stopping, _wakePipe[0]);
    if (!connection.acceptTls() || !handshake(connection))
    {
        recordClosed();
        return;
    }
    // Written as it stands, with no frame around it, so a test can supply any bytes, even a
    // malformed frame.
    if (!_options.afterHandshake.empty())
        connection.writeAll(_options.afterHandshake, 0);
    for (const Message& message : _options.greeting)
        sendMessage(connection, message);

    // Both outlive a single pass of the loop because a message may be spread over several frames.
    Message joined;
    bool compressed = false;
    while (connection.need(2))
    {
        const auto first = static_cast<unsigned char>(connection.buffer()[0]);
        const auto second = static_cast<unsigned char>(connection.buffer()[1]);
        size_t headerLength = 2;
        uint64_t length = second & 0x7f;
        if (length >= 126)
            headerLength += length == 126 ? 2 : 8;
        const bool masked = (second & 0x80) != 0;
        // The extended length and the four mask bytes must be buffered before they are read below;
        // the first two bytes stay in the buffer until the whole header is taken.
        if (!connection.need(headerLength + (masked ? 4 : 0)))
            break;
        if (length >= 126)
        {
            uint64_t extended = 0;
            for (size_t i = 2; i < headerLength; ++i)
                extended = (extended << 8) | static_cast<unsigned char>(connection.buffer()[i]);
            length = extended;
        }
        // Checked before need, which would otherwise go on buffering toward whatever length the
        // peer announced.
        if (length > kMaxFrameBytes)
            break;
        const std::string head = connection.take(headerLength + (masked ? 4 : 0));
        if (!connection.need(static_cast<size_t>(length)))
            break;
        std::string payload = connection.take(static_cast<size_t>(length));
        if (masked)
        {
            // The mask key is the last four bytes of the header, and byte i of the payload is
            // XORed with key byte i % 4.
            for (size_t i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<char>(payload[i] ^ head[headerLength + i % 4]);
        }
        const int opcode = first & 0x0f;
        if (_options.keepRecords)
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // The payload is kept only for control frames, those with opcode bit 0x8; for data
            // frames the size is enough, as the bytes go into the joined message.
            _frames.push_back(Frame{opcode, (first & 0x80) != 0, payload.size(),
                                    (opcode & 0x8) != 0 ? payload : std::string()});
        }
        if (opcode == 0x8)
        {
            std::string reply("\x88", 1);
            // Control frames may carry at most 125 bytes, which also keeps the length in this
            // single byte.
            reply.push_back(static_cast<char>(std::min<size_t>(payload.size(), 125)));
            reply.append(payload, 0, std::min<size_t>(payload.size(), 125));
            connection.writeAll(reply, 0);
            break;
        }
        if (opcode == 0x9)
        {
            std::string pong("\x8a", 1);
            pong.push_back(static_cast<char>(std::min<size_t>(payload.size(), 125)));
            pong.append(payload, 0, std::min<size_t>(payload.size(), 125));
            connection.writeAll(pong, 0);
            // Leaves the joined message alone, since a ping may arrive between two fragments of
            // it.
            continue;
        }
        // A text or binary frame starts a new message and settles its type and compression; a
        // continuation frame adds to the current one, and other opcodes are ignored.
        if (opcode == 0x1 || opcode == 0x2)
        {
            joined = Message{opcode == 0x2, {}};
            compressed = (first & 0x40) != 0;
        }
        else if (opcode != 0x0)
            continue;
        joined.bytes += payload;
        if ((first & 0x80) == 0)
            continue;
        // Only once the last fragment is in, because the compressed stream runs across the frames
        // and the pieces cannot be inflated one by one.
        if (compressed)
            joined.bytes = inflateMessage(joined.bytes);
        if (_options.keepRecords)
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _received.push_back(joined);
        }
        _changed.notify_all();
        // The echo goes through sendMessage, so it is compressed and split by this server's own
        // options and not as the client sent it.
        if (_options.echo)
            sendMessage(connection, joined);
    }
    recordClosed();
}

} // namespace tesmo::test
