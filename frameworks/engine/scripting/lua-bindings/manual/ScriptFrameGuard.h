#pragma once

namespace tesmo
{
class Director;
}

namespace tesmo::bindings
{

// A frame that a script runs must not start inside another frame that a script runs: the
// scheduler, the scene switch and the renderer would enter themselves again. These run one
// whole frame unless a script-run frame is already under way, and then do nothing.
void mainLoopFromScript(Director* director);
void drawSceneFromScript(Director* director);

// True while a frame that a script started is running.
bool isScriptFrameRunning();

} // namespace tesmo::bindings
