#pragma once

#include <lua.hpp>

#include <optional>
#include <string>

namespace tesmo
{

// The scratch folder for downloaded update packages: the writable path followed by "tmpdir".
std::string downloadDirectoryPath();

// Creates the download folder (mode 0700) when missing; its path, or nothing when it cannot be
// made or what is there is a symbolic link, not a folder, or not the user's.
std::optional<std::string> createDownloadDirectory();

// Deletes the download folder or something inside it, never following symbolic links; false,
// deleting nothing, for any other path.
bool deleteInDownloadDirectory(const std::string& path);

// Whether a search path stays where the app may read: relative paths inside the resource root,
// absolute ones inside the resource root, the writable folder or the caches folder.
bool isAllowedSearchPath(const std::string& path);

// Registers the global functions createDownloadDir, deleteDownloadDir and addSearchPath.
void register_assetsmanager_test_sample(lua_State* L);

} // namespace tesmo
