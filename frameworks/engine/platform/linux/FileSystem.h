#pragma once

#include <cstddef>
#include <string>

namespace tesmo
{
namespace FileSystem
{

// True when a file or a folder exists at the path (symbolic links followed).
bool exists(const std::string& path);

bool isDirectory(const std::string& path);

// Creates the folder and any missing parents; true when the folder exists afterwards.
bool createDirectories(const std::string& path);

// Replaces the file at path with the given bytes so that readers see either the old or the
// new contents: the bytes go to a temporary file in the same folder, which is flushed to disk
// and then renamed over the target. False, with the target untouched, on any failure.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size);

} // namespace FileSystem
} // namespace tesmo
