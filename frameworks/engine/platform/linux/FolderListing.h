#pragma once

#include <string>
#include <vector>

namespace tesmo
{

// Appends the names in an open folder, without "." and "..", read through a copy of the
// descriptor so the caller's stays at its place. False when the folder cannot be listed or the
// listing fails part way (names read until then are kept).
bool readFolderNames(int folder, std::vector<std::string>& names);

} // namespace tesmo
