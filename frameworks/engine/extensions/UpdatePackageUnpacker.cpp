/*
 * Extracts a zip archive with minizip, entry by entry, below a folder the caller holds open.
 * unpack opens the archive and hands it to unpackEntries, which checks the entry count and then
 * takes the entries in archive order: the name is checked, openParentFolder walks or makes the
 * folders and writeEntryFile streams the content. Files are reached through open descriptors
 * rather than joined paths, so displayPrefix matters to the log alone. _unpackedBytes runs across
 * all entries of one unpack call. The first failure or a set cancel flag ends the run, and what
 * was already written stays.
 */
#include "extensions/UpdatePackageUnpacker.h"

#include "platform/linux/ScopedDescriptor.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmo::extension
{

namespace
{

// Ties together the buffer for archive names, the length limit in isAcceptableEntryName and the
// size of the error messages, so that a name cut at the buffer's end is still refused.
constexpr size_t kNameBufferBytes = 512;
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;

std::vector<std::string_view> splitComponents(std::string_view name)
{
    std::vector<std::string_view> components;
    size_t start = 0;
    // The test is <= so that an empty last component is seen too: for "a/" the second round starts
    // at 2, equal to the size, and adds "". The views point into the caller's characters, which
    // must outlive them.
    while (start <= name.size())
    {
        const size_t slash = name.find('/', start);
        const size_t end = slash == std::string_view::npos ? name.size() : slash;
        components.push_back(name.substr(start, end - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return components;
}

// A write may take fewer bytes than asked: of 8192, 5000 may go first, and the loop then sends the
// other 3192. An interrupted write is repeated, while a result of 0 counts as failure, since
// repeating it might not end.
bool writeWhole(int descriptor, const char* data, size_t bytes)
{
    while (bytes > 0)
    {
        const ssize_t written = ::write(descriptor, data, bytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        bytes -= static_cast<size_t>(written);
    }
    return true;
}

// The folder component inside parent, made when missing; -1 when it cannot be had as a real
// folder (a link or a file in its place counts as failure).
int openOrMakeFolder(int parent, const std::string& component, bool& made)
{
    made = false;
    int folder = ::openat(parent, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0 || errno != ENOENT)
        return folder;
    // EEXIST is accepted because the component may have appeared since the first openat; the
    // second openat then decides whether it is a real folder.
    if (::mkdirat(parent, component.c_str(), kFolderMode) != 0 && errno != EEXIST)
        return -1;
    made = true;
    return ::openat(parent, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

UpdatePackageUnpacker::UpdatePackageUnpacker(LogSink log, Limits limits, const std::atomic<bool>* cancel)
    : _log(std::move(log)), _limits(limits), _cancel(cancel)
{
}

bool UpdatePackageUnpacker::isAcceptableEntryName(const std::string& name)
{
    if (name.empty() || name.size() >= kNameBufferBytes || name.front() == '/')
        return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos)
        return false;
    std::string_view path(name);
    // One slash is taken off, no more: "a/b/" is judged as "a/b", while "a//" becomes "a/" and
    // fails on its empty last component.
    if (path.back() == '/')
        path.remove_suffix(1); // a folder entry
    for (std::string_view component : splitComponents(path))
    {
        if (component.empty() || component == "." || component == "..")
            return false;
    }
    return true;
}

bool UpdatePackageUnpacker::unpack(const std::string& packagePath, int stagingFolder,
                                   const std::string& displayPrefix)
{
    // Restarting the count gives each package the full byte allowance when one object unpacks
    // several.
    _unpackedBytes = 0;
    unzFile archive = unzOpen64(packagePath.c_str());
    if (archive == nullptr)
    {
        _log("can not open downloaded zip file " + packagePath);
        return false;
    }
    // The archive is closed here whatever the result, so unpackEntries can return early without
    // closing it. stagingFolder stays open and remains the caller's.
    const bool unpacked = unpackEntries(archive, packagePath, stagingFolder, displayPrefix);
    unzClose(archive);
    return unpacked;
}

bool UpdatePackageUnpacker::unpackEntries(void* archive, const std::string& packagePath, int stagingFolder,
                                          const std::string& displayPrefix)
{
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK)
    {
        _log("can not read file global info of " + packagePath);
        return false;
    }
    if (global.number_entry > _limits.maxEntries)
    {
        _log("package holds more entries than allowed");
        return false;
    }
    _log("start uncompressing");
    for (ZPOS64_T index = 0; index < global.number_entry; ++index)
    {
        if (cancelled())
            return false;
        if (_entryObserver)
            _entryObserver(index);
        char nameBuffer[kNameBufferBytes] = {};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive, &info, nameBuffer, sizeof(nameBuffer), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
        {
            _log("can not read file info");
            return false;
        }
        // A name that filled the buffer is refused below by its length.
        const size_t nameLength = info.size_filename < sizeof(nameBuffer) ? info.size_filename : sizeof(nameBuffer);
        // minizip reports the full stored length and adds no terminating zero when the name fills
        // the buffer, so the length is passed explicitly. A stored name of 600 bytes becomes 512
        // here and is refused. A zero byte inside a name also survives into the string, where the
        // check can find it.
        const std::string name(nameBuffer, nameLength);
        if (!isAcceptableEntryName(name))
        {
            _log("can not open destination file " + displayPrefix + name);
            return false;
        }
        if (!unpackEntry(archive, stagingFolder, name, displayPrefix))
            return false;
        // A freshly opened archive stands on its first entry, so there is one step fewer than
        // entries; stepping past the last would return an end-of-list code and look like a
        // failure.
        if (index + 1 < global.number_entry && unzGoToNextFile(archive) != UNZ_OK)
        {
            _log("can not read next file");
            return false;
        }
    }
    _log("end uncompressing");
    return true;
}

// Returns a descriptor the caller must close, or -1. For "a/b/c.txt" it opens a, then b inside it,
// and returns b; for the folder entry "a/b/" no component is dropped, so b itself is made. The
// name must already have passed isAcceptableEntryName.
int UpdatePackageUnpacker::openParentFolder(int stagingFolder, const std::string& name,
                                            const std::string& displayPrefix)
{
    const bool isFolderEntry = name.back() == '/';
    const std::string_view path = isFolderEntry ? std::string_view(name).substr(0, name.size() - 1) : name;
    std::vector<std::string_view> components = splitComponents(path);
    if (!isFolderEntry)
        components.pop_back(); // the file itself
    // The loop closes each folder once the next is open, so it starts from a duplicate to keep the
    // caller's stagingFolder open. For a file at the top level there is nothing to walk and the
    // duplicate itself is returned.
    int folder = ::dup(stagingFolder);
    std::string walked;
    for (std::string_view component : components)
    {
        walked.append(component);
        bool made = false;
        const int next = folder < 0 ? -1 : openOrMakeFolder(folder, std::string(component), made);
        if (folder >= 0)
            ::close(folder);
        folder = next;
        if (folder < 0)
        {
            _log("can not create directory " + displayPrefix + walked + (isFolderEntry ? "/" : ""));
            return -1;
        }
        if (made && !isFolderEntry)
            _log("create directory " + displayPrefix + walked);
        walked.push_back('/');
    }
    return folder;
}

bool UpdatePackageUnpacker::unpackEntry(void* archive, int stagingFolder, const std::string& name,
                                        const std::string& displayPrefix)
{
    const ScopedDescriptor parent(openParentFolder(stagingFolder, name, displayPrefix));
    if (parent.get() < 0)
        return false;
    if (name.back() == '/')
        return true;
    if (unzOpenCurrentFile(archive) != UNZ_OK)
    {
        _log("can not open file ");
        _log(name);
        return false;
    }
    const std::string leaf = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    const bool written = writeEntryFile(archive, parent.get(), leaf, name, displayPrefix + name);
    // minizip reports a CRC mismatch on closing, once the entry has been read to its end, so a
    // damaged file is noticed here after its bytes are already on disk.
    const int closed = unzCloseCurrentFile(archive);
    if (written && closed != UNZ_OK)
    {
        // An accepted name has at most 511 bytes; with 38 bytes of fixed text, up to 11 for the
        // number and the final zero that makes 561, within the 576 here.
        char message[kNameBufferBytes + 64];
        std::snprintf(message, sizeof(message), "can not read zip file %s, error code is %d", name.c_str(), closed);
        _log(message);
        return false;
    }
    return written;
}

bool UpdatePackageUnpacker::writeEntryFile(void* archive, int folder, const std::string& leaf,
                                           const std::string& name, const std::string& fullPath)
{
    // A staged file may share its inode with the live version: replace it, never write into it.
    if (::unlinkat(folder, leaf.c_str(), 0) != 0 && errno != ENOENT)
    {
        _log("can not open destination file " + fullPath);
        return false;
    }
    // O_EXCL makes the open fail if something took the name after the unlink. Because the old file
    // goes first, a name that occurs twice in the archive ends with the later content.
    const ScopedDescriptor file(
        ::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (file.get() < 0)
    {
        _log("can not open destination file " + fullPath);
        return false;
    }
    char buffer[kChunkBytes];
    for (;;)
    {
        if (cancelled())
            return false;
        const int read = unzReadCurrentFile(archive, buffer, sizeof(buffer));
        if (read < 0)
        {
            char message[kNameBufferBytes + 64];
            std::snprintf(message, sizeof(message), "can not read zip file %s, error code is %d", name.c_str(), read);
            _log(message);
            return false;
        }
        if (read == 0)
            break;
        // Counts the bytes that really come out of the decompressor, and does so before writing,
        // so the chunk that crosses the limit is not written. With the default limit of 2147483648
        // and 2147479552 bytes so far, another 8192 gives 2147487744 and ends the run; reaching
        // the limit exactly is allowed.
        _unpackedBytes += static_cast<uint64_t>(read);
        if (_unpackedBytes > _limits.maxUnpackedBytes)
        {
            _log("package unpacks to more bytes than allowed");
            return false;
        }
        if (!writeWhole(file.get(), buffer, static_cast<size_t>(read)))
        {
            _log("can not write destination file " + fullPath);
            return false;
        }
    }
    // Waiting for storage lets a write error that the kernel reports late still fail the entry. An
    // empty entry arrives here without a write and leaves an empty file.
    return ::fsync(file.get()) == 0;
}

} // namespace tesmo::extension
