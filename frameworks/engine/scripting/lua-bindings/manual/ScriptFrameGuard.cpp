/*
 * Asks the director whether a frame is being drawn before starting one; the director must not be
 * null.
 */
#include "scripting/lua-bindings/manual/ScriptFrameGuard.h"

#include "core/Director.h"

namespace tesmo::bindings
{

void mainLoopFromScript(Director* director)
{
    if (!director->isDrawingFrame())
        director->mainLoop();
}

void drawSceneFromScript(Director* director)
{
    if (!director->isDrawingFrame())
        director->drawScene();
}

} // namespace tesmo::bindings
