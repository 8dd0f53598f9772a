#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace tesmo::extension
{

// Unpacks a hot-update zip package into a staging folder reached through its descriptor. Every
// folder and file is made relative to that descriptor without following links, so an archive can
// never write outside it; names that could leave it are refused. The log receives the updater's
// messages, with paths shown under displayPrefix (the storage folder the staging will become).
class UpdatePackageUnpacker
{
public:
    struct Limits
    {
        uint64_t maxUnpackedBytes = 2ull * 1024 * 1024 * 1024;
        uint64_t maxEntries = 100000;
    };

    using LogSink = std::function<void(const std::string&)>;
    // Hears the index (from 0) of each entry before it is unpacked.
    using EntryObserver = std::function<void(uint64_t)>;

    UpdatePackageUnpacker(LogSink log, Limits limits, const std::atomic<bool>* cancel = nullptr);

    // True when every entry was written whole with a matching CRC. A failure may leave partial
    // content in the staging folder, which the caller discards.
    bool unpack(const std::string& packagePath, int stagingFolder, const std::string& displayPrefix);

    void setEntryObserver(EntryObserver observer) { _entryObserver = std::move(observer); }

    // Whether an archive name may be unpacked: relative, no "." or ".." or empty component (a
    // trailing "/" marks a folder), no backslash, drive prefix or zero byte, under 512 bytes.
    static bool isAcceptableEntryName(const std::string& name);

    // The size of the read buffer; memory use does not grow with the package.
    static constexpr size_t kChunkBytes = 8192;

private:
    bool unpackEntries(void* archive, const std::string& packagePath, int stagingFolder,
                       const std::string& displayPrefix);
    bool unpackEntry(void* archive, int stagingFolder, const std::string& name, const std::string& displayPrefix);
    int openParentFolder(int stagingFolder, const std::string& name, const std::string& displayPrefix);
    bool writeEntryFile(void* archive, int folder, const std::string& leaf, const std::string& name,
                        const std::string& fullPath);
    bool cancelled() const { return _cancel != nullptr && _cancel->load(); }

    LogSink _log;
    EntryObserver _entryObserver;
    Limits _limits;
    const std::atomic<bool>* _cancel;
    uint64_t _unpackedBytes = 0;
};

} // namespace tesmo::extension
