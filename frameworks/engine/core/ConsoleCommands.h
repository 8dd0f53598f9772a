#pragma once

#include "core/math/Vec2.h"

#include <vector>

namespace tesmo
{

class Console;

// Puts the 14 built-in commands (config, debugmsg, director, exit, fileutils, fps, help,
// projection, resolution, scenegraph, texture, touch, upload, version) into the console.
void addBuiltinConsoleCommands(Console& console);

// The moves of a simulated swipe from (x1, y1) to (x2, y2), begin and end excluded: one unit
// per step along the longer axis, the other axis following in proportion.
std::vector<Vec2> consoleSwipeMoves(float x1, float y1, float x2, float y2);

} // namespace tesmo
