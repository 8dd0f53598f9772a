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

// However the address is malformed, no part of what may be a password or a token is shown.
TEST(LoggedUrl, HidesThePasswordAndTokensOfAMalformedAddress)
{
    const std::pair<std::string, std::string> cases[] = {
        {"https:/\\user:SECRET@host/v", "https:/%5Chost/v"},
        {"https:\\\\user:SECRET@host/v", "https:%5C%5Chost/v"},
        {"https:user:SECRET@host/v", "host/v"},
        {"https:///user:SECRET@host/v", "https:///host/v"},
        {"https//user:SECRET@host/v", "host/v"},
        {"user:SECRET@host/v", "host/v"},
        {"//user:SECRET@host/v", "//host/v"},
        {" https://user:SECRET@host/v", "host/v"},
        {"https://user:SE/CRET@host/v", "https://host/v"},
        {"https://user:SE\\CRET@host/v", "https://host/v"},
        {"https://user:SE?CRET@host/v", "https://"},
        {"https://user:SE#CRET@host/v", "https://"},
        {"https://user:SE;CRET@host/v", "https://"},
        {"https://user:SE@CRET@host/v", "https://host/v"},
        {"https://user:SECRET%40@host/v", "https://host/v"},
        {"https://user:SE\nCRET@host/v", "https://host/v"},
        {"HTTPS://USER:SECRET@HOST/V", "HTTPS://HOST/V"},
        {"https://host/v&token=SECRET", "https://host/v"},
        {"https://host/v;jsessionid=SECRET", "https://host/v"},
        {"https://host/v?a=1&token=SECRET", "https://host/v"},
        {"https://host/v?token=SE@CRET", "https://"},
    };
    for (const auto& [url, shown] : cases)
    {
        const std::string logged = loggableUrl(url);
        EXPECT_EQ(logged, shown) << url;
        EXPECT_EQ(logged.find("SE"), std::string::npos) << url;
        EXPECT_EQ(logged.find("CRET"), std::string::npos) << url;
        EXPECT_EQ(logged.find_first_of("@?#&;"), std::string::npos) << url;
    }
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
