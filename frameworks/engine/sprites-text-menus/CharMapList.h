#pragma once

#include "core/Value.h"
#include "platform/FileReader.h"

#include <optional>
#include <string>

namespace tesmo
{

// A char-map property list: its image, beside the list and inside the resource folders, and the
// cell size and first character it gives.
struct CharMapList
{
    std::string imagePath;
    // Pixels, as the list writes them; each reader turns them into points its own way.
    Value itemWidth;
    Value itemHeight;
    int firstChar = 0;

    // The list's entries; none, with a log line starting with askedBy, for a file that is not a
    // char-map list or whose image name is absolute or leaves the resource folders.
    static std::optional<CharMapList> read(const std::string& plistFile, const FileReader& askedBy);
};

} // namespace tesmo
