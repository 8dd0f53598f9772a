#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tesmo::platform
{

// Hands a web address to the desktop's opener: xdg-open started with an argument vector
// (never a shell), not waited for. Only http and https addresses are opened.
class UrlOpener
{
public:
    // Starts a program from its argument vector (the first entry names it); true when it
    // started.
    using Launcher = std::function<bool(const std::vector<std::string>& arguments)>;

    // False, with one log line, for text that isOpenableUrl refuses or when the opener cannot
    // be started. True means the opener started; whether it finds a browser is its affair.
    static bool open(const std::string& url);

    // An http or https URL with something after "//", at most 8 KiB, without spaces or
    // control characters (those must be escaped).
    static bool isOpenableUrl(const std::string& url);

    // Replaces the way the opener is started (for tests); null puts posix_spawn back.
    static void setLauncher(Launcher launcher);
};

} // namespace tesmo::platform
