#include "platform/linux/VideoSystem.h"

#include "core/Log.h"
#include "platform/linux/EnvironmentSettings.h"
#include "platform/linux/StandardDirectories.h"

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tesmo::platform
{

namespace
{

bool gRunning = false;
bool gWindowed = false;

constexpr const char* kOffscreenDriver = "offscreen";
constexpr const char* kWindowDriver = "x11";

// Mesa's own setting for where compiled shaders are kept between runs, and its older name.
constexpr const char* kShaderCacheSetting = "MESA_SHADER_CACHE_DIR";
constexpr const char* kOlderShaderCacheSetting = "MESA_GLSL_CACHE_DIR";

// Points the GL driver's shader cache at the program's caches folder before the driver starts, so
// that a run finds the shaders an earlier one compiled, as its first frame needs them. A folder the
// user chose stands. The driver reads the setting when it makes its first surface, after video is
// up, so it stays set (programs started from this one inherit it, as they share the caches).
void useCachesFolderForShaders()
{
    if (readSetting(kShaderCacheSetting) || readSetting(kOlderShaderCacheSetting))
        return;
    std::string folder = StandardDirectories::userCache();
    folder.pop_back(); // the driver makes its own folder inside
    setenv(kShaderCacheSetting, folder.c_str(), 1);
}

bool initialise(const char* driver)
{
    useCachesFolderForShaders();
    // Override beats SDL_VIDEODRIVER in the environment: the run settings decide.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    // EGL on X11 too, so the same GLES library serves every driver.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        log("Cannot start the %s video driver: %s", driver, SDL_GetError());
        return false;
    }
    // SDL picks the library by the profile asked for: without this it would load the desktop GL
    // library as well, which an ES context never calls.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    if (SDL_GL_LoadLibrary(nullptr) != 0)
    {
        log("Cannot load the OpenGL ES library: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // SDL opens text input with video; the engine opens it only for a text field.
    SDL_StopTextInput();
    return true;
}

} // namespace

bool VideoSystem::hasDisplay()
{
    return readSetting("DISPLAY").has_value();
}

bool VideoSystem::start(bool wantWindow)
{
    if (gRunning)
    {
        if (wantWindow && !gWindowed)
            log("A window was asked for, but video already runs offscreen");
        return true;
    }
    bool windowed = wantWindow && hasDisplay();
    if (wantWindow && !windowed)
        log("A window was asked for, but DISPLAY is not set: drawing offscreen");
    gRunning = initialise(windowed ? kWindowDriver : kOffscreenDriver);
    gWindowed = gRunning && windowed;
    return gRunning;
}

bool VideoSystem::isRunning()
{
    return gRunning;
}

bool VideoSystem::isWindowed()
{
    return gWindowed;
}

const char* VideoSystem::getDriverName()
{
    if (!gRunning)
        return "";
    const char* name = SDL_GetCurrentVideoDriver();
    return name != nullptr ? name : "";
}

} // namespace tesmo::platform
