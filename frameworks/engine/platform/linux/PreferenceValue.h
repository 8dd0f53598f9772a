#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tesmo
{

// Raw bytes kept apart from strings, so that readers can tell the two kinds apart.
struct PreferenceBytes
{
    std::vector<unsigned char> bytes;

    bool operator==(const PreferenceBytes& other) const = default;
};

// One stored preference: a boolean, a 32-bit integer, a 32-bit or 64-bit float, a string or bytes.
using PreferenceValue = std::variant<bool, int32_t, float, double, std::string, PreferenceBytes>;

// Sorted by key (byte order), which is also the order of the preferences file.
using PreferenceMap = std::map<std::string, PreferenceValue>;

} // namespace tesmo
