#include "network/WebSocketTestSupport.h"

#include "support/LoopbackWebSocketServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TestCertificateAuthority.h"

#include "network/WsThreadHelper.h"

#include <filesystem>
#include <fstream>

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

// Messages that arrived together reach the delegate one a frame, in order.
TEST_F(WebSocketTest, OneNoticeAFrame)
{
    LoopbackWebSocketServer::Options options;
    options.greeting = {Message{false, "1"}, Message{false, "2"}, Message{false, "3"}};
    LoopbackWebSocketServer server(options);
    auto socket = open(server.url("/"));
    ASSERT_EQ(_delegate.events, std::vector<std::string>{"open"});
    // The greeting went out with the handshake; give the service thread time to queue it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (size_t frame = 2; frame <= 4; ++frame)
    {
        Director::getInstance()->getScheduler()->update(0.016f);
        EXPECT_EQ(_delegate.events.size(), frame);
    }
    EXPECT_EQ(_delegate.messages, (std::vector<std::string>{"1", "2", "3"}));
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

TEST_F(WebSocketTest, AMessageInflatingPastTheCapGivesErrorThenClose)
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
    EXPECT_NE(server.handshakeHeader("Sec-WebSocket-Extensions").find("permessage-deflate"),
              std::string::npos);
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
