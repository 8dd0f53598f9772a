#include "platform/linux/UrlOpener.h"

#include "core/Log.h"

#include <SDL.h>

#include <cctype>

namespace tesmo::platform
{

namespace
{

constexpr std::size_t kMaxUrlLength = 8192;

bool isSchemeCharacter(unsigned char c)
{
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
}

bool hasScheme(const std::string& url)
{
    std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == url.size())
        return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i)
    {
        if (!isSchemeCharacter(static_cast<unsigned char>(url[i])))
            return false;
    }
    return true;
}

} // namespace

bool UrlOpener::isOpenableUrl(const std::string& url)
{
    if (url.empty() || url.size() > kMaxUrlLength || !hasScheme(url))
        return false;
    // Spaces and control characters must be escaped; a raw one means the text is
    // not a URL.
    for (unsigned char c : url)
    {
        if (c <= ' ' || c == 0x7F)
            return false;
    }
    return true;
}

bool UrlOpener::open(const std::string& url)
{
    if (!isOpenableUrl(url))
    {
        log("Cannot open \"%.200s\": not an absolute URL", url.c_str());
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0)
    {
        log("Cannot open %.200s: %s", url.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

} // namespace tesmo::platform
