#pragma once

#include "platform/FileStamp.h"

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

namespace tesmo
{

// The files each entry of a cache was read from, stamped when the entry was stored. An updater
// writes new files over old ones and then calls FileUtils::purgeCachedEntries; the first look
// after that finds the entries whose files changed, and the cache drops them (objects holding
// them keep their own references). Between purges a look costs one comparison and no file
// system call.
class FileStampedEntries
{
public:
    // Called by FileUtils::purgeCachedEntries, on any thread.
    static void notePurge() { s_purges.fetch_add(1, std::memory_order_relaxed); }

    // A file as it was when an entry was read from it; no path, no file.
    struct File
    {
        std::string fullPath;
        FileStamp stamp;
        // The name the file was found by through the search paths, when the entry is known by
        // that name: an update that puts a file of the name in front changes the entry too.
        std::string askedName;

        // The file as it is now.
        static File now(const std::string& fullPath);
        // The file the name leads to now.
        static File asked(const std::string& name);

        bool changed() const;
    };

    // Stamps the files of the entry under key as they are now, replacing its earlier stamps.
    void stamp(const std::string& key, const std::vector<std::string>& fullPaths);
    // The same with stamps taken before the files were read, so that a file written while it
    // was read, or read before and kept, is not taken for the one stored.
    void stampAsRead(const std::string& key, std::vector<File> files);
    void forget(const std::string& key) { _entries.erase(key); }
    void clear() { _entries.clear(); }
    // The keys whose files changed since they were stamped, once per purge; each is forgotten
    // here, and the caller drops its entry. Empty, without looking at a file, while no purge
    // came since the last call.
    std::vector<std::string> takeChanged()
    {
        const unsigned purges = s_purges.load(std::memory_order_relaxed);
        if (purges == _purgesSeen)
            return {};
        _purgesSeen = purges;
        return changedEntries();
    }

private:
    std::vector<std::string> changedEntries();

    static inline std::atomic<unsigned> s_purges{0};
    std::unordered_map<std::string, std::vector<File>> _entries;
    unsigned _purgesSeen = s_purges.load(std::memory_order_relaxed);
};

} // namespace tesmo
