#pragma once

#include <atomic>
#include <string>

// The folder work of an atomic hot-update install. Beside storage folder "S/" live "S.work/" (the
// lock and the downloaded package) and "S.staging/" (the version being built). Everything below
// the storage folder's parent is reached through descriptors, never following links.
namespace tesmo::extension::UpdateInstallFolders
{

// Whether the storage path (ending in "/") may receive updates: absolute, strictly inside the
// writable folder with no link on the way, neither holding nor inside the preferences folder.
bool isUsableStorageFolder(const std::string& storagePath);

// The storage folder's parent (ending in "/") and the folder's own name, for a path ending in "/".
std::string parentOf(const std::string& storagePath);
std::string nameOf(const std::string& storagePath);

// Makes the folder and its missing parents (mode 0755 under the umask); true when it is a folder.
bool makeFolders(const std::string& path);

// Fills the empty folder `to` with hard links to the regular files of `from` and copies of its
// folders; links, FIFOs and devices are skipped. False when cancelled or something failed.
bool copyAsHardLinks(int from, int to, const std::atomic<bool>* cancel);

// Flushes the folder and every folder below it.
bool syncFolderTree(int folder);

// What becoming live did.
enum class SwapResult
{
    Swapped,     // staging is live, the old version now has the staging name
    Moved,       // first install: staging renamed to the storage name
    Refused,     // the exchange is not supported here (EINVAL); nothing changed
    Failed,      // nothing changed
};

// Makes `stagingName` live under `liveName`, both in the folder `parent`, in one step, then
// flushes the parent. With `refuseExchange` an exchange is refused as EINVAL would refuse it.
SwapResult makeLive(int parent, const std::string& stagingName, const std::string& liveName,
                    bool refuseExchange = false);

// For tests: the next exchange is refused as a file system without it would refuse it.
void refuseNextExchangeForTesting();

} // namespace tesmo::extension::UpdateInstallFolders
