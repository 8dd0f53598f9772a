#pragma once

#include "core/EventTouch.h"
#include "core/math/Size.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tesmo
{

// The GL view's design resolution as the console reports it.
struct ConsoleDesignResolution
{
    Size size;
    int policy = 0;
};

// The engine services the console's built-in commands reach that live outside the core
// (the GL view, the texture cache, the configuration, the file utilities' cache). Each is one
// call, made on the main thread; a test or an embedder may replace any of them.
struct ConsoleEngineLinks
{
    // One simulated touch in view coordinates: the GL view's handleTouchesBegin, ...Move or
    // ...End for a single touch.
    std::function<void(EventTouch::EventCode code, intptr_t id, float x, float y)> touch;
    // The GL view's setDesignResolutionSize.
    std::function<void(float width, float height, int policy)> setDesignResolution;
    // The GL view's design resolution and policy.
    std::function<ConsoleDesignResolution()> designResolution;
    // Configuration::getInfo() as text.
    std::function<std::string()> configurationInfo;
    // TextureCache::getCachedTextureInfo().
    std::function<std::string()> cachedTextureInfo;
    // TextureCache::removeAllTextures().
    std::function<void()> removeAllTextures;
    // The file utilities' full-path cache: (requested name, full path) pairs.
    std::function<std::vector<std::pair<std::string, std::string>>()> fullPathCache;
};

// The links as the engine provides them today.
ConsoleEngineLinks defaultConsoleEngineLinks();

// The text of the "version" command's reply, without its line feed.
const char* consoleVersionText();

} // namespace tesmo
