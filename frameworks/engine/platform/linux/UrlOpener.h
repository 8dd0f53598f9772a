#pragma once

#include <string>

namespace tesmo::platform
{

// Hands a URL to the desktop's opener (xdg-open, through SDL). Main thread only.
class UrlOpener
{
public:
    // False (logged) for text that is not an absolute URL (scheme ":" rest, no
    // spaces or control characters) or when the opener cannot be started. True
    // means the opener was started; whether it finds a program is its own affair.
    static bool open(const std::string& url);

    static bool isOpenableUrl(const std::string& url);
};

} // namespace tesmo::platform
