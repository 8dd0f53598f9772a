/*
 * Turns the file names a game uses into full paths and reads the files found there whole into
 * memory. A relative name is brought to normal form and looked up in the path cache; failing that,
 * it goes through the lookup dictionary and is tried in the search paths in order, the first
 * existing file winning. Resolving holds the settings lock shared and the setters hold it alone,
 * while the cache lock is taken inside either for one map operation at a time. Property lists are
 * left to the platform subclass that getInstance creates.
 */
#include "platform/FileUtils.h"

#include "core/Log.h"
#include "platform/FileStampedEntries.h"
#include "platform/ios/FileUtilsApple.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include <sys/stat.h>

namespace tesmo
{

namespace
{

FileUtils* s_sharedFileUtils = nullptr;
std::atomic<bool> s_popupNotify{true};

// Buffers are sized by int32_t counts, with room for a text terminator.
constexpr size_t kMaxFileSize = static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 1;
// A zip entry's buffer starts at most this large and grows with the bytes that really arrive,
// so a header claiming a huge size cannot make us allocate it up front.
constexpr size_t kFirstZipChunk = 64 * 1024;
// Room for an entry name while reading an entry's information.
constexpr size_t kZipEntryNameRoom = 260;

struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// An empty path stays empty: a slash added to it would make it the root of the file system.
std::string withTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// The byte count of an open file, taken by seeking to its end and back; false when it cannot be
// taken (pipes, folders) or is too large to hold.
bool measureOpenFile(FILE* file, size_t* size)
{
    // A folder can be opened for reading like a file, so it is turned away here before its size is
    // asked for.
    struct stat info;
    if (::fstat(::fileno(file), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    // The seek back to the start matters as much as the size: the caller reads from wherever the
    // position is left.
    if (end < 0 || static_cast<unsigned long>(end) > kMaxFileSize || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    *size = static_cast<size_t>(end);
    return true;
}

// The whole file in a malloc'd buffer; with terminate, a zero byte follows the bytes read (not
// counted). Null on any failure; an empty file still gives a buffer.
unsigned char* readOpenFile(FILE* file, bool terminate, size_t* bytesRead)
{
    *bytesRead = 0;
    size_t size = 0;
    if (!measureOpenFile(file, &size))
        return nullptr;
    // At least one byte is asked for, since malloc(0) may return null and an empty file would then
    // look like a failure. The size cap leaves room for the terminator within int32_t.
    auto* buffer = static_cast<unsigned char*>(std::malloc(std::max<size_t>(size + (terminate ? 1 : 0), 1)));
    if (buffer == nullptr)
        return nullptr;
    const size_t count = std::fread(buffer, 1, size, file);
    // Fewer bytes than measured are accepted, for instance when the file shrank meanwhile; the
    // count reported is what fread delivered. Only a read error discards the buffer.
    if (std::ferror(file) != 0)
    {
        std::free(buffer);
        return nullptr;
    }
    if (terminate)
        buffer[count] = 0;
    *bytesRead = count;
    return buffer;
}

// Reads the entry the archive is positioned on, checking that exactly the recorded number of
// bytes arrives and that their checksum matches. Null on any failure; the entry is closed.
unsigned char* readCurrentZipEntry(unzFile archive, size_t* length)
{
    // The size is checked before the entry is opened, so this early return has no entry to close.
    unz_file_info64 info{};
    char entryName[kZipEntryNameRoom];
    if (unzGetCurrentFileInfo64(archive, &info, entryName, sizeof(entryName), nullptr, 0, nullptr, 0) !=
            UNZ_OK ||
        info.uncompressed_size > kMaxFileSize || unzOpenCurrentFile(archive) != UNZ_OK)
        return nullptr;

    const auto expected = static_cast<size_t>(info.uncompressed_size);
    size_t capacity = std::max<size_t>(std::min(expected, kFirstZipChunk), 1);
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    size_t received = 0;
    bool failed = buffer == nullptr;
    while (!failed && received < expected)
    {
        if (received == capacity)
        {
            // Doubles up to the recorded size: an entry of 200000 bytes gets 65536, then 131072,
            // then 200000. As received is still below expected here, the buffer does grow, and the
            // next read has room.
            capacity = std::min(expected, capacity * 2);
            auto* grown = static_cast<unsigned char*>(std::realloc(buffer, capacity));
            if (grown == nullptr)
            {
                // A failed realloc leaves the old block allocated; buffer still points to it, and
                // it is freed after the loop.
                failed = true;
                break;
            }
            buffer = grown;
        }
        const int count =
            unzReadCurrentFile(archive, buffer + received, static_cast<unsigned>(capacity - received));
        // Zero means that the data ended before the recorded size. It has to count as a failure,
        // or the loop would go on without progress.
        if (count <= 0)
            failed = true;
        else
            received += static_cast<size_t>(count);
    }
    // Closing after the last byte is where minizip compares the checksum.
    const bool closed = unzCloseCurrentFile(archive) == UNZ_OK;
    if (failed || !closed || received != expected)
    {
        std::free(buffer);
        return nullptr;
    }
    *length = received;
    return buffer;
}

// A name holding a zero byte would reach the system cut short there: another file than the one
// named. Such a name names no file (one log line).
bool namesNoFile(const std::string& filename)
{
    if (filename.find('\0') == std::string::npos)
        return false;
    log("FileUtils: a file name holding a zero byte names no file");
    return true;
}

// True when the path has no empty, "." or ".." segment and no trailing "/": its normal form is
// itself. Most names are, and are then left without being taken apart.
bool isNormalPath(std::string_view path)
{
    // The path must not be empty, as front() is read at once; normalPath sees to that. A lone "/"
    // is normal and is accepted before the loop would find an empty segment after it.
    size_t start = path.front() == '/' ? 1 : 0;
    if (start == path.size())
        return true;
    for (;;)
    {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (end == path.size())
            return true;
        start = end + 1;
    }
}

} // namespace

// Creates the shared object on first use. If init fails, the object is deleted and null is
// returned, and the next call tries again.
FileUtils* FileUtils::getInstance()
{
    if (s_sharedFileUtils == nullptr)
    {
        s_sharedFileUtils = new FileUtilsApple();
        if (!s_sharedFileUtils->init())
        {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

// Pointers from earlier getInstance calls dangle after this. The next getInstance builds a new
// object, which does not carry over the search settings made on this one.
void FileUtils::destroyInstance()
{
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

bool FileUtils::init()
{
    // These two entries are what makes a search possible before the game sets anything: with
    // either list empty, the loops in searchAlongPaths would try no file.
    std::unique_lock settings(_settingsMutex);
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

void FileUtils::purgeCachedEntries()
{
    // The path cache has to be emptied before the purge is noted. A cache that saw the purge first
    // could resolve its names to the old paths, find nothing changed and not look again until the
    // next purge.
    clearCache();
    // Updated files may now lie under names the caches hold: they look at their files again.
    FileStampedEntries::notePurge();
}

// ---- the full-path cache ----

void FileUtils::clearCache()
{
    std::lock_guard lock(_cacheMutex);
    _fullPathCache.clear();
}

std::unordered_map<std::string, std::string> FileUtils::getFullPathCache() const
{
    std::lock_guard lock(_cacheMutex);
    return _fullPathCache;
}

bool FileUtils::findInCache(const std::string& filename, std::string* fullPath) const
{
    std::lock_guard lock(_cacheMutex);
    const auto found = _fullPathCache.find(filename);
    if (found == _fullPathCache.end())
        return false;
    // A null fullPath asks only whether the name is cached.
    if (fullPath != nullptr)
        *fullPath = found->second;
    return true;
}

void FileUtils::storeInCache(const std::string& filename, const std::string& fullPath)
{
    // Threads that resolve under the shared settings lock may store the same name at once, so a
    // later store simply replaces the earlier.
    std::lock_guard lock(_cacheMutex);
    _fullPathCache.insert_or_assign(filename, fullPath);
}

// ---- resolution ----

std::string FileUtils::getNewFilename(const std::string& filename) const
{
    // The dictionary is read without locking here; resolveRelative's callers and
    // fullPathFromRelativeFile hold the settings lock around it.
    const auto found = _filenameLookupDict.find(filename);
    return found == _filenameLookupDict.end() ? filename : found->second.asString();
}

// Puts the resolution folder between the name's own folder and its last part: "ui/button.png" with
// "hd/" under "/res/" becomes "/res/ui/hd/button.png". Empty when no such file exists.
std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath)
{
    const size_t slash = filename.rfind('/');
    const size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string directory = searchPath + filename.substr(0, baseStart) + resolutionDirectory;
    return getFullPathForDirectoryAndFilename(directory, filename.substr(baseStart));
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename)
{
    const std::string path = withTrailingSlash(directory) + filename;
    return isFileExistInternal(path) ? path : std::string();
}

// The search path is the outer loop, so a file in an earlier search path wins over one in a later
// path, whatever their resolution folders.
std::string FileUtils::searchAlongPaths(const std::string& filename)
{
    const std::string newFilename = getNewFilename(filename);
    for (const std::string& searchPath : _searchPathArray)
    {
        for (const std::string& resolution : _searchResolutionsOrderArray)
        {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty())
                return fullPath;
        }
    }
    return {};
}

// Works on the text alone, without asking the file system, so symbolic links are not followed.
// "a/../../b/./c" becomes "../b/c": the first ".." removes "a", the second has nothing left to
// remove and is kept in front. In an absolute path such a ".." is dropped, so "/../a" becomes
// "/a".
std::string FileUtils::normalPath(std::string_view path)
{
    if (path.empty())
        return {};
    if (isNormalPath(path))
        return std::string(path);
    const bool absolute = path.front() == '/';
    std::vector<std::string_view> segments;
    // Leading ".." segments of a relative path: they fold nothing and stay in front.
    size_t climbs = 0;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".")
            continue;
        if (segment != "..")
            segments.push_back(segment);
        else if (!segments.empty())
            segments.pop_back();
        else if (!absolute)
            ++climbs;
    }
    std::string normal = absolute ? "/" : "";
    for (size_t i = 0; i < climbs; ++i)
        normal += i == 0 ? ".." : "/..";
    for (const std::string_view segment : segments)
    {
        if (!normal.empty() && normal.back() != '/')
            normal += '/';
        normal += segment;
    }
    // A relative path that folds away entirely, such as "a/..", is the current folder and must not
    // turn into an empty name.
    return normal.empty() ? "." : normal;
}

// Needs a normal name, so that its spellings share one cache key, and the settings lock held by
// the caller. Only hits are cached: a name not found is searched for again each time, and a file
// added later is found without a purge.
std::string FileUtils::resolveRelative(const std::string& name)
{
    std::string fullPath;
    if (findInCache(name, &fullPath))
        return fullPath;
    fullPath = searchAlongPaths(name);
    if (fullPath.empty())
        return {};
    // Search paths and looked-up names may hold "." or ".." of their own.
    fullPath = normalPath(fullPath);
    storeInCache(name, fullPath);
    return fullPath;
}

std::string FileUtils::fullPathForFilename(const std::string& filename)
{
    if (namesNoFile(filename))
        return {};
    if (filename.empty())
        return filename;
    const std::string name = normalPath(filename);
    // An absolute name is returned without a look at whether the file exists.
    if (isAbsolutePath(name))
        return name;
    // Held over both the search and the store into the cache. A setter therefore can't clear the
    // cache in between and have a path found under the old settings stored after it.
    std::shared_lock settings(_settingsMutex);
    std::string fullPath = resolveRelative(name);
    // A name not found comes back as it was given, before normalising, so a non-empty result does
    // not prove that the file exists; isFileExist tells.
    return fullPath.empty() ? filename : fullPath;
}

bool FileUtils::isFileExist(const std::string& filename)
{
    // An empty name would otherwise match the search path's folder itself.
    if (filename.empty() || namesNoFile(filename))
        return false;
    const std::string name = normalPath(filename);
    if (isAbsolutePath(name))
        return isFileExistInternal(name);
    // The absolute case above asks the file system directly, while a relative name may be answered
    // from the cache.
    std::shared_lock settings(_settingsMutex);
    return !resolveRelative(name).empty();
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path.front() == '/';
}

// Takes the folder of relativeFile, up to its last slash, and appends the looked-up name:
// "../b.png" beside "/res/maps/a.tmx" gives "/res/b.png". Neither the search paths nor the file's
// existence is consulted.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    const size_t slash = relativeFile.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    std::shared_lock settings(_settingsMutex);
    return normalPath(folder + getNewFilename(filename));
}

// ---- search settings ----

std::string FileUtils::withResourceRoot(const std::string& path) const
{
    // Entries end in a slash because getPathForFilename joins them to the name without adding one.
    // With the root "/app/", "ui" becomes "/app/ui/", while "/data" becomes "/data/".
    return withTrailingSlash(isAbsolutePath(path) ? path : _defaultResRootPath + path);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    std::unique_lock settings(_settingsMutex);
    clearCache();
    _searchPathArray.clear();
    bool namesRoot = false;
    for (const std::string& path : searchPaths)
    {
        _searchPathArray.push_back(withResourceRoot(path));
        namesRoot = namesRoot || _searchPathArray.back() == _defaultResRootPath;
    }
    // The resource root is searched last unless the list names it itself, in which case it keeps
    // the place given there.
    if (!namesRoot)
        _searchPathArray.push_back(_defaultResRootPath);
}

// The cache can stay: the new path is searched last, so it can't come before a hit already stored,
// and misses are not stored.
void FileUtils::addSearchPath(const std::string& path)
{
    std::unique_lock settings(_settingsMutex);
    _searchPathArray.push_back(withResourceRoot(path));
}

const std::vector<std::string>& FileUtils::getSearchPaths() const
{
    return _searchPathArray;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    std::unique_lock settings(_settingsMutex);
    clearCache();
    _searchResolutionsOrderArray.clear();
    bool hasEmpty = false;
    for (const std::string& directory : searchResolutionsOrder)
    {
        // The test looks at the entry as given. If none is empty, one is appended below, so files
        // outside the resolution folders are still found, after those inside them.
        hasEmpty = hasEmpty || directory.empty();
        _searchResolutionsOrderArray.push_back(withTrailingSlash(directory));
    }
    if (!hasEmpty)
        _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order)
{
    std::unique_lock settings(_settingsMutex);
    _searchResolutionsOrderArray.push_back(withTrailingSlash(order));
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const
{
    return _searchResolutionsOrderArray;
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict)
{
    std::unique_lock settings(_settingsMutex);
    // Cached paths were found through the old dictionary. Clearing them under the exclusive lock
    // keeps a resolving thread from storing another such path before the new dictionary is in
    // place.
    clearCache();
    _filenameLookupDict = filenameLookupDict;
}

// Must be called without the settings lock, which fullPathForFilename and
// setFilenameLookupDictionary each take for themselves. A file whose metadata is absent or whose
// version is not 1 leaves the present dictionary as it is.
void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return;
    const ValueMap dict = getValueMapFromFile(fullPath);
    const auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP)
        return;
    const ValueMap& metadataDict = metadata->second.asValueMap();
    const auto version = metadataDict.find("version");
    if (version == metadataDict.end() || version->second.asInt() != 1)
        return;
    const auto filenames = dict.find("filenames");
    const bool hasFilenames = filenames != dict.end() && filenames->second.getType() == Value::Type::MAP;
    // With valid metadata but no map of names, the old dictionary is still replaced, here by
    // ValueMapNull.
    setFilenameLookupDictionary(hasFilenames ? filenames->second.asValueMap() : ValueMapNull);
}

// ---- reading ----

Data FileUtils::readWholeFile(const std::string& filename, bool asText)
{
    if (filename.empty())
        return Data();
    const std::string fullPath = fullPathForFilename(filename);
    FileHandle file(std::fopen(fullPath.c_str(), asText ? "rt" : "rb"));
    if (file == nullptr)
        return Data();
    size_t bytesRead = 0;
    unsigned char* buffer = readOpenFile(file.get(), asText, &bytesRead);
    // An empty file gives the same result as a missing one. Its buffer was allocated all the same
    // and is freed here; free accepts the null of a failed read.
    if (buffer == nullptr || bytesRead == 0)
    {
        std::free(buffer);
        return Data();
    }
    Data data;
    data.fastSet(buffer, static_cast<int32_t>(bytesRead));
    return data;
}

Data FileUtils::getDataFromFile(const std::string& filename)
{
    return readWholeFile(filename, false);
}

std::string FileUtils::getStringFromFile(const std::string& filename)
{
    const Data data = readWholeFile(filename, true);
    if (data.isNull())
        return {};
    const auto* text = reinterpret_cast<const char*>(data.getBytes());
    // The string ends at the first zero byte in the file, or at the data's size if there is none.
    return std::string(text, ::strnlen(text, static_cast<size_t>(data.getSize())));
}

// The caller owns the buffer and releases it with free. Null means failure; an empty file gives a
// buffer with size 0, unlike getDataFromFile. No terminator is added, even in a text mode.
unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, int32_t* size)
{
    int32_t ignoredSize = 0;
    int32_t& outSize = size != nullptr ? *size : ignoredSize;
    outSize = 0;
    // Only reading modes: a writing mode would empty the file it was asked to read.
    if (filename.empty() || mode == nullptr || mode[0] != 'r')
        return nullptr;
    FileHandle file(std::fopen(fullPathForFilename(filename).c_str(), mode));
    if (file == nullptr)
        return nullptr;
    size_t bytesRead = 0;
    unsigned char* buffer = readOpenFile(file.get(), false, &bytesRead);
    if (buffer != nullptr)
        outSize = static_cast<int32_t>(bytesRead);
    return buffer;
}

// The archive path is opened as given, without the search paths. The caller frees the buffer; size
// is 0 on failure and also for an empty entry, which still returns a buffer.
unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             int32_t* size)
{
    int32_t ignoredSize = 0;
    int32_t& outSize = size != nullptr ? *size : ignoredSize;
    outSize = 0;
    if (zipFilePath.empty())
        return nullptr;
    unzFile archive = unzOpen(zipFilePath.c_str());
    if (archive == nullptr)
        return nullptr;
    unsigned char* buffer = nullptr;
    size_t length = 0;
    // The 1 makes minizip compare entry names case-sensitively.
    if (unzLocateFile(archive, filename.c_str(), 1) == UNZ_OK)
        buffer = readCurrentZipEntry(archive, &length);
    unzClose(archive);
    if (buffer != nullptr)
        outSize = static_cast<int32_t>(length);
    return buffer;
}

// ---- property lists and flags; the platform part supplies the real ones ----

ValueMap FileUtils::getValueMapFromFile(const std::string& /*filename*/)
{
    return {};
}

bool FileUtils::writeToFile(const ValueMap& /*dict*/, const std::string& /*fullPath*/)
{
    // False reports that nothing was written, so a platform without its own version does not
    // appear to have saved the data.
    return false;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& /*filename*/)
{
    return {};
}

void FileUtils::setPopupNotify(bool notify)
{
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() const
{
    return s_popupNotify;
}

} // namespace tesmo
