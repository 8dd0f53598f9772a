#include "network/WebSocketCloseFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using tesmo::network::WebSocketCloseFrame;

std::string payload(unsigned code, const std::string& reason = "")
{
    return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xff)} + reason;
}

// The codes of the protocol's registry around each end of the ranges a peer may send: 1000 to
// 1003, 1007 to 1014 and 3000 to 4999; 1004 is reserved, 1005, 1006 and 1015 are never sent.
TEST(WebSocketCloseFrameTest, APeerMaySendTheCodesOfItsRangesAndNoOther)
{
    const struct
    {
        unsigned code;
        bool maySend;
    } cases[] = {
        {0, false},    {999, false},  {1000, true},  {1001, true},  {1002, true},   {1003, true},
        {1004, false}, {1005, false}, {1006, false}, {1007, true},  {1011, true},   {1012, true},
        {1013, true},  {1014, true},  {1015, false}, {1016, false}, {2999, false},  {3000, true},
        {3999, true},  {4000, true},  {4999, true},  {5000, false}, {65535, false},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(WebSocketCloseFrame::isCodeAPeerMaySend(entry.code), entry.maySend) << entry.code;
        const std::string problem = WebSocketCloseFrame::problemWith(payload(entry.code, "bye"));
        EXPECT_EQ(problem, entry.maySend ? std::string()
                                         : "the server's close frame had the code " +
                                               std::to_string(entry.code) + ", which no peer may send")
            << entry.code;
    }
}

TEST(WebSocketCloseFrameTest, ThePayloadIsEmptyOrACodeAndAReasonInUtf8)
{
    const struct
    {
        std::string payload;
        const char* problem;
    } cases[] = {
        {"", ""},
        {payload(1000), ""},
        {payload(1012, "service restart \xc3\xa9"), ""},
        {std::string("\x03", 1), "the server's close frame held 1 byte, too short for a code"},
        {payload(1000, "\xff"), "the server's close frame gave a reason that is not UTF-8"},
        {payload(4999, "\xe2\x82"), "the server's close frame gave a reason that is not UTF-8"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(WebSocketCloseFrame::problemWith(entry.payload), entry.problem) << entry.payload;
}

} // namespace
