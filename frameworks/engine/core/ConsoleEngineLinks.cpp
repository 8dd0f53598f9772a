#include "core/ConsoleEngineLinks.h"

#include "core/Director.h"

namespace tesmo
{

namespace
{

// The policy number of a view whose policy is not known.
constexpr int kUnknownResolutionPolicy = 5;

} // namespace

// Until the GL view, the texture cache and the configuration join the engine, their commands
// find nothing to act on: touches and resolution changes go nowhere and the reports are empty.
ConsoleEngineLinks defaultConsoleEngineLinks()
{
    ConsoleEngineLinks links;
    links.touch = [](EventTouch::EventCode, intptr_t, float, float) {};
    links.setDesignResolution = [](float, float, int) {};
    links.designResolution = [] {
        return ConsoleDesignResolution{Director::getInstance()->getWinSize(), kUnknownResolutionPolicy};
    };
    links.configurationInfo = [] { return std::string(); };
    links.cachedTextureInfo = [] { return std::string(); };
    links.removeAllTextures = [] {};
    links.fullPathCache = [] { return std::vector<std::pair<std::string, std::string>>(); };
    return links;
}

const char* consoleVersionText()
{
    return "tesmo 1.0";
}

} // namespace tesmo
