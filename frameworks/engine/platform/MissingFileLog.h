#pragma once

#include "platform/FileReader.h"

#include <string>

namespace tesmo
{

// The one word a developer gets when a loader asks for a file that is not there, or that is there
// but cannot be used: a log line naming the file, what asked for it and why, once per file (a
// missing one once per name; a refused one again once it is written again, as FailedFiles keeps
// them), so that a game asking for such a file every frame does not flood the log. Any thread.
class MissingFileLog
{
public:
    // Whether name resolves to no file (FileUtils' search); the first time for that name it also
    // logs "<askedBy>: the file "<name>" is missing".
    static bool reportIfMissing(const std::string& name, const std::string& askedBy);
    // The first time askedBy refuses the file the name leads to as it is now, logs "<askedBy>: the
    // file "<name>" is refused: <reason>" (the reason without its trailing line ends); once the file
    // changes, its next refusal is named again. Only for what the file's own bytes cause: the
    // refusal is kept against the file.
    static void reportRefused(const std::string& name, const FileReader::Words& askedBy, const std::string& reason);
    // The same for a file given by its full path that did not decode, in FailedFiles' words:
    // "<askedBy>: "<fullPath>" <failure>; it is not tried again until it changes".
    static void reportUndecodable(const std::string& fullPath, const FileReader::Words& askedBy,
                                  const std::string& failure);
    // Whether askedBy refused the file the name leads to and the file has not changed since: the
    // reader fails at once, without reading it again, as the refusal was named.
    static bool refusedAsItIs(const std::string& name, const FileReader::Words& askedBy);
    // For a file that cannot be used for what is not in its bytes (a file it names that is missing,
    // what the reader lacks, a bound of the moment): the first time for that reader, reason and
    // file as it is now, logs "<askedBy>: the file "<name>" is not used: <reason>; it is read again
    // when next asked for". Nothing is kept against the file: the next ask reads it again.
    static void reportNotUsed(const std::string& name, const FileReader::Words& askedBy, const std::string& reason);
};

} // namespace tesmo
