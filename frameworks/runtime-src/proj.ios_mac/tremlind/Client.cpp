#include "Client.h"

#include "AppController.h"
#include "AppDelegate.h"
#include "audio/ios/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/Log.h"
#include "core/Utils.h"
#include "platform/linux/SurfaceSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace tesmo
{
namespace
{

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

// The surface reads its settings from the environment when the view creates it.
void configureSurface(const ClientOptions& options, const std::string& programPath)
{
    setenv("TESMO_WINDOW", options.window ? "1" : "0", 1);
    const std::string resources =
        options.resources.empty() ? defaultResources(programPath) : options.resources;
    setenv("TESMO_RESOURCE_ROOT", resources.c_str(), 1);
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
    for (size_t index = 0; index < arguments.size(); ++index)
    {
        const std::string& option = arguments[index];
        if (option == "--window")
        {
            options.window = true;
            continue;
        }
        if (index + 1 >= arguments.size())
        {
            error = option + (option.rfind("--", 0) == 0 ? " needs a value" : ": unknown option");
            return std::nullopt;
        }
        const std::string& value = arguments[++index];
        bool valid = true;
        if (option == "--size")
            valid = parseSize(value, options.width, options.height);
        else if (option == "--frames")
            valid = parseNumber(value, options.frames) && options.frames > 0;
        else if (option == "--seconds")
            valid = parseNumber(value, options.seconds) && options.seconds > 0.0 && options.seconds < 1e6;
        else if (option == "--screenshot")
            options.screenshot = value;
        else if (option == "--resources")
            options.resources = value;
        else
        {
            error = option + ": unknown option";
            return std::nullopt;
        }
        if (!valid || value.empty())
        {
            error = option + ": invalid value \"" + value + "\"";
            return std::nullopt;
        }
    }
    return options;
}

std::string clientUsage()
{
    return "usage: tesmo [--size WIDTHxHEIGHT] [--frames N | --seconds S] [--screenshot FILE.png] "
           "[--window]\n"
           "             [--resources DIR]\n"
           "Runs the game's scripts (\"src/main.lua\" in the resource folder, by default \"res\" beside the\n"
           "program). Without --window it draws offscreen; --frames or --seconds end the run by itself.\n";
}

int runClient(const ClientOptions& options, const std::string& programPath)
{
    configureSurface(options, programPath);
    int status = 0;
    {
        AppDelegate app;
        AppController controller(Size(static_cast<float>(options.width), static_cast<float>(options.height)));
        if (!controller.didFinishLaunchingWithOptions())
        {
            status = 1;
        }
        else
        {
            Director* director = Director::getInstance();
            const long frames = framesToRun(options);
            const unsigned int first = director->getTotalFrames();
            // The capture is requested one frame ahead and drawn last in the final frame, before it is
            // shown. Its state outlives this scope in case a request is still queued when the run ends.
            auto shot = std::make_shared<ScreenshotState>(options.screenshot.empty() ? ScreenshotState::Saved
                                                                                     : ScreenshotState::None);
            auto requestShot = [shot, file = options.screenshot]
            {
                *shot = ScreenshotState::Requested;
                utils::captureFrame([shot](bool saved, const std::string&)
                                    { *shot = saved ? ScreenshotState::Saved : ScreenshotState::Failed; },
                                    file);
            };
            EventListenerCustom* capture = nullptr;
            if (*shot == ScreenshotState::None && frames == 1)
            {
                requestShot();
            }
            else if (*shot == ScreenshotState::None && frames > 1)
            {
                capture = director->getEventDispatcher()->addCustomEventListener(
                    Director::EVENT_AFTER_DRAW,
                    [&](EventCustom*)
                    {
                        const long drawn = static_cast<long>(director->getTotalFrames() - first) + 1;
                        if (*shot == ScreenshotState::None && drawn + 1 >= frames)
                            requestShot();
                    });
            }
            controller.runUntil(
                [&]
                { return frames > 0 && static_cast<long>(director->getTotalFrames() - first) >= frames; });
            if (capture != nullptr)
            {
                director->getEventDispatcher()->removeEventListener(capture);
            }
            if (*shot == ScreenshotState::None || *shot == ScreenshotState::Requested)
            {
                log("the run ended before the screenshot was taken");
                status = 2;
            }
            else if (*shot == ScreenshotState::Failed)
            {
                status = 2;
            }
            else if (!options.screenshot.empty())
            {
                log("wrote the screenshot to %s", options.screenshot.c_str());
            }
            director->end();
            director->mainLoop();
        }
        audio::SimpleAudioEngine::end();
    }
    return status;
}

} // namespace tesmo
