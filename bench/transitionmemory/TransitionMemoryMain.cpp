// Resident memory over scene changes: the client starts as it always does and runs main.lua, which
// changes scenes through every transition kind and every grid action, 200 times each, frames back
// to back, and names each kind whose resident memory grew past its slack. Exits 1 when any did or
// the script could not finish; CI runs it on the release build, where the system's allocator is
// the one a player's client has.
#include "AppController.h"
#include "AppDelegate.h"
#include "audio/ios/SimpleAudioEngine.h"
#include "core/Director.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Three times the frames the runs take; a script stuck on a kind ends the run.
constexpr long kMostFrames = 100000;

struct Progress
{
    bool done = false;
    long failures = 0;
};

// The script's `transitionMemory` table; not done while the script has none.
Progress readProgress()
{
    lua_State* L = tesmo::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    Progress progress;
    lua_getglobal(L, "transitionMemory");
    if (lua_istable(L, -1))
    {
        lua_getfield(L, -1, "done");
        progress.done = lua_toboolean(L, -1) != 0;
        lua_getfield(L, -2, "failures");
        progress.failures = static_cast<long>(lua_tointeger(L, -1));
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
    return progress;
}

} // namespace

int main()
{
    const fs::path root =
        fs::temp_directory_path() / ("tesmo-transition-memory-" + std::to_string(::getpid()));
    std::error_code error;
    fs::create_directories(root / "src", error);
    fs::copy_file(TESMO_TRANSITION_MEMORY_SCRIPT, root / "src" / "main.lua",
                  fs::copy_options::overwrite_existing, error);
    if (error)
    {
        std::fprintf(stderr, "transition memory: cannot write the script into %s\n", root.c_str());
        return 1;
    }
    setenv("TESMO_WINDOW", "0", 1);
    setenv("TESMO_RESOURCE_ROOT", root.c_str(), 1);
    setenv("TESMO_TRANSITION_MEMORY_SAMPLE", TESMO_SAMPLE_RESOURCES, 1);
    setenv("TESMO_TRANSITION_MEMORY_PAGE_BYTES", std::to_string(::sysconf(_SC_PAGESIZE)).c_str(), 1);

    int status = 1;
    {
        tesmo::AppDelegate app;
        tesmo::AppController controller(tesmo::Size(640.0f, 960.0f));
        if (controller.didFinishLaunchingWithOptions())
        {
            tesmo::Director* director = tesmo::Director::getInstance();
            // Every frame a 60th of a second, however long it took to draw: the runs see the frames
            // a game's transitions see, and the same ones in every run.
            long long microseconds = 0;
            director->setClock(
                [&microseconds](timeval* now)
                {
                    now->tv_sec = static_cast<time_t>(microseconds / 1000000);
                    now->tv_usec = static_cast<suseconds_t>(microseconds % 1000000);
                    microseconds += 16667;
                    return true;
                });
            Progress progress;
            for (long frame = 0; frame < kMostFrames && !progress.done; ++frame)
            {
                director->mainLoop();
                progress = readProgress();
            }
            if (!progress.done)
                std::fprintf(stderr, "transition memory: the script did not finish its runs\n");
            else if (progress.failures > 0)
                std::fprintf(stderr, "transition memory: %ld kinds grew\n", progress.failures);
            status = progress.done && progress.failures == 0 ? 0 : 1;
            director->end();
            director->mainLoop();
        }
        audio::SimpleAudioEngine::end();
    }
    fs::remove_all(root, error);
    return status;
}
