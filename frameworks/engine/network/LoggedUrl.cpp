#include "network/LoggedUrl.h"

#include "network/UrlEscaping.h"

#include <algorithm>
#include <cctype>

namespace tesmo::network
{

namespace
{

constexpr size_t kMaxLoggedBytes = 200;

bool isSchemeText(const std::string& text)
{
    if (text.empty() || std::isalpha(static_cast<unsigned char>(text.front())) == 0)
        return false;
    for (const char c : text)
    {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

} // namespace

std::string loggableUrl(const std::string& url)
{
    std::string scheme;
    size_t restStart = 0;
    const size_t separator = url.find("://");
    if (separator != std::string::npos && isSchemeText(url.substr(0, separator)))
    {
        scheme = url.substr(0, separator + 3);
        restStart = separator + 3;
    }
    const size_t authorityEnd = std::min(url.find_first_of("/?#", restStart), url.size());
    std::string authority = url.substr(restStart, authorityEnd - restStart);
    const size_t userEnd = authority.rfind('@');
    if (userEnd != std::string::npos)
        authority.erase(0, userEnd + 1);
    const size_t pathEnd = std::min(url.find_first_of("?#", authorityEnd), url.size());
    std::string shown = escapeUrlText(scheme + authority + url.substr(authorityEnd, pathEnd - authorityEnd));
    if (shown.size() > kMaxLoggedBytes)
        shown.resize(kMaxLoggedBytes);
    return shown;
}

} // namespace tesmo::network
