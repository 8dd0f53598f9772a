/*
 * Checks a web address and starts the desktop's opener on it as a child process. UrlOpener::open
 * filters the text, builds a two-entry argument vector and passes it to the launcher held in
 * installedLauncher, or to spawnDetached while that one is empty. The launcher is one object for
 * the whole process, so setLauncher affects each later open.
 */
#include "platform/linux/UrlOpener.h"

#include "core/Log.h"
#include "network/CurlSetup.h"
#include "network/LoggedUrl.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tesmo::platform
{

namespace
{

constexpr std::size_t kMaxUrlLength = 8192;
constexpr const char* kOpenerProgram = "xdg-open";

UrlOpener::Launcher& installedLauncher()
{
    static UrlOpener::Launcher launcher;
    return launcher;
}

// The child starts with default signal handling and a clear mask, and without the engine's
// open files beyond the standard three.
bool prepareSpawn(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attributes)
{
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so both are put back to their defaults for the
    // child by name.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    // Closes every descriptor from 3 up in the child. The mask and the default set count only once
    // the flags name them, hence the last call.
    return posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
           posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
           posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
}

bool spawnDetached(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawnp finds the end of the vector by this null. The other entries point into the
    // caller's strings, which outlive the call.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    pid_t child = 0;
    int error = prepareSpawn(actions, attributes) ? 0 : EINVAL;
    // Searches PATH for the program and returns the error number itself; errno is not the place to
    // look.
    if (error == 0)
        error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
    {
        log("Cannot start %s: %s", argv[0], std::strerror(error));
        return false;
    }
    // Nobody waits for the opener; a thread of its own collects it when it ends, so it does not
    // linger as a zombie.
    std::thread(
        [child]
        {
            while (::waitpid(child, nullptr, 0) == -1 && errno == EINTR)
            {
            }
        })
        .detach();
    return true;
}

} // namespace

bool UrlOpener::isOpenableUrl(const std::string& url)
{
    if (url.size() > kMaxUrlLength || !network::CurlSetup::isHttpUrl(url))
        return false;
    for (unsigned char c : url)
    {
        // As unsigned char, bytes from 0x80 up pass; a signed char would make them negative and
        // refuse them as control characters.
        if (c <= ' ' || c == 0x7F)
            return false;
    }
    return true;
}

bool UrlOpener::open(const std::string& url)
{
    if (!isOpenableUrl(url))
    {
        log("Not opened: \"%s\" is not an http or https URL", network::loggableUrl(url).c_str());
        return false;
    }
    const std::vector<std::string> arguments = {kOpenerProgram, url};
    const Launcher& launcher = installedLauncher();
    return launcher ? launcher(arguments) : spawnDetached(arguments);
}

void UrlOpener::setLauncher(Launcher launcher)
{
    installedLauncher() = std::move(launcher);
}

} // namespace tesmo::platform
