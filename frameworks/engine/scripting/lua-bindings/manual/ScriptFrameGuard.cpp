#include "scripting/lua-bindings/manual/ScriptFrameGuard.h"

#include "core/Director.h"

namespace tesmo::bindings
{

namespace
{

bool s_scriptFrameRunning = false;

template<class Frame>
void runScriptFrame(Frame frame)
{
    if (s_scriptFrameRunning)
        return;
    s_scriptFrameRunning = true;
    // The flag must fall also when a handler inside the frame raises a Lua error.
    struct Lower
    {
        ~Lower() { s_scriptFrameRunning = false; }
    } lower;
    frame();
}

} // namespace

void mainLoopFromScript(Director* director)
{
    runScriptFrame([director] { director->mainLoop(); });
}

void drawSceneFromScript(Director* director)
{
    runScriptFrame([director] { director->drawScene(); });
}

bool isScriptFrameRunning()
{
    return s_scriptFrameRunning;
}

} // namespace tesmo::bindings
