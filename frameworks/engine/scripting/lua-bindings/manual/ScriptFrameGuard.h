#pragma once

namespace tesmo
{
class Director;
}

namespace tesmo::bindings
{

// A frame must not start inside another: the scheduler, the scene switch and the renderer
// would enter themselves again. Scripts run inside frames (scheduled functions, actions, event
// and capture handlers), whether the frame driver or a script started the frame; these run one
// whole frame when none is being drawn, and otherwise do nothing.
void mainLoopFromScript(Director* director);
void drawSceneFromScript(Director* director);

} // namespace tesmo::bindings
