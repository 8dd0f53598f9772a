/*
 * Binds the console's link functions to the engine singletons. Each function looks up its
 * singleton when it is called, so the links keep no pointer to a view or cache that may come or go
 * later. Without a view, touches and resolution changes are dropped; without a texture cache, its
 * report is empty and removal does nothing. defaultConsoleEngineLinks gathers the functions into
 * the struct the console calls through.
 */
#include "core/ConsoleEngineLinks.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "core/Version.h"
#include "platform/FileUtils.h"
#include "platform/ios/GLView.h"
#include "renderer/TextureCache.h"

#include <algorithm>

namespace tesmo
{

namespace
{

GLView* currentView()
{
    return Director::getInstance()->getOpenGLView();
}

TextureCache* currentTextureCache()
{
    return Director::getInstance()->getTextureCache();
}

void touchView(EventTouch::EventCode code, intptr_t id, float x, float y)
{
    GLView* view = currentView();
    if (view == nullptr)
        return;
    // With a count of 1, the addresses of the parameters serve as one-element arrays; they are
    // valid only until this function returns.
    switch (code)
    {
    case EventTouch::EventCode::BEGAN:
        view->handleTouchesBegin(1, &id, &x, &y);
        break;
    case EventTouch::EventCode::MOVED:
        view->handleTouchesMove(1, &id, &x, &y);
        break;
    case EventTouch::EventCode::ENDED:
        view->handleTouchesEnd(1, &id, &x, &y);
        break;
    case EventTouch::EventCode::CANCELLED:
        view->handleTouchesCancel(1, &id, &x, &y);
        break;
    }
}

// A console user may type any numbers; the view would keep a negative size or an unknown
// policy and report them, so only positive sizes with a known policy reach it.
bool isUsableResolution(float width, float height, int policy)
{
    // Both comparisons are false for a NaN, so it is refused along with zero and negative sizes.
    return width > 0.0f && height > 0.0f && policy >= static_cast<int>(ResolutionPolicy::EXACT_FIT) &&
           policy <= static_cast<int>(ResolutionPolicy::UNKNOWN);
}

void setViewDesignResolution(float width, float height, int policy)
{
    GLView* view = currentView();
    if (view == nullptr || !isUsableResolution(width, height, policy))
        return;
    view->setDesignResolutionSize(width, height, static_cast<ResolutionPolicy>(policy));
}

ConsoleDesignResolution viewDesignResolution()
{
    GLView* view = currentView();
    // With no view to ask, the window size stands in for the design size, paired with the UNKNOWN
    // policy.
    if (view == nullptr)
        return ConsoleDesignResolution{Director::getInstance()->getWinSize(),
                                       static_cast<int>(ResolutionPolicy::UNKNOWN)};
    return ConsoleDesignResolution{view->getDesignResolutionSize(),
                                   static_cast<int>(view->getResolutionPolicy())};
}

std::string cachedTextureInfo()
{
    TextureCache* cache = currentTextureCache();
    return cache != nullptr ? cache->getCachedTextureInfo() : std::string();
}

void removeAllTextures()
{
    if (TextureCache* cache = currentTextureCache())
        cache->removeAllTextures();
}

// Sorted by requested name so that two reports of the same cache read alike.
std::vector<std::pair<std::string, std::string>> fullPathCache()
{
    std::vector<std::pair<std::string, std::string>> entries;
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils == nullptr)
        return entries;
    // The map has no stable order, so its entries move to a vector that can be sorted. Its keys
    // are unique, so the full path never decides the order.
    const std::unordered_map<std::string, std::string> cache = fileUtils->getFullPathCache();
    entries.assign(cache.begin(), cache.end());
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

ConsoleEngineLinks defaultConsoleEngineLinks()
{
    ConsoleEngineLinks links;
    links.touch = touchView;
    links.setDesignResolution = setViewDesignResolution;
    links.designResolution = viewDesignResolution;
    // The lambda delays getInstance() until the link is called, rather than when the struct is
    // built.
    links.configurationInfo = [] { return Configuration::getInstance()->getInfo(); };
    links.cachedTextureInfo = cachedTextureInfo;
    links.removeAllTextures = removeAllTextures;
    links.fullPathCache = fullPathCache;
    return links;
}

const char* consoleVersionText()
{
    return tesmoVersion();
}

} // namespace tesmo
