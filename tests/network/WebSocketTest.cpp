#include "network/WebSocketTestSupport.h"

#include "support/HeapAllocationMeter.h"
#include "support/LoopbackWebSocketServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TestCertificateAuthority.h"

#include "network/WsThreadHelper.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tesmo::test
{
namespace
{

using network::WebSocket;
using Message = LoopbackWebSocketServer::Message;

class WebSocketTest : public ::testing::Test
{
protected:
    // A socket to the URL, run until it opened (or failed).
    std::unique_ptr<WebSocket> open(const std::string& url,
                                    const std::vector<std::string>* protocols = nullptr)
    {
        auto socket = std::make_unique<WebSocket>();
        socket->init(_delegate, url, protocols);
        EXPECT_TRUE(runFramesUntil([&] { return !_delegate.events.empty(); })) << url;
        return socket;
    }

    RecordingWebSocketDelegate _delegate;
};

TEST_F(WebSocketTest, MessagesEchoWithTheirTypeAndEveryByte)
{
    LoopbackWebSocketServer server;
    ASSERT_TRUE(server.isRunning());
    auto socket = open(server.url("/echo"));
    ASSERT_EQ(_delegate.events, std::vector<std::string>{"open"});
    EXPECT_EQ(socket->getReadyState(), WebSocket::State::OPEN);
    const unsigned char binary[] = {0, 128, 255, 0};
    socket->send(binary, sizeof binary);
    socket->send("hello");
    const std::string longText(2049, 'x');
    socket->send(longText);
    socket->send(std::string());
    ASSERT_TRUE(runFramesUntil([&] { return _delegate.messages.size() == 4; }));
    EXPECT_EQ(_delegate.events, (std::vector<std::string>{"open", "binary", "text", "text", "text"}));
    EXPECT_EQ(_delegate.messages[0], std::string("\0\x80\xff\0", 4));
    EXPECT_EQ(_delegate.messages[1], "hello");
    EXPECT_EQ(_delegate.messages[2], longText);
    EXPECT_EQ(_delegate.messages[3], "");
    EXPECT_EQ(_delegate.textEndsWithZero, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(server.handshakeHeader("Host"), "127.0.0.1:" + std::to_string(server.getPort()));
    EXPECT_EQ(server.handshakeHeader("Origin"), "http://127.0.0.1:" + std::to_string(server.getPort()))
        << "servers that check where a client comes from read it";
    EXPECT_EQ(server.getHandshakes().front().path, "/echo");
}

// Outgoing frames carry at most 2048 bytes: a longer message goes out as continuation frames.
TEST_F(WebSocketTest, LongMessagesGoOutIn2048ByteFrames)
{
    LoopbackWebSocketServer server;
    auto socket = open(server.url("/"));
    socket->send(std::string(2048, 'a'));
    socket->send(std::string(2049, 'b'));
    const std::string binary(4097, '\0');
    socket->send(reinterpret_cast<const unsigned char*>(binary.data()), static_cast<unsigned>(binary.size()));
    ASSERT_TRUE(server.waitForReceived(3, std::chrono::seconds(5)));
    std::vector<std::string> frames;
    for (const auto& frame : server.getFrames())
        frames.push_back(std::to_string(frame.opcode) + (frame.fin ? " fin " : " ") +
                         std::to_string(frame.length));
    EXPECT_EQ(frames,
              (std::vector<std::string>{"1 fin 2048", "1 2048", "0 fin 1", "2 2048", "0 2048", "0 fin 1"}));
    EXPECT_EQ(server.getReceived()[2].bytes, binary);
}

// A socket that records the notices its helper hands it, to watch the delivery alone.
class NoticeRecordingSocket : public WebSocket
{
public:
    void onUIThreadReceiveMessage(network::WsMessage* message) override { notices.push_back(message->bytes); }
    std::vector<std::string> notices;
};

network::WsMessage receivedNotice(std::string bytes)
{
    network::WsMessage notice;
    notice.kind = network::WsMessage::Received;
    notice.bytes = std::move(bytes);
    return notice;
}

// Every waiting notice goes out in one frame, in order, up to the frame's budget of bytes; a long
// one still goes, alone.
TEST(WsThreadHelperTest, AFrameDeliversTheWaitingNoticesUpToItsBudget)
{
    using network::WsThreadHelper;
    NoticeRecordingSocket socket;
    auto* helper = new WsThreadHelper(&socket, 64 * 1024 * 1024);
    for (const char* text : {"1", "2", "3"})
        helper->sendMessageToUIThread(receivedNotice(text));
    helper->update(0.016f);
    EXPECT_EQ(socket.notices, (std::vector<std::string>{"1", "2", "3"}));

    const size_t large = WsThreadHelper::kFrameBudgetBytes / 2 + 1;
    for (char letter : {'a', 'b', 'c'})
        helper->sendMessageToUIThread(receivedNotice(std::string(large, letter)));
    helper->sendMessageToUIThread(receivedNotice(std::string(3 * WsThreadHelper::kFrameBudgetBytes, 'd')));
    size_t frames = 0;
    std::vector<size_t> deliveredByFrame;
    while (socket.notices.size() < 7 && frames++ < 10)
    {
        const size_t before = socket.notices.size();
        helper->update(0.016f);
        deliveredByFrame.push_back(socket.notices.size() - before);
    }
    // The budget is looked at before each notice: the long one goes after "c".
    EXPECT_EQ(deliveredByFrame, (std::vector<size_t>{2, 2}));
    helper->stopDelivery();
    helper->release();
}

// Received messages wait within their bound: past it the socket is told no, except for a first
// waiting message, which always fits.
TEST(WsThreadHelperTest, ReceivedMessagesWaitWithinTheirBound)
{
    using network::WsThreadHelper;
    NoticeRecordingSocket socket;
    const size_t bound = 4 * WsThreadHelper::kNoticeOverheadBytes + 100;
    auto* helper = new WsThreadHelper(&socket, bound);
    EXPECT_TRUE(helper->queueReceivedMessage(receivedNotice(std::string(2 * bound, 'x'))));
    EXPECT_FALSE(helper->queueReceivedMessage(receivedNotice("y")));
    helper->update(0.016f);
    size_t accepted = 0;
    while (accepted < 10 && helper->queueReceivedMessage(receivedNotice("z")))
        ++accepted;
    EXPECT_EQ(accepted, 4u);
    helper->update(0.016f);
    EXPECT_EQ(socket.notices.size(), 5u);
    helper->stopDelivery();
    helper->release();
}

// A server sending faster than the frames take its messages: the socket closes (with 1009
// "message too big") once the waiting messages reach their bound, and reports an error, then the
// close, after the messages that fitted.
TEST_F(WebSocketTest, AFloodPastTheBoundClosesTheSocket)
{
    ScopedEnvironment settings;
    settings.set(WebSocket::kMaxMessageSetting, "4096");
    LoopbackWebSocketServer::Options options;
    options.writePiece = 0;
    options.greeting.assign(2000, Message{false, "flood"});
    LoopbackWebSocketServer server(options);
    ::testing::internal::CaptureStdout();
    WebSocket socket;
    socket.init(_delegate, server.url("/?token=secret"));
    // No frame runs meanwhile: nothing is taken off the list.
    const bool closed = server.waitForClosedConnections(1, std::chrono::seconds(10)) &&
                        runFramesUntil([&] { return _delegate.has("close"); });
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    // The open notice waits in the same list.
    const size_t overhead = network::WsThreadHelper::kNoticeOverheadBytes;
    const size_t fitted = (8192 - overhead) / (5 + overhead);
    EXPECT_EQ(_delegate.count("text"), fitted);
    ASSERT_GE(_delegate.events.size(), 3u);
    EXPECT_EQ(_delegate.events.front(), "open");
    EXPECT_EQ(std::vector<std::string>(_delegate.events.end() - 2, _delegate.events.end()),
              (std::vector<std::string>{"error", "close"}));
    EXPECT_NE(logged.find("closed: the server sent messages faster than they were taken"), std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
}

// What a server does wrong, and the words the client's one line gives for it.
struct Misbehaviour
{
    const char* name;
    std::string afterHandshake;
    size_t extraHeaderBytes = 0;
    bool endlessHandshake = false;
    const char* reason = "";
    std::string answerExtensions;
};

std::string frameHead(unsigned char first, unsigned char second)
{
    return {static_cast<char>(first), static_cast<char>(second)};
}

std::vector<Misbehaviour> misbehaviours()
{
    const char* const refused = "failed: the WebSocket library ended the connection over a frame";
    const char* const masked = "failed: the server sent a masked frame, which only a client may send";
    // "hi" masked with the key 1 2 3 4.
    const std::string maskedText = frameHead(0x81, 0x82) + "\x01\x02\x03\x04" + "\x69\x6b";
    const std::string ping126 = std::string("\x89\x7e\x00\x7e", 4) + std::string(126, 'p');
    return {
        {"RSV1 without an extension", frameHead(0xc1, 5) + "hello", 0, false, refused, ""},
        {"RSV2", frameHead(0xa1, 5) + "hello", 0, false, refused, ""},
        {"RSV3", frameHead(0x91, 5) + "hello", 0, false, refused, ""},
        {"unknown data opcode", frameHead(0x83, 0), 0, false, refused, ""},
        {"unknown control opcode", frameHead(0x8b, 0), 0, false, refused, ""},
        {"close frame of 1 byte", frameHead(0x88, 1) + "\x03", 0, false, "held 1 byte, too short for a code",
         ""},
        // The library puts 1002 in place of these two: the code named is the server's.
        {"close code 1005", frameHead(0x88, 2) + "\x03\xed", 0, false,
         "had the code 1005, which no peer may send", ""},
        {"close code 999", frameHead(0x88, 2) + "\x03\xe7", 0, false,
         "had the code 999, which no peer may send", ""},
        {"close code 5004", frameHead(0x88, 2) + "\x13\x8c", 0, false,
         "had the code 5004, which no peer may send", ""},
        {"close reason not UTF-8", frameHead(0x88, 4) + "\x03\xe8\xff\xfe", 0, false,
         "reason that is not UTF-8", ""},
        {"control frame over 125 bytes", ping126, 0, false, refused, ""},
        {"fragmented control frame", frameHead(0x09, 0), 0, false, refused, ""},
        {"declared length 2^63-1",
         frameHead(0x82, 127) + "\x7f\xff\xff\xff\xff\xff\xff\xff" + std::string(8192, 'x'), 0, false,
         "closed: a message was longer than 16777216 bytes", ""},
        {"declared length 2^64-1",
         frameHead(0x82, 127) + "\xff\xff\xff\xff\xff\xff\xff\xff" + std::string(16, 'x'), 0, false, refused,
         ""},
        {"text not UTF-8", frameHead(0x81, 2) + "\xff\xfe", 0, false,
         "a text message from the server was not UTF-8", ""},
        {"text not UTF-8 across fragments", frameHead(0x01, 1) + "\xe2" + frameHead(0x80, 1) + "A", 0, false,
         "a text message from the server was not UTF-8", ""},
        {"70 KB handshake header", "", 70 * 1024, false,
         "failed: problems parsing header (the WebSocket library "
         "wrote: Ran out of header data space)",
         ""},
        {"endless handshake header", "", 0, true,
         "failed: problems parsing header (the WebSocket library "
         "wrote: Ran out of header data space)",
         ""},
        {"masked text frame", maskedText, 0, false, masked, ""},
        {"masked close frame", frameHead(0x88, 0x82) + "\x01\x02\x03\x04" + "\x02\xea", 0, false, masked, ""},
        // The client offers no extension: an answer naming one fails the handshake, and the
        // message after it never arrives.
        {"permessage-deflate never offered", frameHead(0x81, 2) + "hi", 0, false,
         "failed: HS: EXT: unknown ext (the WebSocket library wrote: Unknown ext 'permessage-deflate'!)",
         "permessage-deflate"},
        {"permessage-deflate with parameters never offered", frameHead(0x81, 2) + "hi", 0, false,
         "failed: HS: EXT: unknown ext", "permessage-deflate; server_no_context_takeover"},
        {"x-foo never offered", frameHead(0x81, 2) + "hi", 0, false,
         "failed: HS: EXT: unknown ext (the WebSocket library wrote: Unknown ext 'x-foo'!)", "x-foo"},
    };
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Every way a server breaks the protocol, in the handshake or after it, fails the connection: the
// delegate hears one error, then one close, and the log has one line of the client's naming the
// address (without its query) and why; the library writes nothing of its own.
TEST_F(WebSocketTest, EveryProtocolErrorOfAServerIsOneFailureNamedOnce)
{
    for (const Misbehaviour& entry : misbehaviours())
    {
        SCOPED_TRACE(entry.name);
        LoopbackWebSocketServer::Options options;
        options.afterHandshake = entry.afterHandshake;
        options.extraHeaderBytes = entry.extraHeaderBytes;
        options.endlessHandshake = entry.endlessHandshake;
        options.answerExtensions = entry.answerExtensions;
        LoopbackWebSocketServer server(options);
        RecordingWebSocketDelegate delegate;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        WebSocket socket;
        socket.init(delegate, server.url("/game?token=secret"));
        const bool closed = runFramesUntil([&] { return delegate.has("close"); });
        runFrames(3);
        const std::string unrouted = ::testing::internal::GetCapturedStderr();
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(closed);
        const bool handshakeFails = entry.afterHandshake.empty() || !entry.answerExtensions.empty();
        const std::vector<std::string> expected = handshakeFails
                                                      ? std::vector<std::string>{"error", "close"}
                                                      : std::vector<std::string>{"open", "error", "close"};
        EXPECT_EQ(delegate.events, expected);
        EXPECT_EQ(delegate.statesAtError, std::vector<int>{2});
        EXPECT_EQ(delegate.statesAtClose, std::vector<int>{2});
        EXPECT_EQ(unrouted, "");
        const std::vector<std::string> lines = linesOf(logged);
        ASSERT_EQ(lines.size(), 1u) << logged;
        EXPECT_EQ(lines[0].find("tesmo: WebSocket to \"" + server.url("/game") + "\" "), 0u) << logged;
        EXPECT_NE(lines[0].find(entry.reason), std::string::npos) << logged;
        EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
    }
}

// What a server may do: split a letter across fragments, close with a valid code and reason.
TEST_F(WebSocketTest, ALetterSplitAcrossFragmentsAndAValidCloseAreNoFailure)
{
    LoopbackWebSocketServer::Options options;
    options.afterHandshake = frameHead(0x01, 2) + "a\xe2" + frameHead(0x00, 1) + "\x82" + frameHead(0x80, 2) +
                             "\xac!" + frameHead(0x88, 8) +
                             "\x03\xe8"
                             "bye \xc3\xa9";
    LoopbackWebSocketServer server(options);
    ::testing::internal::CaptureStdout();
    auto socket = open(server.url("/"));
    const bool closed = runFramesUntil([&] { return _delegate.has("close"); });
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    EXPECT_EQ(_delegate.events, (std::vector<std::string>{"open", "text", "close"}));
    EXPECT_EQ(_delegate.messages, std::vector<std::string>{"a\xe2\x82\xac"
                                                           "!"});
    EXPECT_EQ(logged, "");
}

std::string closeFrameWith(unsigned code, const std::string& reason)
{
    return frameHead(0x88, static_cast<unsigned char>(2 + reason.size())) +
           std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xff)} + reason;
}

// What a socket's delegate and the log showed of a server, run until the socket closed.
struct ServerSeen
{
    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::string logged;
    std::string answered; // the payload of the client's answering close frame, "" without one
};

ServerSeen runUntilClosed(const LoopbackWebSocketServer::Options& options)
{
    LoopbackWebSocketServer server(options);
    RecordingWebSocketDelegate delegate;
    ::testing::internal::CaptureStdout();
    WebSocket socket;
    socket.init(delegate, server.url("/"));
    const bool closed = runFramesUntil([&] { return delegate.has("close"); });
    server.waitForClosedConnections(1, std::chrono::seconds(5));
    ServerSeen seen{delegate.events, delegate.messages, ::testing::internal::GetCapturedStdout(), ""};
    EXPECT_TRUE(closed);
    for (const auto& frame : server.getFrames())
    {
        if (frame.opcode == 0x8)
            seen.answered = frame.controlPayload;
    }
    return seen;
}

ServerSeen closeWithCode(unsigned code, LoopbackWebSocketServer::Options options = {})
{
    options.afterHandshake = closeFrameWith(code, "restart");
    return runUntilClosed(options);
}

// A good message, a masked one, then another.
ServerSeen afterAMaskedFrame(LoopbackWebSocketServer::Options options)
{
    options.afterHandshake = frameHead(0x81, 4) + "good" + frameHead(0x82, 0x81) + "\x01\x02\x03\x04\x00" +
                             frameHead(0x81, 5) + "after";
    return runUntilClosed(options);
}

// The codes of the protocol's registry, at both ends of each range: every code a peer may send
// closes normally (the close handler alone, no line), and the client's answer echoes the code
// and reason as the server sent them; every other code fails the connection naming it. The
// library puts 1002 in place of some of either kind before the socket sees them.
TEST_F(WebSocketTest, EachCloseCodeAPeerMaySendClosesNormallyAndAnyOtherFailsNamingIt)
{
    for (const unsigned code : {1000u, 1001u, 1002u, 1003u, 1007u, 1008u, 1009u, 1010u, 1011u, 1012u, 1013u,
                                1014u, 3000u, 3999u, 4000u, 4999u})
    {
        const ServerSeen seen = closeWithCode(code);
        EXPECT_EQ(seen.events, (std::vector<std::string>{"open", "close"})) << code;
        EXPECT_EQ(seen.logged, "") << code;
        EXPECT_EQ(seen.answered, closeFrameWith(code, "restart").substr(2)) << code;
    }
    for (const unsigned code : {0u, 999u, 1004u, 1005u, 1006u, 1015u, 1016u, 2999u, 5000u, 65535u})
    {
        const ServerSeen seen = closeWithCode(code);
        EXPECT_EQ(seen.events, (std::vector<std::string>{"open", "error", "close"})) << code;
        const std::vector<std::string> lines = linesOf(seen.logged);
        ASSERT_EQ(lines.size(), 1u) << seen.logged;
        EXPECT_NE(lines[0].find("failed: the server's close frame had the code " + std::to_string(code) +
                                ", which no peer may send"),
                  std::string::npos)
            << seen.logged;
    }
}

// A masked frame after a good message: the message arrives, the masked one and what follows never
// do, and the connection fails with one line saying why.
TEST_F(WebSocketTest, AMaskedFrameFromTheServerFailsTheConnectionAfterWhatCameBefore)
{
    const ServerSeen seen = afterAMaskedFrame({});
    EXPECT_EQ(seen.events, (std::vector<std::string>{"open", "text", "error", "close"}));
    EXPECT_EQ(seen.messages, std::vector<std::string>{"good"});
    EXPECT_EQ(linesOf(seen.logged).size(), 1u) << seen.logged;
    EXPECT_NE(seen.logged.find("failed: the server sent a masked frame, which only a client may send"),
              std::string::npos)
        << seen.logged;
}

// Over TLS the library reads through another function: the codes and masks are seen there too.
TEST_F(WebSocketTest, OverTlsCloseCodesAndMasksAreSeenAsSent)
{
    TestCertificateAuthority authority;
    if (!authority.isReady())
        GTEST_SKIP() << authority.getProblem();
    const auto issued = authority.issue("IP:127.0.0.1");
    ScopedEnvironment settings;
    settings.set("TESMO_CA_BUNDLE", authority.getCaPath());
    LoopbackWebSocketServer::Options tls;
    tls.certificatePath = issued.certificatePath;
    tls.keyPath = issued.keyPath;
    const ServerSeen restart = closeWithCode(1012, tls);
    EXPECT_EQ(restart.events, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(restart.logged, "");
    EXPECT_EQ(restart.answered, closeFrameWith(1012, "restart").substr(2));
    const ServerSeen reserved = closeWithCode(1015, tls);
    EXPECT_EQ(reserved.events, (std::vector<std::string>{"open", "error", "close"}));
    EXPECT_NE(reserved.logged.find("had the code 1015"), std::string::npos) << reserved.logged;
    const ServerSeen masked = afterAMaskedFrame(tls);
    EXPECT_EQ(masked.events, (std::vector<std::string>{"open", "text", "error", "close"}));
    EXPECT_EQ(masked.messages, std::vector<std::string>{"good"});
    EXPECT_NE(masked.logged.find("a masked frame"), std::string::npos) << masked.logged;
}

// Counts what sockets report, without growing anything.
class CountingDelegate : public WebSocket::Delegate
{
public:
    void onOpen(WebSocket*) override { ++opened; }
    void onMessage(WebSocket*, const WebSocket::Data&) override {}
    void onClose(WebSocket*) override { ++closed; }
    void onError(WebSocket*, const WebSocket::ErrorCode&) override { ++errors; }
    int opened = 0;
    int closed = 0;
    int errors = 0;
};

// A socket closed, by the game or by the server, keeps little more than itself until it is
// destroyed: what served its connection (its service thread's helper with both lists, the
// message joiner, the protocol table) goes with the close, not with the socket.
TEST_F(WebSocketTest, AClosedSocketKeepsLittleMoreThanItselfUntilItGoes)
{
    if (!HeapAllocationMeter::isAvailable())
        GTEST_SKIP() << "needs the sanitizer's allocator hooks";
    constexpr int kSockets = 20;
    for (const bool serverCloses : {false, true})
    {
        SCOPED_TRACE(serverCloses ? "closed by the server" : "closed by the game");
        LoopbackWebSocketServer::Options options;
        options.keepRecords = false;
        if (serverCloses)
            options.afterHandshake = closeFrameWith(1001, "going away");
        LoopbackWebSocketServer server(options);
        CountingDelegate delegate;
        std::vector<std::unique_ptr<WebSocket>> kept;
        kept.reserve(kSockets + 1);
        const auto openAndClose = [&]
        {
            kept.push_back(std::make_unique<WebSocket>());
            const int closedBefore = delegate.closed;
            kept.back()->init(delegate, server.url("/"));
            if (!serverCloses)
            {
                const int openedBefore = delegate.opened;
                ASSERT_TRUE(runFramesUntil([&] { return delegate.opened > openedBefore; }));
                kept.back()->close();
            }
            ASSERT_TRUE(runFramesUntil([&] { return delegate.closed > closedBefore; }));
        };
        openAndClose(); // the library's and the allocator's first-use state
        const size_t before = HeapAllocationMeter::bytesInUse();
        for (int i = 0; i < kSockets; ++i)
            openAndClose();
        runFrames(2);
        const size_t after = HeapAllocationMeter::bytesInUse();
        EXPECT_EQ(delegate.errors, 0);
        EXPECT_FALSE(WebSocket::anyServiceThreadRunning());
        const size_t perSocket = (after > before ? after - before : 0) / kSockets;
        EXPECT_LE(perSocket, sizeof(WebSocket) + 256) << "bytes kept by each closed socket";
    }
}

// Line breaks in the path or a protocol name would write headers of the URL's making into the
// handshake: such a socket never connects, and the log line leaves out the query.
TEST_F(WebSocketTest, LineBreaksInThePathOrAProtocolAreRefusedBeforeConnecting)
{
    LoopbackWebSocketServer server;
    const std::vector<std::string> injectedProtocol{"chat\r\nX-Injected: 1"};
    const std::vector<std::string> blankProtocol{"chat room"};
    const struct
    {
        std::string url;
        const std::vector<std::string>* protocols;
    } cases[] = {
        {server.url("/echo\r\nX-Injected: 1?token=secret"), nullptr},
        {server.url("/a b HTTP/1.1\r\nHost: x\r\n\r\nGET /early?token=secret"), nullptr},
        {server.url("/?token=secret"), &injectedProtocol},
        {server.url("/?token=secret"), &blankProtocol},
    };
    for (const auto& entry : cases)
    {
        RecordingWebSocketDelegate delegate;
        ::testing::internal::CaptureStdout();
        WebSocket socket;
        socket.init(delegate, entry.url, entry.protocols);
        const bool closed = runFramesUntil([&] { return delegate.has("close"); });
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(closed) << entry.url;
        EXPECT_EQ(delegate.events, (std::vector<std::string>{"error", "close"})) << entry.url;
        EXPECT_NE(logged.find("WebSocket refused"), std::string::npos) << logged;
        EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
    }
    EXPECT_TRUE(server.getHandshakes().empty());
}

// A server that takes the connection and never answers: the handshake ends after the HTTP
// client's connect time-out with onError, then onClose, for ws and wss alike.
TEST_F(WebSocketTest, AHandshakeWithoutAnswerEndsAfterTheConnectTimeOut)
{
    ScopedEnvironment settings;
    settings.set(network::HttpClient::kConnectTimeoutSetting, "0.3");
    SilentListener silent;
    ASSERT_TRUE(silent.isListening());
    for (const char* scheme : {"ws", "wss"})
    {
        RecordingWebSocketDelegate delegate;
        WebSocket socket;
        socket.init(delegate, std::string(scheme) + "://127.0.0.1:" + std::to_string(silent.getPort()) + "/");
        ASSERT_TRUE(runFramesUntil([&] { return delegate.has("close"); })) << scheme;
        EXPECT_EQ(delegate.events, (std::vector<std::string>{"error", "close"})) << scheme;
        EXPECT_EQ(delegate.statesAtError, std::vector<int>{2}) << scheme;
    }
}

TEST_F(WebSocketTest, AFragmentedMessageArrivesOnceKeepingItsType)
{
    LoopbackWebSocketServer::Options options;
    options.fragments = 3;
    options.greeting = {Message{true, std::string("frag\0mented", 11)}, Message{false, "second"}};
    LoopbackWebSocketServer server(options);
    auto socket = open(server.url("/"));
    ASSERT_TRUE(runFramesUntil([&] { return _delegate.messages.size() == 2; }));
    EXPECT_EQ(_delegate.events, (std::vector<std::string>{"open", "binary", "text"}));
    EXPECT_EQ(_delegate.messages[0], std::string("frag\0mented", 11));
    EXPECT_EQ(_delegate.messages[1], "second");
}

TEST_F(WebSocketTest, SendBeforeOpenDoesNothingAndCloseReportsOnce)
{
    LoopbackWebSocketServer server;
    auto socket = std::make_unique<WebSocket>();
    socket->init(_delegate, server.url("/"));
    socket->send("too early");
    ASSERT_TRUE(runFramesUntil([&] { return _delegate.has("open"); }));
    socket->close();
    EXPECT_EQ(_delegate.events, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(socket->getReadyState(), WebSocket::State::CLOSED);
    socket->close();
    socket.reset();
    runFrames(5);
    EXPECT_EQ(_delegate.count("close"), 1u);
    EXPECT_TRUE(server.getReceived().empty());
}

// Unusable URLs and refused connections: onError, then onClose in a later frame, with state 2 in
// between; exactly one of each.
TEST_F(WebSocketTest, FailuresGiveOneErrorThenOneClose)
{
    const std::string closed = std::to_string(LoopbackHttpServer::closedPort());
    for (const std::string& url : {"ws://127.0.0.1:" + closed + "/", std::string("ws://127.0.0.1:abc/"),
                                   std::string("ws://127.0.0.1:0/"), std::string("ws://127.0.0.1:70000/")})
    {
        RecordingWebSocketDelegate delegate;
        WebSocket socket;
        socket.init(delegate, url);
        ASSERT_TRUE(runFramesUntil([&] { return delegate.has("close"); })) << url;
        runFrames(3);
        EXPECT_EQ(delegate.events, (std::vector<std::string>{"error", "close"})) << url;
        EXPECT_EQ(delegate.statesAtError, std::vector<int>{2}) << url;
    }
}

// An address with a user and a password is refused with the reason, and without the password.
TEST_F(WebSocketTest, AnAddressWithAPasswordIsRefusedSayingWhy)
{
    LoopbackWebSocketServer server;
    ::testing::internal::CaptureStdout();
    WebSocket socket;
    socket.init(_delegate, "ws://player:hunter2@127.0.0.1:" + std::to_string(server.getPort()) + "/");
    const bool closed = runFramesUntil([&] { return _delegate.has("close"); });
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    EXPECT_EQ(_delegate.events, (std::vector<std::string>{"error", "close"}));
    EXPECT_EQ(logged,
              "tesmo: WebSocket refused the URL \"ws://127.0.0.1:" + std::to_string(server.getPort()) +
                  "/\": it names a user or a password before the host, which a WebSocket address may not\n");
    EXPECT_TRUE(server.getHandshakes().empty());
}

// A failure's line is written as its error is delivered: a socket the game closes after its
// connection failed, but before a frame delivered that, logs nothing and hears only its close.
TEST_F(WebSocketTest, ASocketClosedBeforeItsFailureIsDeliveredLogsNothing)
{
    ::testing::internal::CaptureStdout();
    WebSocket socket;
    socket.init(_delegate, "ws://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (socket.getReadyState() == WebSocket::State::CONNECTING &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const WebSocket::State failed = socket.getReadyState();
    socket.close();
    runFrames(3);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(failed, WebSocket::State::CLOSING);
    EXPECT_EQ(_delegate.events, std::vector<std::string>{"close"});
    EXPECT_EQ(logged, "");
}

TEST_F(WebSocketTest, CloseFromOnErrorGivesOneClose)
{
    _delegate.onErrorDo = [](WebSocket* socket) { socket->close(); };
    WebSocket socket;
    socket.init(_delegate, "ws://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/");
    ASSERT_TRUE(runFramesUntil([&] { return _delegate.has("close"); }));
    runFrames(5);
    EXPECT_EQ(_delegate.events, (std::vector<std::string>{"error", "close"}));
}

TEST_F(WebSocketTest, TwoProtocolsAreOfferedInOrderAndCloseOnce)
{
    LoopbackWebSocketServer server;
    const std::vector<std::string> protocols{"chat", "superchat"};
    auto socket = open(server.url("/"), &protocols);
    ASSERT_TRUE(_delegate.has("open"));
    EXPECT_EQ(server.handshakeHeader("Sec-WebSocket-Protocol"), "chat, superchat");
    socket->close();
    socket.reset();
    runFrames(5);
    EXPECT_EQ(_delegate.count("close"), 1u);
}

TEST_F(WebSocketTest, APeerThatGoesGivesOneClose)
{
    auto server = std::make_unique<LoopbackWebSocketServer>();
    auto socket = open(server->url("/"));
    ASSERT_TRUE(_delegate.has("open"));
    server.reset();
    ASSERT_TRUE(runFramesUntil([&] { return _delegate.has("close"); }));
    socket->close();
    socket.reset();
    runFrames(3);
    EXPECT_EQ(_delegate.count("close"), 1u);
}

TEST_F(WebSocketTest, TheDestructorCallsNoDelegate)
{
    LoopbackWebSocketServer server;
    auto socket = open(server.url("/"));
    socket.reset();
    runFrames(3);
    EXPECT_EQ(_delegate.events, std::vector<std::string>{"open"});
}

// The program's end: a socket still waiting for its handshake and an open one both stop, their
// threads joined; the delegate hears nothing more, and a later close or destruction is quiet.
TEST_F(WebSocketTest, TheProgramsEndStopsEverySocketAndJoinsItsThread)
{
    SilentListener silent;
    ASSERT_TRUE(silent.isListening());
    LoopbackWebSocketServer server;
    auto opened = open(server.url("/"));
    ASSERT_TRUE(_delegate.has("open"));
    RecordingWebSocketDelegate startingDelegate;
    auto starting = std::make_unique<WebSocket>();
    starting->init(startingDelegate, "ws://127.0.0.1:" + std::to_string(silent.getPort()) + "/");

    EXPECT_TRUE(WebSocket::closeAllAtExit(std::chrono::seconds(30)));
    EXPECT_FALSE(WebSocket::anyServiceThreadRunning());
    EXPECT_EQ(opened->getReadyState(), WebSocket::State::CLOSED);
    EXPECT_EQ(starting->getReadyState(), WebSocket::State::CLOSED);
    opened->send("after the end");
    runFrames(3);
    EXPECT_EQ(_delegate.events, std::vector<std::string>{"open"});
    EXPECT_TRUE(startingDelegate.events.empty());
    EXPECT_TRUE(server.getReceived().empty());
    opened.reset();
    starting.reset();
    EXPECT_TRUE(WebSocket::closeAllAtExit(std::chrono::seconds(1)));
}

TEST_F(WebSocketTest, ASocketDroppedByItsOwnHandlerGoesAfterTheDelivery)
{
    LoopbackWebSocketServer server;
    auto* socket = new WebSocket();
    _delegate.onOpenDo = [](WebSocket* self) { self->destroyWhenIdle(); };
    socket->init(_delegate, server.url("/"));
    ASSERT_TRUE(runFramesUntil([&] { return _delegate.has("open"); }));
    ASSERT_TRUE(server.waitForClosedConnections(1, std::chrono::seconds(5)));
    runFrames(3);
    EXPECT_EQ(_delegate.events, std::vector<std::string>{"open"});
}

// No compression is offered, so a server willing to compress sends its messages as they are,
// and one past the cap gives the error, then the close, after those before it.
TEST_F(WebSocketTest, AMessagePastTheCapFromAServerWillingToCompressGivesErrorThenClose)
{
    ScopedEnvironment settings;
    settings.set(WebSocket::kMaxMessageSetting, "65536");
    LoopbackWebSocketServer::Options options;
    options.acceptDeflate = true;
    options.writePiece = 0;
    options.greeting = {Message{false, "small"}, Message{true, std::string(4 * 1024 * 1024, '\0')}};
    LoopbackWebSocketServer server(options);
    auto socket = open(server.url("/"));
    ASSERT_TRUE(runFramesUntil([&] { return _delegate.has("close"); }));
    EXPECT_EQ(_delegate.events, (std::vector<std::string>{"open", "text", "error", "close"}));
    EXPECT_EQ(_delegate.messages.front(), "small");
    EXPECT_EQ(server.handshakeHeader("Sec-WebSocket-Extensions"), "");
}

TEST_F(WebSocketTest, SecureSocketsVerifyTheChainAndTheName)
{
    TestCertificateAuthority authority;
    if (!authority.isReady())
        GTEST_SKIP() << authority.getProblem();
    const auto good = authority.issue("IP:127.0.0.1");
    const auto wrongName = authority.issue("DNS:wrong.example");
    TestCertificateAuthority stranger;
    const auto untrustedCertificate = stranger.issue("IP:127.0.0.1");
    ScopedEnvironment settings;
    settings.set("TESMO_CA_BUNDLE", authority.getCaPath());
    const struct
    {
        const char* name;
        TestCertificateAuthority::Issued certificate;
        bool opens;
    } cases[] = {
        {"trusted", good, true},
        {"untrusted", untrustedCertificate, false},
        {"mismatched", wrongName, false},
    };
    for (const auto& entry : cases)
    {
        LoopbackWebSocketServer::Options options;
        options.certificatePath = entry.certificate.certificatePath;
        options.keyPath = entry.certificate.keyPath;
        LoopbackWebSocketServer server(options);
        ASSERT_TRUE(server.isRunning()) << entry.name;
        RecordingWebSocketDelegate delegate;
        WebSocket socket;
        socket.init(delegate, server.url("/"));
        ASSERT_TRUE(runFramesUntil([&] { return !delegate.events.empty(); })) << entry.name;
        if (entry.opens)
        {
            EXPECT_EQ(delegate.events, std::vector<std::string>{"open"}) << entry.name;
            socket.send("over tls");
            EXPECT_TRUE(runFramesUntil([&] { return delegate.messages.size() == 1; })) << entry.name;
        }
        else
        {
            ASSERT_TRUE(runFramesUntil([&] { return delegate.has("close"); })) << entry.name;
            EXPECT_EQ(delegate.events, (std::vector<std::string>{"error", "close"})) << entry.name;
        }
    }
}

// CPU time of the process's WebSocket service threads, from the scheduler's own accounts.
double serviceThreadsCpuMilliseconds()
{
    double total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream nameFile(task.path() / "comm");
        std::string name;
        std::getline(nameFile, name);
        if (name != network::WsThreadHelper::kServiceThreadName)
            continue;
        std::ifstream statistics(task.path() / "schedstat");
        double nanoseconds = 0;
        statistics >> nanoseconds;
        total += nanoseconds / 1e6;
    }
    return total;
}

TEST_F(WebSocketTest, AnIdleOpenSocketSleeps)
{
    LoopbackWebSocketServer server;
    auto socket = open(server.url("/"));
    ASSERT_TRUE(_delegate.has("open"));
    const double before = serviceThreadsCpuMilliseconds();
    ASSERT_GT(before, 0.0); // the thread is there: connecting took some time
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(serviceThreadsCpuMilliseconds() - before, 10.0);
}

} // namespace
} // namespace tesmo::test
