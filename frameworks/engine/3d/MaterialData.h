#pragma once

#include <string>

namespace tesmo
{

// The material of a bundle: its texture, relative to the search path that holds the bundle.
struct MaterialData
{
    std::string texturePath;
};

} // namespace tesmo
