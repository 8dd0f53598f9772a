#pragma once

#include <string>

namespace tesmo
{

// What a file was when it was read: its size, its times, which file it is, and how often the
// enciphered files' key had been set. Any rewrite shows in it: a packer may set the modification
// time back or keep it, but the status change time and the file's identity are the system's own.
// A reader that remembers a failure under the stamp tries the file again once any of them
// differs, and otherwise fails at once: a document naming one broken file many times would pay
// for reading it each time.
struct FileStamp
{
    long long size = -1; // -1: no such file, or a folder
    long long modifiedNs = -1;
    long long statusChangedNs = -1;
    struct Identity
    {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        bool operator==(const Identity&) const = default;
    } identity;
    unsigned keyChanges = 0;

    // The stamp of the file at the full path now. A folder there has its identity and nothing else,
    // so that it is told from no file at all and from another folder put in its place.
    static FileStamp of(const std::string& fullPath);

    bool isFolder() const { return size < 0 && identity != Identity{}; }

    bool operator==(const FileStamp&) const = default;
};

} // namespace tesmo
