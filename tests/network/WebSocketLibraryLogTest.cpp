#include "network/WebSocketLibraryLog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace tesmo::network::test
{
namespace
{

const char* const kAddress = "ws://127.0.0.1:9/game";

std::string libraryLine(const std::string& line)
{
    return std::string("tesmo: WebSocket to \"") + kAddress + "\": the WebSocket library wrote: " + line +
           "\n";
}

// What the library writes on a socket's thread waits for the connection to fail or move on: taken
// as the failure's reason it is not logged again; left, it is logged naming the address at the
// next progress, when the socket's thread ends, or when it is pushed out by later lines.
TEST(WebSocketLibraryLog, LinesOnASocketsThreadAreTheFailuresReasonOrLoggedWithTheAddress)
{
    ::testing::internal::CaptureStdout();
    {
        WebSocketLibraryLog socketLog(kAddress);
        WebSocketLibraryLog::emit(1, "one\n");
        WebSocketLibraryLog::emit(1, "named already\r\n");
        WebSocketLibraryLog::emit(1, "two");
        EXPECT_EQ(socketLog.takeReason("named already"), "one; two");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "a reason taken is not logged";

        ::testing::internal::CaptureStdout();
        WebSocketLibraryLog::emit(1, "before progress");
        socketLog.connectionProgressed();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), libraryLine("before progress"));
        EXPECT_EQ(socketLog.takeReason(), "");

        ::testing::internal::CaptureStdout();
        for (size_t line = 0; line <= WebSocketLibraryLog::kMaxKeptLines; ++line)
            WebSocketLibraryLog::emit(1, ("line " + std::to_string(line)).c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), libraryLine("line 0")) << "the oldest makes room";
        ::testing::internal::CaptureStdout();
    }
    std::string atTheThreadsEnd;
    for (size_t line = 1; line <= WebSocketLibraryLog::kMaxKeptLines; ++line)
        atTheThreadsEnd += libraryLine("line " + std::to_string(line));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), atTheThreadsEnd);
}

TEST(WebSocketLibraryLog, LinesOnAnyOtherThreadAreLoggedAtOnce)
{
    WebSocketLibraryLog socketLog(kAddress);
    ::testing::internal::CaptureStdout();
    std::thread([] { WebSocketLibraryLog::emit(1, "from elsewhere\n"); }).join();
    WebSocketLibraryLog::emit(1, "\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tesmo: WebSocket library: from elsewhere\n");
    EXPECT_EQ(socketLog.takeReason(), "") << "an empty line is no reason";
}

} // namespace
} // namespace tesmo::network::test
