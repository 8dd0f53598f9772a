#pragma once

#include <string>
#include <vector>

namespace studio
{

// What one export file brought into the registry, in the order it was registered, so that the
// file can be unloaded again.
struct RelativeData
{
    std::vector<std::string> plistFiles;
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

} // namespace studio
