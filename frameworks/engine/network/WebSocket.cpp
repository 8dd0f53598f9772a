#include "network/WebSocket.h"

#include "core/Log.h"
#include "network/CurlSetup.h"
#include "network/HttpClient.h"
#include "network/HttpHeaderRules.h"
#include "network/LoggedUrl.h"
#include "network/WebSocketCloseFrame.h"
#include "network/WebSocketLibrary.h"
#include "network/WebSocketLibraryLog.h"
#include "network/WebSocketReadTap.h"
#include "network/WsThreadHelper.h"
#include "platform/linux/DeploymentSettings.h"

#include <libwebsockets.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace tesmo::network
{

namespace
{

int socketCallback(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t length)
{
    if (wsi == nullptr)
        return 0;
    lws_context* context = lws_get_context(wsi);
    auto* socket = context != nullptr ? static_cast<WebSocket*>(lws_context_user(context)) : nullptr;
    return socket != nullptr ? socket->onSocketCallback(wsi, static_cast<int>(reason), in, length) : 0;
}

// The sockets with a service thread, in the order they started; main thread only. Never
// destroyed: a socket a script still holds outlives the static destructors.
std::vector<WebSocket*>& liveSockets()
{
    static auto* sockets = new std::vector<WebSocket*>();
    return *sockets;
}

size_t maxMessageSetting()
{
    const std::optional<std::string> text = platform::readDeploymentSetting(WebSocket::kMaxMessageSetting);
    if (!text)
        return WebSocket::kDefaultMaxMessageBytes;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text->c_str(), &end, 10);
    if (errno != 0 || end == text->c_str() || *end != '\0' || value == 0 || text->front() == '-')
        return WebSocket::kDefaultMaxMessageBytes;
    return static_cast<size_t>(std::min<unsigned long long>(value, SIZE_MAX));
}

} // namespace

struct WebSocket::HandshakeTimer
{
    lws_sorted_usec_list_t entry; // first: the library hands back its address
    WebSocket* socket = nullptr;

    static void fire(lws_sorted_usec_list_t* entry)
    {
        WebSocket* socket = reinterpret_cast<HandshakeTimer*>(entry)->socket;
        if (socket->getReadyState() != State::CONNECTING)
            return;
        char why[64];
        std::snprintf(why, sizeof why, "gave up: no handshake within %.3g s",
                      static_cast<double>(socket->_handshakeTimeout.count()) / 1000);
        socket->failConnection(why);
        // The service loop sees the new state only once the library's wait returns.
        lws_cancel_service(socket->_context);
    }
};

WebSocket::WebSocket() = default;

WebSocket::~WebSocket()
{
    _delegate = nullptr;
    if (_helper != nullptr)
    {
        std::erase(liveSockets(), this);
        _helper->stopDelivery();
        shutDownService();
        _helper->forgetSocket();
        _helper->release();
        _helper = nullptr;
    }
}

bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols)
{
    if (_helper != nullptr)
        return true;
    WebSocketLibrary::setUpOnce();
    _delegate = &delegate;
    _url = WebSocketUrl::parse(url);
    _urlText = url;
    if (!_url.valid)
        log("WebSocket refused the URL \"%s\": %s", loggableUrl(url).c_str(), _url.refusal.c_str());
    if (protocols != nullptr &&
        !std::all_of(protocols->begin(), protocols->end(), HttpHeaderRules::isValidName))
    {
        // A protocol name goes into a handshake header: only HTTP tokens may.
        log("WebSocket refused a protocol name that is not an HTTP token, for \"%s\"",
            loggableUrl(url).c_str());
        _url.valid = false;
    }
    _maxMessageBytes = maxMessageSetting();
    _handshakeTimeout = HttpClient::readConnectTimeout();
    _caBundlePath = CurlSetup::caBundlePath();
    _joiner = std::make_unique<WebSocketMessageJoiner>(_maxMessageBytes);
    if (protocols != nullptr && !protocols->empty())
        _protocolNames = *protocols;
    else
        _protocolNames = {"default-protocol"};
    if (_url.valid && !handshakeFits())
    {
        // The library would fail it half made, and keep some of what it made until the end.
        log("WebSocket refused the URL \"%s\": its path, host and protocols take more than %zu bytes",
            loggableUrl(url).c_str(), kLongestHandshakeParts);
        _url.valid = false;
    }
    _protocols = std::make_unique<lws_protocols[]>(_protocolNames.size() + 1);
    for (size_t i = 0; i <= _protocolNames.size(); ++i)
        std::memset(&_protocols[i], 0, sizeof(lws_protocols));
    for (size_t i = 0; i < _protocolNames.size(); ++i)
    {
        _protocols[i].name = _protocolNames[i].c_str();
        _protocols[i].callback = socketCallback;
    }
    setState(State::CONNECTING);
    // Room for two of the longest messages: a burst of small ones beyond that closes the socket.
    const size_t maxWaitingBytes = _maxMessageBytes > SIZE_MAX / 2 ? SIZE_MAX : _maxMessageBytes * 2;
    _helper = new WsThreadHelper(this, maxWaitingBytes);
    _helper->createThread([this] { serviceThreadBody(); });
    liveSockets().push_back(this);
    return true;
}

bool WebSocket::handshakeFits() const
{
    size_t bytes = _url.path.size() + 2 * _url.hostHeader.size();
    for (const std::string& name : _protocolNames)
        bytes += name.size() + 2;
    return bytes <= kLongestHandshakeParts;
}

bool WebSocket::closeAllAtExit(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // All are told first, so that their threads wind down side by side within the one bound.
    for (WebSocket* socket : liveSockets())
        socket->stopServiceQuietly();
    bool allEnded = true;
    for (WebSocket* socket : liveSockets())
    {
        if (socket->_helper->joinThreadBy(deadline))
            continue;
        log("WebSocket to \"%s\" was still starting or closing %lld ms after the program's end",
            loggableUrl(socket->_urlText).c_str(), static_cast<long long>(bound.count()));
        allEnded = false;
    }
    return allEnded;
}

bool WebSocket::anyServiceThreadRunning()
{
    const std::vector<WebSocket*>& sockets = liveSockets();
    return std::any_of(sockets.begin(), sockets.end(),
                       [](const WebSocket* socket) { return socket->_helper->threadRunning(); });
}

void WebSocket::send(const std::string& message)
{
    if (getReadyState() != State::OPEN || _helper == nullptr)
        return;
    WsMessage queued;
    queued.kind = WsMessage::SendText;
    queued.bytes = message;
    _helper->sendMessageToSubThread(std::move(queued));
    wakeServiceThread();
}

void WebSocket::send(const unsigned char* binaryMessage, unsigned int length)
{
    if (getReadyState() != State::OPEN || _helper == nullptr || (binaryMessage == nullptr && length > 0))
        return;
    WsMessage queued;
    queued.kind = WsMessage::SendBinary;
    queued.binary = true;
    if (length > 0)
        queued.bytes.assign(reinterpret_cast<const char*>(binaryMessage), length);
    _helper->sendMessageToSubThread(std::move(queued));
    wakeServiceThread();
}

void WebSocket::close()
{
    if (_helper != nullptr)
        _helper->stopDelivery();
    if (_closeReported || _helper == nullptr)
        return;
    _closeReported = true;
    shutDownService();
    // Inside one of its own notices the helper lets go once that notice returns.
    if (!_helper->isDelivering())
        releaseService();
    // Last: the delegate may destroy the socket here.
    if (_delegate != nullptr)
        _delegate->onClose(this);
}

void WebSocket::releaseService()
{
    if (_helper == nullptr)
        return;
    std::erase(liveSockets(), this);
    _helper->stopDelivery();
    _helper->forgetSocket();
    _helper->release();
    _helper = nullptr;
    _joiner.reset();
    _handshakeTimer.reset();
    _protocols.reset();
}

void WebSocket::destroyWhenIdle()
{
    if (_helper != nullptr && _helper->isDelivering())
    {
        _helper->destroySocketAfterDelivery();
        return;
    }
    delete this;
}

void WebSocket::shutDownService()
{
    setState(State::CLOSED);
    wakeServiceThread();
    _helper->joinThread();
}

void WebSocket::stopServiceQuietly()
{
    _helper->stopDelivery();
    setState(State::CLOSED);
    wakeServiceThread();
}

void WebSocket::wakeServiceThread()
{
    std::lock_guard<std::mutex> lock(_contextMutex);
    if (_context != nullptr)
        lws_cancel_service(_context);
}

void WebSocket::queueToMainThread(WsMessage message)
{
    _helper->sendMessageToUIThread(std::move(message));
}

void WebSocket::failConnection(const std::string& why, const std::string& named)
{
    // A socket the game closed is not failing: the library only ends what is left of it.
    std::string line;
    if (!_failureQueued && !why.empty() && getReadyState() != State::CLOSED)
    {
        const std::string library = _libraryLog != nullptr ? _libraryLog->takeReason(named) : std::string();
        line = "WebSocket to \"" + loggableUrl(_urlText) + "\" " + why;
        if (!library.empty())
            line += " (the WebSocket library wrote: " + library + ")";
    }
    // The state moves first: the main thread may deliver the error before this thread runs on.
    int current = _readyState.load();
    while (current != static_cast<int>(State::CLOSED) &&
           !_readyState.compare_exchange_weak(current, static_cast<int>(State::CLOSING)))
    {
    }
    reportFailure(std::move(line));
}

void WebSocket::reportFailure(std::string line)
{
    if (_failureQueued)
        return;
    _failureQueued = true;
    WsMessage failed;
    failed.kind = WsMessage::Failed;
    failed.bytes = std::move(line);
    queueToMainThread(std::move(failed));
}

void WebSocket::reportClosed()
{
    if (_closeQueued)
        return;
    _closeQueued = true;
    WsMessage closed;
    closed.kind = WsMessage::Closed;
    queueToMainThread(std::move(closed));
}

void WebSocket::serviceThreadBody()
{
    WebSocketLibraryLog libraryLog(loggableUrl(_urlText));
    _libraryLog = &libraryLog;
    const WebSocketReadTap::Scope reads(_url.secure ? WebSocketReadTap::Source::Tls
                                                    : WebSocketReadTap::Source::Plain,
                                        &WebSocket::watchServerBytes, this);
    onSubThreadStarted();
    while (!onSubThreadLoop())
    {
    }
    destroyContext();
    onSubThreadEnded();
    // A socket that failed before it had a connection to lose still hears its close.
    if (getReadyState() != State::CLOSED)
        reportClosed();
    _libraryLog = nullptr;
}

void WebSocket::onSubThreadStarted()
{
    if (!_url.valid)
    {
        failConnection({}); // init logged why
        return;
    }
    lws_context* context = createContext();
    if (context == nullptr)
    {
        failConnection("failed: the WebSocket library could not start");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_contextMutex);
        _context = context;
    }
    lws_vhost* host = createHost(context);
    if (host == nullptr)
    {
        failConnection("failed: the WebSocket library could not start");
        return;
    }
    if (getReadyState() != State::CONNECTING)
        return;

    std::string joinedProtocols;
    for (const std::string& name : _protocolNames)
        joinedProtocols += (joinedProtocols.empty() ? "" : ", ") + name;
    lws_client_connect_info connection;
    std::memset(&connection, 0, sizeof connection);
    connection.context = context;
    connection.vhost = host;
    connection.address = _url.host.c_str();
    connection.port = static_cast<int>(_url.port);
    // Verification stays on: neither self-signed certificates nor other host names pass.
    connection.ssl_connection = _url.secure ? LCCSCF_USE_SSL : 0;
    connection.path = _url.path.c_str();
    connection.host = _url.hostHeader.c_str();
    connection.origin = _url.hostHeader.c_str();
    connection.protocol = joinedProtocols.c_str();
    connection.ietf_version_or_minus_one = -1;
    connection.pwsi = &_wsi;
    if (lws_client_connect_via_info(&connection) == nullptr)
    {
        failConnection("failed: the WebSocket library could not start the connection");
        return;
    }
    startHandshakeTimer();
}

lws_context* WebSocket::createContext()
{
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.gid = -1;
    info.uid = -1;
    info.user = this;
    // No host made with the context, and no process-wide TLS set-up: WebSocketLibrary::setUpOnce
    // did that once; redone here it would cost every live context its TLS state.
    info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
    // The library's own time-outs come after the handshake's, which is ours to report.
    const auto handshakeSeconds = std::chrono::ceil<std::chrono::seconds>(_handshakeTimeout).count();
    info.timeout_secs = static_cast<unsigned>(std::max<long long>(20, handshakeSeconds + 5));
    info.connect_timeout_secs = info.timeout_secs;
    // Left at its default, the library sizes two tables of every descriptor the process may open
    // (some 300 KB, and time to fill and free them) for a context with one connection.
    info.fd_limit_per_thread = WebSocketLibrary::kSocketContextDescriptors;
    return lws_create_context(&info);
}

lws_vhost* WebSocket::createHost(lws_context* context)
{
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = _protocols.get();
    // No extension is offered: once compression is agreed, the library hands a message the
    // server sent uncompressed (as servers may, small ones often) to the socket again and
    // again. A server's answer naming one fails the handshake.
    // Read at a host, this option only makes the host's client TLS state, which goes with the
    // context. A plain connection goes without: making it reads every certificate of the store.
    if (!_url.secure)
        return lws_create_vhost(context, &info);
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    if (!_caBundlePath.empty())
        info.client_ssl_ca_filepath = _caBundlePath.c_str();
    return lws_create_vhost(context, &info);
}

void WebSocket::startHandshakeTimer()
{
    _handshakeTimer = std::make_unique<HandshakeTimer>();
    std::memset(&_handshakeTimer->entry, 0, sizeof _handshakeTimer->entry);
    _handshakeTimer->socket = this;
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(_handshakeTimeout);
    lws_sul_schedule(_context, 0, &_handshakeTimer->entry, &HandshakeTimer::fire,
                     static_cast<lws_usec_t>(microseconds.count()));
}

void WebSocket::stopHandshakeTimer()
{
    if (_handshakeTimer != nullptr)
        lws_sul_cancel(&_handshakeTimer->entry);
}

bool WebSocket::onSubThreadLoop()
{
    const State state = getReadyState();
    if (state == State::CLOSING || state == State::CLOSED)
    {
        destroyContext();
        return true;
    }
    lws_context* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(_contextMutex);
        context = _context;
    }
    if (context == nullptr)
        return true;
    // Sleeps in the library until traffic arrives or the main thread wakes it.
    lws_service(context, 0);
    failOnRefusedFrame();
    return false;
}

void WebSocket::onSubThreadEnded() {}

void WebSocket::destroyContext()
{
    std::lock_guard<std::mutex> lock(_contextMutex);
    if (_context == nullptr)
        return;
    stopHandshakeTimer();
    lws_context_destroy(_context);
    _context = nullptr;
    _wsi = nullptr;
}

int WebSocket::onSocketCallback(lws* wsi, int reason, void* in, size_t length)
{
    switch (reason)
    {
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
    {
        const std::string said = in != nullptr ? std::string(static_cast<const char*>(in)) : std::string();
        failConnection("failed: " + (said.empty() ? std::string("the connection could not be made") : said),
                       said);
        break;
    }
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
        if (getReadyState() == State::CONNECTING)
        {
            if (_libraryLog != nullptr)
                _libraryLog->connectionProgressed();
            stopHandshakeTimer();
            _wsi = wsi;
            setState(State::OPEN);
            WsMessage opened;
            opened.kind = WsMessage::Opened;
            queueToMainThread(std::move(opened));
        }
        break;
    case LWS_CALLBACK_CLIENT_APPEND_HANDSHAKE_HEADER:
        // The answer to this handshake comes next.
        _serverFrames.restart();
        break;
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
        return acceptPeerClose(in, length) ? 0 : -1;
    case LWS_CALLBACK_CLIENT_CLOSED:
        if (!failOnRefusedFrame() && getReadyState() == State::OPEN && !_peerSentClose)
            endedWithoutCloseFrame(wsi);
        if (wsi == _wsi)
            _wsi = nullptr;
        // A failed connection stays closing, as the error found it.
        if (getReadyState() == State::CLOSING)
            reportClosed();
        else if (getReadyState() != State::CLOSED)
        {
            setState(State::CLOSED);
            reportClosed();
        }
        break;
    case LWS_CALLBACK_WSI_DESTROY:
        if (wsi == _wsi)
            _wsi = nullptr;
        break;
    case LWS_CALLBACK_CLIENT_RECEIVE:
        // Refusing a message ends the connection.
        return receivePiece(wsi, static_cast<const char*>(in), length) ? 0 : -1;
    case LWS_CALLBACK_CLIENT_WRITEABLE:
        writeNextFrame(wsi);
        break;
    case LWS_CALLBACK_PROTOCOL_DESTROY:
        if (getReadyState() == State::CONNECTING)
            failConnection("failed: the connection ended before it opened");
        if (getReadyState() == State::CLOSING)
            reportClosed();
        break;
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
        if (_wsi != nullptr && getReadyState() == State::OPEN)
        {
            std::lock_guard<std::mutex> lock(_helper->subThreadMutex());
            if (!_helper->subThreadMessages().empty())
                lws_callback_on_writable(_wsi);
        }
        break;
    default:
        break;
    }
    return 0;
}

size_t WebSocket::watchServerBytes(void* socket, const char* bytes, size_t length)
{
    auto* self = static_cast<WebSocket*>(socket);
    const size_t kept = self->_serverFrames.watch(bytes, length);
    // The failure waits until the library has handed on what came before the refused frame; it
    // may have nothing more to read, so its wait ends now.
    if (kept < length && !self->_serverFrames.problem().empty())
        lws_cancel_service(self->_context);
    return kept;
}

bool WebSocket::failOnRefusedFrame()
{
    if (_serverFrames.problem().empty())
        return false;
    failConnection("failed: " + _serverFrames.problem());
    return true;
}

bool WebSocket::acceptPeerClose(void* payload, size_t length)
{
    _peerSentClose = true;
    const std::optional<unsigned> sent = _serverFrames.lastCloseCode();
    if (payload != nullptr && length >= 2 && sent)
    {
        auto* code = static_cast<unsigned char*>(payload);
        code[0] = static_cast<unsigned char>(*sent >> 8);
        code[1] = static_cast<unsigned char>(*sent & 0xff);
    }
    const std::string problem = WebSocketCloseFrame::problemWith(
        std::string_view(static_cast<const char*>(payload), payload != nullptr ? length : 0));
    if (problem.empty())
        return true;
    failConnection("failed: " + problem);
    return false;
}

void WebSocket::endedWithoutCloseFrame(lws* wsi)
{
    // A server that went leaves the socket at its end (or reset); one still there, with or
    // without bytes waiting, was left by the library, which refused something it sent.
    const int fd = lws_get_socket_fd(wsi);
    char next = 0;
    const ssize_t peeked = fd >= 0 ? ::recv(fd, &next, 1, MSG_PEEK | MSG_DONTWAIT) : 0;
    if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
        return;
    failConnection("failed: the WebSocket library ended the connection over a frame the server sent that "
                   "breaks the protocol");
}

bool WebSocket::receivePiece(lws* wsi, const char* bytes, size_t length)
{
    if (_libraryLog != nullptr)
        _libraryLog->connectionProgressed();
    const size_t stillToCome = lws_remaining_packet_payload(wsi);
    const bool lastPiece = lws_is_final_fragment(wsi) != 0 && stillToCome == 0;
    switch (_joiner->addPiece(bytes, length, lws_frame_is_binary(wsi) != 0, lastPiece, stillToCome))
    {
    case WebSocketMessageJoiner::Result::Incomplete:
        break;
    case WebSocketMessageJoiner::Result::Complete:
    {
        WsMessage received;
        received.kind = WsMessage::Received;
        received.binary = _joiner->isBinary();
        received.bytes = _joiner->takeMessage();
        if (_helper->queueReceivedMessage(std::move(received)))
            break;
        refuseMessage(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, "message too big",
                      "closed: the server sent messages faster than they were taken");
        return false;
    }
    case WebSocketMessageJoiner::Result::TooLarge:
        refuseMessage(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, "message too big",
                      "closed: a message was longer than " + std::to_string(_maxMessageBytes) + " bytes");
        return false;
    case WebSocketMessageJoiner::Result::NotUtf8:
        refuseMessage(wsi, LWS_CLOSE_STATUS_INVALID_PAYLOAD, "text not UTF-8",
                      "failed: a text message from the server was not UTF-8");
        return false;
    }
    return true;
}

void WebSocket::refuseMessage(lws* wsi, int status, const char* text, const std::string& why)
{
    lws_close_reason(wsi, static_cast<lws_close_status>(status),
                     reinterpret_cast<unsigned char*>(const_cast<char*>(text)), std::strlen(text));
    failConnection(why);
}

void WebSocket::writeNextFrame(lws* wsi)
{
    std::lock_guard<std::mutex> lock(_helper->subThreadMutex());
    std::deque<WsMessage>& waiting = _helper->subThreadMessages();
    if (waiting.empty())
        return;
    WsMessage& message = waiting.front();
    const size_t count = std::min(message.bytes.size() - message.issued, kFramePayloadBytes);
    std::vector<unsigned char> frame(LWS_PRE + count);
    if (count > 0)
        std::memcpy(frame.data() + LWS_PRE, message.bytes.data() + message.issued, count);
    int mode = message.issued == 0 ? (message.kind == WsMessage::SendText ? LWS_WRITE_TEXT : LWS_WRITE_BINARY)
                                   : LWS_WRITE_CONTINUATION;
    if (message.issued + count < message.bytes.size())
        mode |= LWS_WRITE_NO_FIN;
    const int written = lws_write(wsi, frame.data() + LWS_PRE, count, static_cast<lws_write_protocol>(mode));
    if (written < 0 || static_cast<size_t>(written) < count)
        return; // stays queued; the connection is failing
    message.issued += count;
    if (message.issued == message.bytes.size())
        waiting.pop_front();
    // One frame per writable callback; ask again only while something waits.
    if (!waiting.empty())
        lws_callback_on_writable(wsi);
}

void WebSocket::onUIThreadReceiveMessage(WsMessage* message)
{
    switch (message->kind)
    {
    case WsMessage::Opened:
        if (_delegate != nullptr)
            _delegate->onOpen(this);
        break;
    case WsMessage::Received:
    {
        Data data;
        data.bytes = message->bytes.data();
        data.len = static_cast<ssize_t>(message->bytes.size());
        data.isBinary = message->binary;
        if (_delegate != nullptr)
            _delegate->onMessage(this, data);
        break;
    }
    case WsMessage::Failed:
        // Written as the error is delivered: a socket the game closed first hears of no failure.
        if (!message->bytes.empty())
            log("%s", message->bytes.c_str());
        if (_delegate != nullptr)
            _delegate->onError(this, ErrorCode::CONNECTION_FAILURE);
        break;
    case WsMessage::Closed:
        if (_closeReported)
            break;
        _closeReported = true;
        _helper->joinThread();
        if (_delegate != nullptr)
            _delegate->onClose(this);
        break;
    default:
        break;
    }
}

} // namespace tesmo::network
