#include "network/WebSocketTestSupport.h"

#include "support/ChildProcess.h"
#include "support/LoopbackWebSocketServer.h"
#include "support/ScopedEnvironment.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tesmo::test
{
namespace
{

using network::WebSocket;

// The child runs this many connect-close cycles when the variable is set.
constexpr const char* kChildCycles = "TESMO_WEBSOCKET_CHURN_CYCLES";
constexpr const char* kChildTest = "WebSocketChurnChild.RunsConnectCloseCycles";
// Cycles before the first reading of resident memory: the allocator's pools and the library's
// one-time state are in place by then.
constexpr size_t kWarmUpCycles = 50;
constexpr const char* kGrowthLine = "resident growth after warm-up, KiB: ";

long residentKibibytes()
{
    std::ifstream statm("/proc/self/statm");
    long totalPages = 0;
    long residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Sockets made one after another, as a game reconnecting on every network change: each step
// makes one socket to one of two echo servers in turn. When it opens, its handler closes the one
// before it (that one's close handler drops it) and makes the next. So each socket's connection
// is made while the one before it is still open, every time, whatever the threads' timing; the
// last closes itself when it opens.
class ReconnectingChain : public WebSocket::Delegate
{
public:
    ReconnectingChain(const LoopbackWebSocketServer& first, const LoopbackWebSocketServer& second,
                      size_t cycles)
        : _servers{&first, &second}, _cycles(cycles)
    {
    }

    void start() { makeNext(); }
    bool ended() const { return closed == made && (made == _cycles || errors > 0); }

    void onOpen(WebSocket* socket) override
    {
        if (_previous != nullptr)
            _previous->close();
        _previous = socket;
        if (++opened == kWarmUpCycles)
            residentAfterWarmUp = residentKibibytes();
        if (made < _cycles)
            makeNext();
        else
            socket->close();
    }
    void onMessage(WebSocket*, const WebSocket::Data&) override {}
    void onClose(WebSocket* socket) override
    {
        ++closed;
        if (socket == _previous)
            _previous = nullptr;
        socket->destroyWhenIdle();
    }
    void onError(WebSocket* socket, const WebSocket::ErrorCode&) override
    {
        // The chain stops here: the open one before it goes too.
        ++errors;
        if (_previous != nullptr && _previous != socket)
            _previous->close();
    }

    size_t made = 0;
    size_t opened = 0;
    size_t closed = 0;
    size_t errors = 0;
    long residentAfterWarmUp = 0;

private:
    void makeNext()
    {
        auto* socket = new WebSocket();
        socket->init(*this, _servers[made % 2]->url("/"));
        ++made;
    }

    const LoopbackWebSocketServer* _servers[2];
    size_t _cycles;
    WebSocket* _previous = nullptr;
};

// Runs as a child process of the tests below, which read its exit status and what it printed.
TEST(WebSocketChurnChild, RunsConnectCloseCycles)
{
    const char* cyclesText = std::getenv(kChildCycles);
    if (cyclesText == nullptr)
        GTEST_SKIP() << "runs as a child process of the connection churn tests";
    const size_t cycles = std::strtoul(cyclesText, nullptr, 10);
    ASSERT_GT(cycles, kWarmUpCycles);
    LoopbackWebSocketServer first;
    LoopbackWebSocketServer second;
    ASSERT_TRUE(first.isRunning() && second.isRunning());
    ReconnectingChain chain(first, second, cycles);
    chain.start();
    ASSERT_TRUE(runFramesUntil([&] { return chain.ended(); }, std::chrono::seconds(300)))
        << chain.opened << " of " << cycles << " opened";
    EXPECT_EQ(chain.errors, 0u);
    EXPECT_EQ(chain.opened, cycles);
    EXPECT_EQ(chain.closed, cycles);
    std::printf("%s%ld\n", kGrowthLine, residentKibibytes() - chain.residentAfterWarmUp);
}

class WebSocketChurnTest : public ::testing::Test
{
protected:
    // Runs the child's cycles to their end; its wait status and what it printed.
    static std::pair<std::optional<int>, std::string> runChild(size_t cycles)
    {
        ScopedEnvironment settings;
        settings.set(kChildCycles, std::to_string(cycles));
        const std::string output = (std::filesystem::temp_directory_path() / "websocket-churn.txt").string();
        ChildProcess child(std::filesystem::read_symlink("/proc/self/exe").string(),
                           {std::string("--gtest_filter=") + kChildTest}, output);
        const std::optional<int> status = child.waitFor(600.0);
        return {status, child.output()};
    }

    static bool exitedCleanly(const std::optional<int>& status)
    {
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    }
};

// A socket's library state goes with it, however many sockets overlap: built with LeakSanitizer,
// the child finds no leak at its end (and fails if it did).
TEST_F(WebSocketChurnTest, OverlappingConnectCloseCyclesLeakNothing)
{
    const auto [status, output] = runChild(kWarmUpCycles + 10);
    EXPECT_TRUE(exitedCleanly(status)) << output;
    EXPECT_EQ(output.find("LeakSanitizer"), std::string::npos) << output;
}

// Resident memory after 400 cycles is what it was after the warm-up, within a fixed slack that a
// leak of 24 KiB a cycle already fills. Built with the sanitizer, its quarantine of freed memory and
// its stacks for returned frames are off, as their growth would hide a leak's (the sanitizer keeps
// some of each thread's bookkeeping, a few KiB a cycle); the leak check is the test above's.
TEST_F(WebSocketChurnTest, ResidentMemoryStaysFlatOver400Cycles)
{
    constexpr long kSlackKibibytes = 8 * 1024;
    ScopedEnvironment settings;
    const char* asan = std::getenv("ASAN_OPTIONS");
    settings.set("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") +
                                     ":quarantine_size_mb=0:detect_stack_use_after_return=0:detect_leaks=0");
    const auto [status, output] = runChild(400);
    ASSERT_TRUE(exitedCleanly(status)) << output;
    const size_t at = output.find(kGrowthLine);
    ASSERT_NE(at, std::string::npos) << output;
    const long growth = std::strtol(output.c_str() + at + std::strlen(kGrowthLine), nullptr, 10);
    EXPECT_LE(growth, kSlackKibibytes) << output;
}

} // namespace
} // namespace tesmo::test
