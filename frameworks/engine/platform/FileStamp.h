#pragma once

#include <string>

namespace tesmo
{

// What a file was when a reader failed on it: its size and change time, and how often the
// enciphered files' key had been set. A reader that remembers a failure under the stamp tries the
// file again once any of them differs, and otherwise fails at once: a document naming one broken
// file many times would pay for reading it each time.
struct FileStamp
{
    long long size = -1; // -1: no such file
    long long changedNs = -1;
    unsigned keyChanges = 0;

    // The stamp of the file at the full path now.
    static FileStamp of(const std::string& fullPath);

    bool operator==(const FileStamp&) const = default;
};

} // namespace tesmo
