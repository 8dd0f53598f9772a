#include "network/LoggedUrl.h"
#include "network/CurlSession.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::network::loggableUrl;

TEST(LoggedUrl, KeepsSchemeHostAndPathOnly)
{
    const std::pair<std::string, std::string> cases[] = {
        {"https://h/p/a.zip?token=secret#frag", "https://h/p/a.zip"},
        {"http://user:password@h:8080/p?x=1", "http://h:8080/p"},
        {"ws://h?token=secret", "ws://h"},
        {"ftp://u@h/", "ftp://h/"},
        {"h/p?t", "h/p"},
        {"wss://h/a\r\nX-Injected: 1?t=2", "wss://h/a%0D%0AX-Injected:%201"},
        {"", ""},
    };
    for (const auto& [url, shown] : cases)
        EXPECT_EQ(loggableUrl(url), shown) << url;
    EXPECT_EQ(loggableUrl("http://h/" + std::string(500, 'a')).size(), 200u);
}

// Refused URLs are logged without the query, where tokens live, nor user names and passwords.
TEST(LoggedUrl, RefusedRequestsLogNoSecret)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(tesmo::network::CurlSession::create("ftp://user:pw-secret@h/file?token=secret"), nullptr);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("ftp://h/file"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
}

} // namespace
