#pragma once

#include <string>

namespace tesmo
{

// Scripts write files only inside the app's writable folder or its cache folder, as the device's
// sandbox allows. True when the path is absolute and, with "." and ".." and symbolic links
// resolved, names something strictly inside one of the two.
bool isScriptWritablePath(const std::string& path);

} // namespace tesmo
