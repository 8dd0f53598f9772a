/*
 * Drives a console server through real loopback TCP connections and compares the exact bytes that
 * come back, including when clients stall, flood or vanish. The fixture gives each test a fresh
 * console on a port the system picked, and its connect helper consumes the first prompt so that
 * later reads begin at a reply. Command callbacks run on the server thread while the test thread
 * asserts, so a test reads the replies before it looks at a counter, and the counters are atomic.
 * A test that needs to listen again stops the console first, because a second listen is refused
 * while one is active.
 */
#include "core/Console.h"

#include "support/ConsoleLoopbackClient.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tesmo::test
{
namespace
{

using namespace std::chrono_literals;


// A console of its own, serving on an ephemeral loopback port, with a scheduler the test
// thread drives as the main thread.
class ConsoleServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scheduler = new Scheduler();
        console = new Console();
        console->setScheduler(scheduler);
        ::testing::internal::CaptureStdout();
        // Port 0 lets the system choose a free port, so parallel runs do not collide; the number
        // actually bound is read back through getPort().
        ASSERT_TRUE(console->listenOnTCP(0));
        listenLog = ::testing::internal::GetCapturedStdout();
        port = console->getPort();
        ASSERT_GT(port, 0);
    }

    // Withdraws the active console before releasing it, whether or not the test had set one, so
    // the global registration does not outlive this fixture. The scheduler goes last because the
    // console was given a pointer to it.
    void TearDown() override
    {
        Console::setActiveConsole(nullptr);
        console->release();
        scheduler->release();
    }

    // A connected client that has taken its first prompt.
    std::unique_ptr<ConsoleLoopbackClient> connect()
    {
        auto client = std::make_unique<ConsoleLoopbackClient>(port);
        EXPECT_TRUE(client->isConnected());
        // Taking the prompt here keeps it out of the first reply a test reads. These checks are
        // EXPECT and not ASSERT because a fatal assertion can only be used in a function returning
        // void.
        EXPECT_EQ(kConsolePrompt, client->readReply());
        return client;
    }

    // A command that counts its calls; callbacks run on the server thread.
    void addCountingCommand(const char* name, std::atomic<int>* calls)
    {
        // The callback keeps the raw pointer, so the counter must stay alive for as long as a
        // client can still issue the command.
        console->addCommand({name, "counts", [calls](int, const std::string&) { ++*calls; }});
    }

    Scheduler* scheduler = nullptr;
    Console* console = nullptr;
    // A test that stops and listens again must refresh this before calling connect(), since the
    // new socket may get a different port.
    int port = 0;
    std::string listenLog;
};

TEST_F(ConsoleServerTest, ListensOnLoopbackAndSendsThePromptOnConnect)
{
    EXPECT_EQ("tesmo: Console: listening on  127.0.0.1 : " + std::to_string(port) + "\n", listenLog);
    ConsoleLoopbackClient client(port);
    ASSERT_TRUE(client.isConnected());
    // The prompt ends in a zero byte. The explicit length of 3 keeps it; a string built from the
    // literal alone would stop after two characters.
    EXPECT_EQ(std::string("\x3E\x20\x00", 3), client.readReply());
}

TEST_F(ConsoleServerTest, HelpListsEveryCommandInNameOrderWithTabsByNameLength)
{
    auto client = connect();
    client->send("help\r\n");
    // Names shorter than 8 characters are followed by three tabs and those of 8 to 10 by two,
    // which lines the descriptions up at column 32 with tab stops of 8: "config" ends at column 14
    // and "debugmsg" at 16, after the leading tab.
    const std::string expected =
        withZero("\nAvailable commands:\n") +
        "\tconfig\t\t\tPrint the Configuration object\n"
        "\tdebugmsg\t\tWhether or not to forward the debug messages on the console. "
        "Args: [on | off]\n"
        "\tdirector\t\tdirector commands, type -h or [director help] to list supported "
        "directives\n"
        "\texit\t\t\tClose connection to the console\n"
        "\tfileutils\t\tFlush or print the FileUtils info. Args: [flush | ] \n"
        "\tfps\t\t\tTurn on / off the FPS. Args: [on | off] \n"
        "\thelp\t\t\tPrint this message\n"
        "\tprojection\t\tChange or print the current projection. Args: [2d | 3d]\n"
        "\tresolution\t\tChange or print the window resolution. Args: [width height "
        "resolution_policy | ]\n"
        "\tscenegraph\t\tPrint the scene graph\n"
        "\ttexture\t\t\tFlush or print the TextureCache info. Args: [flush | ] \n"
        "\ttouch\t\t\tsimulate touch event via console, type -h or [touch help] to list "
        "supported directives\n"
        "\tupload\t\t\tupload file. Args: [filename base64_encoded_data]\n"
        "\tversion\t\t\tprint version string \n" +
        kConsolePrompt;
    EXPECT_EQ(expected, client->readReply());
}

TEST_F(ConsoleServerTest, HelpOfLongNamesAndAddedCommands)
{
    console->addCommand({"averyveryverylongcommandname", "long", nullptr});
    // Adding a command under a name that exists replaces the earlier entry. The null callbacks do
    // no harm here because the listing only reads names and descriptions.
    console->addCommand({"version", "replaced", nullptr});
    const std::string listing = console->helpListing();
    // At 28 characters the name is past the last tab stop, so no tab is added and the description
    // follows it directly.
    EXPECT_NE(std::string::npos, listing.find("\taveryveryverylongcommandname"
                                              "long\n"));
    EXPECT_NE(std::string::npos, listing.find("\tversion\t\t\treplaced\n"));
}

TEST_F(ConsoleServerTest, UnknownCommandsEmptyLinesAndSpaces)
{
    auto client = connect();
    struct Case
    {
        const char* line;
        std::string reply;
    };
    // A bare newline is reported as an unknown command, while a carriage return plus newline gets
    // only a prompt. Leading spaces are not skipped, so "  version" is not found although
    // "version" is.
    const Case cases[] = {
        {"nosuchcommand\n", kUnknownCommand + kConsolePrompt},
        {"   \n", kUnknownCommand + kConsolePrompt},
        {"\n", kUnknownCommand + kConsolePrompt},
        {"\r\n", kConsolePrompt},
        {"version\n", "tesmo 1.0\n" + kConsolePrompt},
        {"  version\n", kUnknownCommand + kConsolePrompt},
    };
    // All cases share one connection, so a stray byte left over from one reply would make the next
    // comparison fail.
    for (const Case& c : cases)
    {
        client->send(c.line);
        // PrintToString escapes control characters, which keeps a failing "\r\n" case readable in
        // the message.
        EXPECT_EQ(c.reply, client->readReply()) << ::testing::PrintToString(std::string(c.line));
    }
}

TEST_F(ConsoleServerTest, LinesMayArriveInPiecesAndManyAtOnce)
{
    std::atomic<int> calls{0};
    addCountingCommand("probe", &calls);
    auto client = connect();
    client->send("pro");
    // Without a newline the server has no complete line, so nothing may be answered yet.
    EXPECT_EQ("", client->readFor(50ms));
    // Completes the first "probe" and brings two more in the same write. Each line gets its own
    // reply, so reading three replies waits until the third command has run before the count is
    // checked.
    client->send("be\nprobe\nprobe\n");
    client->readReply();
    client->readReply();
    client->readReply();
    EXPECT_EQ(3, calls.load());
}

TEST_F(ConsoleServerTest, ExitClosesOnlyTheIssuingClientAndNothingFollows)
{
    std::atomic<int> calls{0};
    addCountingCommand("probe", &calls);
    auto leaving = connect();
    auto staying = connect();
    // All three lines go out in one write, so the server may already hold "probe" and "help" when
    // it runs "exit". They must be dropped: no reply, not even a prompt, and no call.
    leaving->send("exit\nprobe\nhelp\n");
    std::string afterExit;
    EXPECT_TRUE(leaving->waitForHangUp(&afterExit));
    EXPECT_EQ("", afterExit);
    EXPECT_EQ(0, calls.load());

    staying->send("version\n");
    EXPECT_EQ("tesmo 1.0\n" + kConsolePrompt, staying->readReply());
}

TEST_F(ConsoleServerTest, ConnectionsOpeningWithAnHttpRequestAreClosedUnrun)
{
    std::atomic<int> calls{0};
    addCountingCommand("probe", &calls);
    // The "probe" lines after the headers would raise the counter if the server merely rejected
    // the request line and read on. The last request has no blank line to end its headers, so the
    // opening line alone has to be enough to close the connection.
    for (const char* request :
         {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nprobe\n",
          "POST /x HTTP/1.1\r\nContent-Type: text/plain\r\n\r\nprobe\nprobe\n", "OPTIONS * HTTP/1.1\r\n"})
    {
        auto client = connect();
        client->send(request);
        std::string before;
        EXPECT_TRUE(client->waitForHangUp(&before)) << request;
        EXPECT_EQ("", before);
    }
    EXPECT_EQ(0, calls.load());

    // Only the first line counts: later ones are plain (unknown) commands.
    auto client = connect();
    client->send("probe\nGET / HTTP/1.1\n");
    EXPECT_EQ(kConsolePrompt, client->readReply());
    EXPECT_EQ(kUnknownCommand + kConsolePrompt, client->readReply());
    EXPECT_EQ(1, calls.load());
}

TEST_F(ConsoleServerTest, ASilentHalfLineOrUploadDoesNotHoldUpOthersOrStop)
{
    auto halfLine = connect();
    // Neither this line nor the upload below ends in a newline, so both connections stay in the
    // middle of their input while a third one is served.
    halfLine->send("hel");
    auto halfUpload = connect();
    halfUpload->send("upload stalled.txt QU");
    auto other = connect();
    other->send("version\n");
    EXPECT_EQ("tesmo 1.0\n" + kConsolePrompt, other->readReply());

    const auto started = std::chrono::steady_clock::now();
    console->stop();
    // The bound shows that stopping does not wait for the two unfinished inputs. The hang-up
    // checks below then confirm that both clients were disconnected.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_FALSE(console->isRunning());
    EXPECT_TRUE(halfLine->waitForHangUp());
    EXPECT_TRUE(halfUpload->waitForHangUp());
}

TEST_F(ConsoleServerTest, ListeningTwiceIsRefusedUntilStopped)
{
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(console->listenOnTCP(0));
    EXPECT_EQ("tesmo: Console already started. 'stop' it before calling 'listen' again\n",
              ::testing::internal::GetCapturedStdout());

    console->stop();
    // Stopping resets the port to 0, so the number has to be read again after the next listen.
    EXPECT_EQ(0, console->getPort());
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(console->listenOnTCP(0));
    ::testing::internal::GetCapturedStdout();
    port = console->getPort();
    auto client = connect();
    client->send("version\n");
    EXPECT_EQ("tesmo 1.0\n" + kConsolePrompt, client->readReply());
}

TEST_F(ConsoleServerTest, ABadPortIsReportedAndLeavesTheConsoleIdle)
{
    // Without this stop the call below would be refused as "already started" and never get as far
    // as the port.
    console->stop();
    ::testing::internal::CaptureStderr();
    // 70000 is above 65535, the largest TCP port.
    EXPECT_FALSE(console->listenOnTCP(70000));
    // A position of 0 means the output starts with this text; what follows the colon is not
    // pinned.
    EXPECT_EQ(0u, ::testing::internal::GetCapturedStderr().find("tesmo: net_listen error for 70000: "));
    EXPECT_FALSE(console->isRunning());
}

TEST_F(ConsoleServerTest, TheListenAddressComesFromTheEnvironment)
{
    console->stop();
    ScopedEnvironment environment;
    // The console was constructed before the variable is set, so the address has to be looked up
    // when listening starts and not in the constructor.
    environment.set("TESMO_CONSOLE_ADDRESS", "0.0.0.0");
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(console->listenOnTCP(0));
    EXPECT_EQ("tesmo: Console: listening on  0.0.0.0 : " + std::to_string(console->getPort()) + "\n",
              ::testing::internal::GetCapturedStdout());
}

TEST_F(ConsoleServerTest, ClientsBeyondTheLimitAreTurnedAway)
{
    // Holding the clients keeps their connections open, which is what fills the server up to its
    // limit.
    std::vector<std::unique_ptr<ConsoleLoopbackClient>> clients;
    for (size_t i = 0; i < Console::kMaxClients; ++i)
        clients.push_back(connect());
    // Built directly and not with connect(), which would expect a prompt that a refused client
    // never gets.
    ConsoleLoopbackClient refused(port);
    std::string before;
    EXPECT_TRUE(refused.waitForHangUp(&before));
    EXPECT_EQ("", before);

    // A place that frees up is taken again once the server has seen the hang-up, however long a
    // loaded machine keeps it from seeing it: a turned-away attempt ends at once, so the retries
    // are bounded by time, not by their number.
    clients.front()->hangUp();
    bool served = false;
    const auto deadline = std::chrono::steady_clock::now() + ConsoleLoopbackClient::kWait;
    while (!served && std::chrono::steady_clock::now() < deadline)
    {
        ConsoleLoopbackClient late(port);
        // A refused attempt reads no prompt, so the comparison stays false and the loop tries
        // again with a new connection.
        served = late.readFor(100ms) == kConsolePrompt;
    }
    EXPECT_TRUE(served);
}

TEST_F(ConsoleServerTest, ClientsThatHangUpMidReplyDoNotKillTheProcess)
{
    // Whether the reset arrives before, during or after the replies depends on timing, so the
    // round is repeated. On POSIX, writing to such a socket raises SIGPIPE by default, which would
    // end the whole test process.
    for (int i = 0; i < 20; ++i)
    {
        ConsoleLoopbackClient client(port);
        // Reset on close: the server's replies then meet a dead socket.
        const linger abortive{1, 0};
        ::setsockopt(client.fd(), SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
        client.send("help\nhelp\nhelp\n");
        client.hangUp();
    }
    auto client = connect();
    client->send("version\n");
    EXPECT_EQ("tesmo 1.0\n" + kConsolePrompt, client->readReply());
}

TEST_F(ConsoleServerTest, DebugmsgOnForwardsLaterLogLines)
{
    // The free function log() has no console argument; it finds its target through this
    // registration, which SetUp does not make.
    Console::setActiveConsole(console);
    auto client = connect();
    client->send("debugmsg\n");
    EXPECT_EQ("Debug message is: off\n" + kConsolePrompt, client->readReply());

    ::testing::internal::CaptureStdout();
    // Logged while forwarding is off. If it had been queued, it would turn up in the reply to
    // "debugmsg on", which must be the prompt alone.
    log("before forwarding");
    client->send("debugmsg on\n");
    EXPECT_EQ(kConsolePrompt, client->readReply());
    log("forwarded %d", 7);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ("forwarded 7\n", client->readUntil("forwarded 7\n"));

    client->send("debugmsg off\n");
    EXPECT_EQ(kConsolePrompt, client->readReply());
    ::testing::internal::CaptureStdout();
    log("after forwarding");
    ::testing::internal::GetCapturedStdout();
    client->send("debugmsg\n");
    EXPECT_EQ("Debug message is: off\n" + kConsolePrompt, client->readReply());
}

TEST_F(ConsoleServerTest, WithForwardingOffNothingIsQueued)
{
    auto client = connect();
    console->log("not forwarded\n");
    console->setSendDebugStrings(true);
    console->log("forwarded\n");
    // The first text also ends in "forwarded\n", so had it been queued, the read would return "not
    // forwarded\n" and the comparison would fail.
    EXPECT_EQ("forwarded\n", client->readUntil("forwarded\n"));
}

// A script's text (cc.Console:log) reaches a client's terminal as one line it cannot drive.
TEST_F(ConsoleServerTest, AForwardedTextIsOneBoundedLineWhateverItHolds)
{
    auto client = connect();
    console->setSendDebugStrings(true);
    // The inner newline, the carriage return and the escape character each become a question mark;
    // only the final newline survives as a line end.
    console->log("two\nlines\r\x1b[2J\n");
    // The text is cut to 1997 characters plus "...", 2000 in all, and a newline is added because
    // it came without one.
    console->log(std::string(5000, 'x').c_str());
    // Each of the two bytes that do not form valid UTF-8 becomes its own question mark.
    console->log("bad \xff\xc3");
    console->log("last\n");
    EXPECT_EQ("two?lines??[2J\n" + std::string(1997, 'x') + "...\nbad ??\nlast\n", client->readUntil("last\n"));
}

TEST_F(ConsoleServerTest, AClientThatStopsReadingLosesOutputAndBlocksNobody)
{
    // The stalled client asks for every log line and then never reads.
    ConsoleLoopbackClient stalled(port);
    // A small receive buffer makes the stalled client's side fill up early.
    const int smallBuffer = 4096;
    ::setsockopt(stalled.fd(), SOL_SOCKET, SO_RCVBUF, &smallBuffer, sizeof(smallBuffer));
    stalled.send("debugmsg on\n");
    auto reader = connect();
    reader->send("debugmsg\n");
    // The other client switched forwarding on, so the setting belongs to the console and not to
    // one connection.
    EXPECT_EQ("Debug message is: on\n" + kConsolePrompt, reader->readReply());

    std::atomic<bool> readerDone{false};
    std::thread readerThread(
        [&]
        {
            reader->readUntil("last\n", 30s);
            // Set even when the read above runs into its 30 s limit, so the loop that waits for it
            // ends either way.
            readerDone.store(true);
        });
    // Far more than the queue, the stalled client's share and the socket buffers hold.
    const std::string line(200, 'x');
    std::vector<std::thread> loggers;
    for (int t = 0; t < 4; ++t)
    {
        loggers.emplace_back(
            [&]
            {
                // Across the four threads this makes 20,000 lines of 201 bytes, about 4 MB. The
                // joins below can only return if log() does not wait for the stalled client.
                for (int i = 0; i < 5000; ++i)
                    console->log((line + "\n").c_str());
            });
    }
    for (std::thread& logger : loggers)
        logger.join();
    // A full queue drops new lines until the next pass empties it.
    while (!readerDone.load())
    {
        console->log("last\n");
        std::this_thread::sleep_for(10ms);
    }
    readerThread.join();

    reader->send("version\n");
    // Searched for and not compared whole, since more "last" lines may still arrive ahead of the
    // reply.
    reader->readUntil("tesmo 1.0\n" + kConsolePrompt);
}

TEST_F(ConsoleServerTest, ALogLineNeverReachesAWithdrawnOrDestroyedConsole)
{
    Console::setActiveConsole(console);
    console->setSendDebugStrings(true);
    auto client = connect();

    std::atomic<bool> logging{true};
    ::testing::internal::CaptureStdout();
    std::thread logger(
        [&]
        {
            while (logging.load())
                log("from another thread");
        });
    // Waits until a line has come through, so the logger thread is known to be running before the
    // active console is swapped.
    client->readUntil("from another thread\n");

    auto* doomed = new Console();
    Console::setActiveConsole(doomed);
    // Released while it is still the active console and the other thread may be inside log(), so
    // its destruction can coincide with a log call.
    doomed->release();
    logging.store(false);
    logger.join();
    log("after the console went");
    ::testing::internal::GetCapturedStdout();
}

} // namespace
} // namespace tesmo::test
