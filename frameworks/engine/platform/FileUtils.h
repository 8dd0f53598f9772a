#pragma once

#include "core/Data.h"
#include "core/Value.h"

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tesmo
{

// Turns the short resource names used by the engine and the scripts ("src/main.lua") into full
// paths and reads whole files.
//
// A name is resolved by trying every search path with every resolution directory inside it,
// after an optional renaming through the lookup dictionary; found answers are cached per
// requested name. The platform subclass supplies the existence test, the writable folders and
// property lists.
//
// Threads: the texture loader resolves and reads files while the main thread uses the same
// instance. The full-path cache and the resolution settings are locked for that; the settings
// themselves are changed on the main thread only, and the references the getters hand out must
// not be read elsewhere.
class FileUtils
{
public:
    // The shared instance, created and initialised on first use; null when initialising fails.
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    // Forgets every cached full path; the caches keyed on files look at their files again
    // (FileStampedEntries), so that files an update wrote over old ones show.
    virtual void purgeCachedEntries();
    // A snapshot of the cached full paths by requested name; safe while the loader resolves.
    std::unordered_map<std::string, std::string> getFullPathCache() const;

    // The file's text up to its first zero byte; empty when it cannot be read.
    virtual std::string getStringFromFile(const std::string& filename);
    // Every byte of the file; the null Data when it cannot be read or is empty.
    virtual Data getDataFromFile(const std::string& filename);
    // The resolved file read whole with the given fopen mode (read modes only) into a malloc'd
    // buffer the caller frees; null with size 0 when it cannot be read.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, int32_t* size);
    // One entry of a zip archive, found by its exact (case-sensitive) name, into a malloc'd buffer
    // the caller frees. The entry's byte count and checksum are verified; null with size 0 when
    // the archive or entry is missing, short or damaged.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              int32_t* size);

    // The full path of the first match along the search paths, in its normal form (normalPath); an
    // absolute name in its normal form; an empty name gives ""; a name found nowhere comes back
    // unchanged and is not cached. Every spelling of one file ("a.png", "./a.png", "d/../a.png")
    // resolves to the same string, which is what the caches and read-once sets key on.
    virtual std::string fullPathForFilename(const std::string& filename);

    // The lexical normal form of a path: "." and empty segments dropped, "x/.." folded, a leading
    // "/" kept (and ".." right after it dropped), leading ".." of a relative path kept, no trailing
    // "/" but for "/" itself. A relative path that folds away entirely gives "."; "" stays "".
    // Links are not followed: the form names the file as it is written to lie.
    static std::string normalPath(std::string_view path);

    // Installs the "filenames" dictionary of a lookup property list whose "metadata"/"version" is 1;
    // any other file changes nothing.
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    // Maps requested names to the names searched for; empties the cache.
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);

    // The folder of relativeFile (up to its last "/") followed by the looked-up name, in its normal
    // form; no existence test.
    virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                                 const std::string& relativeFile);

    // Resolution directories tried inside each search path, in order; "" is appended when none
    // of them is empty. Empties the cache.
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    // Appends one resolution directory; the cache is kept.
    virtual void addSearchResolutionsOrder(const std::string& order);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;

    // Relative paths are taken under the default resource root, which is appended last when the
    // list does not name it. Empties the cache.
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    // Appends one search path with the lowest priority; the cache is kept.
    void addSearchPath(const std::string& path);
    virtual const std::vector<std::string>& getSearchPaths() const;

    // The folder the program may write into; ends in "/".
    virtual std::string getWritablePath() const = 0;
    // The folder for cached files (the legacy "UserDefault.xml" lives there); ends in "/".
    virtual std::string getCachesPath() const = 0;

    // Whether the name resolves to an existing file or folder; a found name is cached.
    virtual bool isFileExist(const std::string& filename);
    // True when the path starts with "/".
    virtual bool isAbsolutePath(const std::string& path) const;

    // A process-wide flag, only stored and returned.
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // Property lists; here they read empty and never write.
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

protected:
    FileUtils();

    // Adds the default resource root as the search path and "" as the resolution directory.
    virtual bool init();

    // The lookup dictionary's name for filename, or filename itself.
    virtual std::string getNewFilename(const std::string& filename) const;

    // Whether a file or folder exists at a full path or at a path under the resource root.
    virtual bool isFileExistInternal(const std::string& filePath) const = 0;

    // The full path of filename's candidate in searchPath with resolutionDirectory inserted before
    // its base name, or "" when that file does not exist.
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath);

    // directory + base name (with a "/" between when needed), or "" when it does not exist.
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename);

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    // Prefix of relative search paths.
    std::string _defaultResRootPath;

private:
    // The first search path and resolution directory holding the looked-up name; "" when none.
    // Called with _settingsMutex held.
    std::string searchAlongPaths(const std::string& filename);
    // The normal full path of a relative name in normal form, from the cache or found along the
    // search paths (and then cached); "" when found nowhere. Called with _settingsMutex held.
    std::string resolveRelative(const std::string& name);
    std::string withResourceRoot(const std::string& path) const;
    void clearCache();
    bool findInCache(const std::string& filename, std::string* fullPath) const;
    void storeInCache(const std::string& filename, const std::string& fullPath);
    Data readWholeFile(const std::string& filename, bool asText);

    std::unordered_map<std::string, std::string> _fullPathCache;
    // Guards _fullPathCache; held for single map operations only.
    mutable std::mutex _cacheMutex;
    // Shared while a name is resolved, exclusive while the search paths, resolution directories
    // or lookup dictionary change, so that a background resolution never sees them half-changed.
    // Taken before _cacheMutex.
    mutable std::shared_mutex _settingsMutex;
};

} // namespace tesmo
