/*
 * Takes the game from launch to its first script, then pauses and resumes it with the application.
 * Launch has a fixed order: a view, the design resolution worked out from the window, the Lua
 * engine with its cipher settings and extra functions, and last the start script, which may rely
 * on all of them. The background and foreground handlers mirror each other, so scripts are told
 * before the frame clock stops and again after it runs.
 */
#include "AppDelegate.h"

#include "DownloadDirectoryFunctions.h"
#include "GotyeLuaModule.h"
#include "audio/ios/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerKeyboard.h"
#include "core/IMEDispatcher.h"
#include "core/Log.h"
#include "core/ScriptEngineManager.h"
#include "platform/ios/GLView.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptCipherSettings.h"

#include <cmath>

namespace tesmo
{

AppDelegate::~AppDelegate()
{
    audio::SimpleAudioEngine::end();
}

Size AppDelegate::designResolutionFor(const Size& windowSize)
{
    // A zero width would divide by zero below, so a window without a size gets the plain design
    // size.
    if (windowSize.width <= 0.0f || windowSize.height <= 0.0f)
    {
        return {kDesignWidth, kDesignHeight};
    }
    // Height times design width over width, so an exact ratio like 1136/640 is not lost to rounding.
    const double height = static_cast<double>(windowSize.height) * kDesignWidth / windowSize.width;
    // A 768x1024 window gives 1024 * 640 / 768 = 853.3, below 960, so the design stays 640x960 and
    // SHOW_ALL leaves bars at the sides.
    if (height <= kDesignHeight)
    {
        return {kDesignWidth, kDesignHeight};
    }
    // A taller window gets more height instead of bars: 750x1334 gives 1138.3, floored to 1138.
    return {kDesignWidth, static_cast<float>(std::floor(height))};
}

bool AppDelegate::applicationDidFinishLaunching()
{
    Director* director = Director::getInstance();
    GLView* glview = director->getOpenGLView();
    if (glview == nullptr)
    {
        glview = GLView::createWithRect("Tesmo", Rect(0.0f, 0.0f, 640.0f, 960.0f));
        if (glview == nullptr)
        {
            // Nothing can be drawn: the caller ends the launch rather than run a Director without a view.
            log("AppDelegate: the GL view could not be created");
            return false;
        }
        director->setOpenGLView(glview);
    }

    const Size design = designResolutionFor(director->getWinSize());
    glview->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::SHOW_ALL);

    director->setDisplayStats(false);
    director->setAnimationInterval(kAnimationInterval);

    LuaEngine* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    LuaStack* stack = engine->getLuaStack();
    // Must come before the start script is loaded, or that file would be read without these
    // settings.
    applyConfiguredScriptCipher(*stack);

    lua_State* L = stack->getLuaState();
    register_assetsmanager_test_sample(L);
    luaopen_libgotyeapi(L);
    lua_pop(L, 1); // the module table luaopen left

    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = &AppDelegate::keyEventCallback;
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, kKeyboardListenerPriority);

    // The engine reports a failing script in the log and still answers 0, so the frame loop starts.
    const int result = engine->executeScriptFile(kStartScript);
    // Read straight after the run, while the flag still describes the start script; a failing
    // script leaves the result at 0.
    _startScriptFailed = stack->lastScriptFileFailed();
    return result == 0;
}

void AppDelegate::keyEventCallback(EventKeyboard::KeyCode code, Event* /*event*/)
{
    if (static_cast<int>(code) == kDeleteBackwardKeyCode)
    {
        IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    }
}

void AppDelegate::applicationDidEnterBackground()
{
    // Does not create an engine just to notify it. The script runs first, while the frame clock
    // and the music are still going.
    if (LuaEngine* engine = LuaEngine::getInstanceIfCreated())
    {
        engine->executeString("applicationOnDeactive()");
    }
    Director::getInstance()->stopAnimation();
    audio::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground()
{
    Director::getInstance()->startAnimation();
    audio::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
    // Scripts hear last, so what they do to the music is not overridden by the resume above.
    if (LuaEngine* engine = LuaEngine::getInstanceIfCreated())
    {
        engine->executeString("applicationOnActive()");
    }
}

} // namespace tesmo
