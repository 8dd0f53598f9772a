#include "network/LoggedUrl.h"

#include "network/UrlEscaping.h"

#include <cctype>
#include <string_view>

namespace tesmo::network
{

namespace
{

constexpr size_t kMaxLoggedBytes = 200;

// Where the query starts, or parameters a malformed address carries without one.
constexpr std::string_view kQueryStarts = "?#&;";

bool isSchemeCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

bool isSlash(char c)
{
    return c == '/' || c == '\\';
}

// The length of the scheme ("https:") and the slashes after it, however many and whichever way
// they lean. A "name:" with no slash after it may as well be a user name: then only the slashes
// at the start count.
size_t schemeAndSlashesLength(std::string_view url)
{
    size_t end = 0;
    if (!url.empty() && std::isalpha(static_cast<unsigned char>(url.front())) != 0)
    {
        size_t colon = 1;
        while (colon < url.size() && isSchemeCharacter(url[colon]))
            ++colon;
        if (colon + 1 < url.size() && url[colon] == ':' && isSlash(url[colon + 1]))
            end = colon + 1;
    }
    while (end < url.size() && isSlash(url[end]))
        ++end;
    return end;
}

} // namespace

std::string loggableUrl(const std::string& url)
{
    const std::string_view whole(url);
    const size_t hostStart = schemeAndSlashesLength(whole);
    std::string_view rest = whole.substr(hostStart);
    // Whatever a malformed address looks like (backslashes, missing slashes, a "/" in the
    // password), everything before its last "@" may be a user name and password. After a "?"
    // (or "#", "&", ";") the "@" may as well be inside a token, and what follows it the token's
    // tail: then no host is shown.
    const size_t userEnd = rest.rfind('@');
    if (userEnd != std::string_view::npos)
    {
        const bool maybeInToken =
            rest.substr(0, userEnd).find_first_of(kQueryStarts) != std::string_view::npos;
        rest = maybeInToken ? std::string_view() : rest.substr(userEnd + 1);
    }
    rest = rest.substr(0, rest.find_first_of(kQueryStarts));
    std::string shown = escapeUrlText(std::string(whole.substr(0, hostStart)).append(rest));
    if (shown.size() > kMaxLoggedBytes)
        shown.resize(kMaxLoggedBytes);
    return shown;
}

} // namespace tesmo::network
