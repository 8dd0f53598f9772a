#pragma once

#include <string>

namespace studio
{

// Layouts arrive with hot updates, so a file name they hold (an image, a sheet, an atlas, a font)
// is checked before a folder goes in front of it: an absolute name, or one whose ".." leaves the
// resource folders and the writable folder, names nothing.

// Whether the name, read beside folder, may be loaded. An empty name is allowed (it loads nothing).
bool isLayoutNameAllowed(const std::string& folder, const std::string& name);

// folder + name when the name is allowed, else "" with a log line; "" for an empty name.
std::string layoutResourcePath(const std::string& folder, const std::string& name);

} // namespace studio
