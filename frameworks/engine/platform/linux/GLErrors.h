#pragma once

namespace tesmo::platform
{

// Reads every pending GL error and logs each as "OpenGL error 0x%04X in %s %d".
// Drawing goes on either way; returns how many errors were pending. Needs a
// current context.
int reportGLErrors(const char* operation, int line);

} // namespace tesmo::platform
