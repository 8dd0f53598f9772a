#pragma once

#include "core/Value.h"
#include "platform/FileReader.h"

#include <string>

namespace tesmo
{

// A property list a game names by file (a sprite sheet, an animation list), read for the one
// dictionary that makes it what it is.
class PropertyListFile
{
public:
    // The file's dictionary when it holds a dictionary under key; otherwise empty, and the file
    // is named as missing, or as refused: "it is no property list of <what> (damaged, or without
    // "<key>")", once until it changes (MissingFileLog).
    static ValueMap readHolding(const std::string& file, const char* key, const FileReader& askedBy,
                                const char* what);
};

} // namespace tesmo
