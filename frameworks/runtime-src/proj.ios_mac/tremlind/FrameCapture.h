#pragma once

#include <string>

namespace tesmo
{

// Writes what the Director's view has drawn so far in the current frame to an image file (PNG
// for a ".png" name); call it after drawing and before the frame is presented. False when there
// is no view or the file cannot be written.
bool captureDrawnFrame(const std::string& filename);

} // namespace tesmo
