#pragma once

#include <optional>
#include <string>

// The version file inside an installed update folder. It is written into the staging folder
// before the swap, so the folder and the record of its version become live in the same step;
// a client that ends before the main thread records the version finds it here at its next
// check. It holds the version key of the package URL on its first line, then the version.
namespace tesmo::extension::InstalledVersionFile
{

inline constexpr const char* kFileName = "tesmo-installed-version";

// Writes the file into the folder (replacing, never writing through, one already there) and
// flushes it; false when that failed.
bool write(int folder, const std::string& versionKey, const std::string& version);

// The version the storage folder ("…/", ending in "/") holds for that key; none when there is
// no such file, it names another key or it is too long.
std::optional<std::string> read(const std::string& storagePath, const std::string& versionKey,
                                size_t maxVersionBytes);

// Removes the file from the storage folder, if it is there.
void remove(const std::string& storagePath);

} // namespace tesmo::extension::InstalledVersionFile
