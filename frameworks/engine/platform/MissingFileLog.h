#pragma once

#include <string>

namespace tesmo
{

// The one word a developer gets when a loader asks for a file that is not there: a log line naming
// the file and what asked for it, once per name, so that a game asking for a missing file every
// frame does not flood the log. Any thread.
class MissingFileLog
{
public:
    // Whether name resolves to no file (FileUtils' search); the first time for that name it also
    // logs "<askedBy>: the file "<name>" is missing".
    static bool reportIfMissing(const std::string& name, const std::string& askedBy);
};

} // namespace tesmo
