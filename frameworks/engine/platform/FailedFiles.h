#pragma once

#include "platform/FileReader.h"
#include "platform/FileStamp.h"

#include <string>
#include <unordered_map>

namespace tesmo
{

// Files a reader failed on (that did not decode, or that ask for what is not drawn), by full path in
// its normal form (as FileUtils resolves names, so that every spelling of a file is one key), each
// with the stamp it had then. A reader asks before decoding and skips a file that failed as it
// still is, and names it only when it first fails so: a game asking for it on every label or every
// frame pays for it, and is told of it, once. A file written again is tried, and named, again.
// One thread at a time (the owner's).
class FailedFiles
{
public:
    // Whether the file failed and has not changed since.
    bool failedAsItIs(const std::string& fullPath) const;
    // Remembers that the file failed as it is now (a name that is no file counts as one that never
    // changes); true unless that was remembered already, when the caller names it.
    bool remember(const std::string& fullPath);
    // For a file that did not decode: remembers it and, unless that was known, logs
    // "<askedBy>: "<fullPath>" <failure>; it is not tried again until it changes" ("is a folder"
    // for the failure where a folder is). False, remembering nothing, when nothing is there: the
    // caller names a missing file (MissingFileLog).
    bool name(const std::string& fullPath, const FileReader::Words& askedBy, const char* failure);

private:
    bool rememberAs(const std::string& fullPath, const FileStamp& stamp);

    std::unordered_map<std::string, FileStamp> _failed;
};

} // namespace tesmo
