#pragma once

#include "platform/FileReader.h"

#include <string>

namespace tesmo
{

// Pictures that decoded although their library warned (a JPEG cut short, a damaged text chunk in a
// PNG): each is named once as it is, "<askedBy>: "<fullPath>" decodes despite damage (<warnings>);
// it is not named again until it changes", so a game that loads it again and again reads one
// line; a file written again is named again when it still warns. Any thread.
class WarnedFiles
{
public:
    static void name(const std::string& fullPath, const FileReader::Words& askedBy, const std::string& warnings);
};

} // namespace tesmo
