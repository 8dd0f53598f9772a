#include "Client.h"

#include "AppController.h"
#include "AppDelegate.h"
#include "audio/ios/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/DrawRehearsal.h"
#include "core/Log.h"
#include "core/StatsImageAhead.h"
#include "core/Utils.h"
#include "network/WebSocket.h"
#include "platform/linux/FontLocator.h"
#include "platform/linux/QuitSignals.h"
#include "platform/linux/StandardDirectories.h"
#include "platform/linux/SurfaceSettings.h"
#include "renderer/ProgramBinaryCache.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStackAhead.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace tesmo
{
namespace
{

// Exit statuses besides 0.
constexpr int kLaunchFailed = 1;
constexpr int kScreenshotMissing = 2;
constexpr int kStartScriptFailed = 3;

// How long the end of a run waits for the sockets' service threads (a connection still being set
// up finishes its TLS set-up first).
constexpr std::chrono::milliseconds kSocketsEndBound{5000};

enum class ScreenshotState
{
    None,
    Requested,
    Saved,
    Failed
};

template<class Number>
bool parseNumber(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

bool parseSize(const std::string& text, int& width, int& height)
{
    const size_t cross = text.find('x');
    if (cross == std::string::npos || !parseNumber(text.substr(0, cross), width) ||
        !parseNumber(text.substr(cross + 1), height))
    {
        return false;
    }
    const int limit = platform::SurfaceSettings::kMaxSide;
    return width > 0 && height > 0 && width <= limit && height <= limit;
}

std::string defaultResources(const std::string& programPath)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::absolute(programPath, error);
    return (program.parent_path() / "res").string();
}

std::string resourceFolder(const ClientOptions& options, const std::string& programPath)
{
    return options.resources.empty() ? defaultResources(programPath) : options.resources;
}

// The folder, or its start script, when one of them is missing; empty when the game can start. The
// loader takes a compiled "main.luac" as well.
std::string missingStartFile(const std::string& resources)
{
    std::error_code error;
    const std::filesystem::path root(resources);
    if (!std::filesystem::is_directory(root, error))
        return resources;
    const std::filesystem::path script = root / AppDelegate::kStartScript;
    std::filesystem::path compiled = script;
    compiled += "c";
    if (std::filesystem::is_regular_file(script, error) || std::filesystem::is_regular_file(compiled, error))
        return {};
    return script.string();
}

// The surface reads its settings from the environment when the view creates it.
void configureSurface(const ClientOptions& options, const std::string& resources)
{
    setenv("TESMO_WINDOW", options.window ? "1" : "0", 1);
    setenv("TESMO_RESOURCE_ROOT", resources.c_str(), 1);
}

// The value of "--name=value", leaving "--name" in option; nothing for an argument without one, whose
// value is the next argument.
std::optional<std::string> takeAttachedValue(std::string& option)
{
    const size_t equals = option.find('=');
    if (option.rfind("--", 0) != 0 || equals == std::string::npos)
        return std::nullopt;
    std::string value = option.substr(equals + 1);
    option.resize(equals);
    return value;
}

bool takesValue(const std::string& option)
{
    return option == "--size" || option == "--frames" || option == "--seconds" || option == "--screenshot" ||
           option == "--resources";
}

long framesToRun(const ClientOptions& options)
{
    if (options.frames > 0)
    {
        return options.frames;
    }
    if (options.seconds > 0.0)
    {
        const double interval = Director::getInstance()->getAnimationInterval();
        return std::max(
            1L, std::lround(options.seconds / (interval > 0.0 ? interval : AppDelegate::kAnimationInterval)));
    }
    return 0;
}

} // namespace

std::optional<ClientOptions> parseClientOptions(const std::vector<std::string>& arguments, std::string& error)
{
    ClientOptions options;
    bool framesGiven = false;
    bool secondsGiven = false;
    for (size_t index = 0; index < arguments.size(); ++index)
    {
        std::string option = arguments[index];
        const std::optional<std::string> attached = takeAttachedValue(option);
        if (option == "--window" || option == "--help" || option == "-h")
        {
            if (attached)
            {
                error = option + " takes no value";
                return std::nullopt;
            }
            (option == "--window" ? options.window : options.help) = true;
            continue;
        }
        if (!takesValue(option))
        {
            error = option + ": unknown option";
            return std::nullopt;
        }
        if (!attached && index + 1 >= arguments.size())
        {
            error = option + " needs a value";
            return std::nullopt;
        }
        const std::string value = attached ? *attached : arguments[++index];
        bool valid = true;
        if (option == "--size")
            valid = parseSize(value, options.width, options.height);
        else if (option == "--frames")
            valid = parseNumber(value, options.frames) && options.frames > 0;
        else if (option == "--seconds")
            valid = parseNumber(value, options.seconds) && options.seconds > 0.0 && options.seconds < 1e6;
        else if (option == "--screenshot")
            options.screenshot = value;
        else
            options.resources = value;
        if (!valid || value.empty())
        {
            error = option + ": invalid value \"" + value + "\"";
            return std::nullopt;
        }
        framesGiven = framesGiven || option == "--frames";
        secondsGiven = secondsGiven || option == "--seconds";
    }
    if (framesGiven && secondsGiven)
    {
        error = "--frames and --seconds are alternatives: give one of them";
        return std::nullopt;
    }
    return options;
}

std::string clientUsage()
{
    return "usage: tesmo [--size WIDTHxHEIGHT] [--frames N | --seconds S] [--screenshot FILE.png] "
           "[--window]\n"
           "             [--resources DIR] [--help]\n"
           "Runs the game's scripts (\"src/main.lua\" in the resource folder, by default \"res\" beside the\n"
           "program). Without --window it draws offscreen; --frames or --seconds end the run by itself.\n"
           "A value follows its option as the next argument or after \"=\" (--frames=10).\n";
}

namespace
{

// Why a screenshot could not be written to `file`, as far as its place tells.
std::string screenshotFailure(const std::string& file)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = fs::absolute(fs::path(file), error);
    const fs::path folder = path.parent_path();
    if (fs::is_directory(path, error))
        return "it names a folder";
    if (!fs::exists(folder, error))
        return "the folder " + folder.string() + " does not exist";
    if (!fs::is_directory(folder, error))
        return folder.string() + " is not a folder";
    if (::access(folder.c_str(), W_OK) != 0)
        return "the folder " + folder.string() + " cannot be written to";
    return "the frame could not be read or the file not written";
}

// Draws frames until the budget is spent, the user quits or the scripts end the Director, then ends
// whatever Director is left; returns the run's exit status.
int runFrames(const ClientOptions& options, AppController& controller, const AppDelegate& app)
{
    Director* director = Director::getInstance();
    // The first tick comes one interval after the launch and the first frame a tick later: the GL
    // driver builds the first frame's shader variants meanwhile. Before any capture is asked for.
    DrawRehearsal::drawNextFrame(*director);
    const long frames = framesToRun(options);
    const unsigned int first = director->getTotalFrames();
    // The capture is requested between the last frame but one and the last, from the run loop's own
    // count: whatever dispatches the Director's events may be off then (a transition disables it).
    // Its state outlives this scope in case a request is still queued when the run ends.
    auto shot = std::make_shared<ScreenshotState>(options.screenshot.empty() ? ScreenshotState::Saved
                                                                             : ScreenshotState::None);
    auto requestShot = [shot, file = options.screenshot]
    {
        *shot = ScreenshotState::Requested;
        utils::captureFrame([shot](bool saved, const std::string&)
                            { *shot = saved ? ScreenshotState::Saved : ScreenshotState::Failed; },
                            file);
    };
    long drawn = 0;
    bool directorGone = false;
    controller.runUntil(
        [&]
        {
            // The scripts may have ended the Director: the pointer above is then stale.
            const Director* current = Director::getInstanceIfCreated();
            directorGone = current == nullptr;
            if (directorGone)
                return true;
            drawn = static_cast<long>(current->getTotalFrames() - first);
            if (*shot == ScreenshotState::None && frames > 0 && drawn + 1 >= frames)
                requestShot();
            return frames > 0 && drawn >= frames;
        });

    int status = 0;
    const bool shotMissing = *shot == ScreenshotState::None || *shot == ScreenshotState::Requested;
    if (directorGone || controller.endedUndriven())
    {
        const std::string budget = frames > 0 ? " of " + std::to_string(frames) : std::string();
        const char* screenshot = options.screenshot.empty() ? ""
                                 : shotMissing              ? ", before the screenshot was taken"
                                                            : ", after the screenshot was taken";
        log("the script ended the run after %ld%s frames%s", drawn, budget.c_str(), screenshot);
    }
    else
    {
        if (platform::QuitSignals::quitRequested())
            log("a signal ended the run after %ld frames", drawn);
        if (shotMissing)
            log("the run ended before the screenshot was taken");
    }
    if (*shot == ScreenshotState::Failed)
        log("could not write the screenshot to %s: %s", options.screenshot.c_str(),
            screenshotFailure(options.screenshot).c_str());
    if (shotMissing || *shot == ScreenshotState::Failed)
        status = kScreenshotMissing;
    else if (!options.screenshot.empty())
        log("wrote the screenshot to %s", options.screenshot.c_str());
    if (frames > 0 && app.startScriptFailed())
    {
        log("%s failed to load or run; see the error above", AppDelegate::kStartScript);
        if (status == 0)
            status = kStartScriptFailed;
    }
    // The old Director, or one something built after the scripts ended it, ends here.
    if (Director* current = Director::getInstanceIfCreated())
    {
        current->end();
        current->mainLoop();
    }
    return status;
}

} // namespace

int runClient(const ClientOptions& options, const std::string& programPath)
{
    const std::string resources = resourceFolder(options, programPath);
    const std::string missing = missingStartFile(resources);
    if (!missing.empty())
    {
        logToStandardError("cannot start the game: %s does not exist", missing.c_str());
        return kLaunchFailed;
    }
    // The statistics digits decode, the Lua stack starts (unless an engine runs already) and
    // fontconfig starts on one thread beside the GL driver's start rather than after it on this one.
    StatsImageAhead statsImage = StatsImageAhead::promise();
    std::optional<LuaStackAhead> luaStack;
    if (LuaEngine::getInstanceIfCreated() == nullptr)
        luaStack.emplace(LuaStackAhead::promise());
    const std::jthread startUpWork(
        [&statsImage, &luaStack]
        {
            statsImage.fulfil();
            if (luaStack)
                luaStack->fulfil();
            platform::FontLocator::warmUp();
        });
    configureSurface(options, resources);
    // Linked shader programs are kept between runs: a later run skips the driver's compiler.
    ProgramBinaryCache::setFolder(StandardDirectories::userCache() + "gl_programs");
    platform::QuitSignals::install();
    int status = 0;
    {
        AppDelegate app;
        AppController controller(Size(static_cast<float>(options.width), static_cast<float>(options.height)));
        status =
            controller.didFinishLaunchingWithOptions() ? runFrames(options, controller, app) : kLaunchFailed;
        audio::SimpleAudioEngine::end();
    }
    // Last, after any script that could still make a socket: the TLS library's exit handlers and
    // the static destructors must find no service thread running.
    network::WebSocket::closeAllAtExit(kSocketsEndBound);
    platform::QuitSignals::uninstall();
    return status;
}

} // namespace tesmo
