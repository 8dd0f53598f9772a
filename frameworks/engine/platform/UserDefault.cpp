#include "platform/UserDefault.h"

#include "core/BoundedXml.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/PreferencesStore.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace tesmo
{

namespace
{

constexpr const char* kLegacyFileName = "UserDefault.xml";

UserDefault* s_instance = nullptr;
std::string s_legacyPath;
bool s_legacyPathSet = false;
// Keys whose legacy entry could not be written out of the file. For the rest of the run the file
// is not asked about them again, so that a stale legacy value cannot replace a newer one.
std::set<std::string> s_keysOutOfLegacyFile;

std::shared_ptr<PreferencesStore> preferences()
{
    return PreferencesStore::standard();
}

// ---- the legacy file ----

// What tells one version of the file from another: a file written by someone else in between is
// parsed again.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

std::optional<FileIdentity> identityOf(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// The legacy file as last read or written here, parsed once for the run: a read of a key the
// file does not hold must not parse it again (a large file made every such read cost its size).
// A file that could not be read or has no root is remembered as such, so it is not read again.
struct LegacyFile
{
    FileIdentity identity;
    std::unique_ptr<tinyxml2::XMLDocument> document;
    // The root's child elements by name, in document order: the first is the key's entry.
    std::unordered_map<std::string, std::deque<tinyxml2::XMLElement*>> entries;
    size_t entryCount = 0;
    // Keys whose entries left the document but are still in the file on disk: the file is
    // rewritten once for all of them, after the store, rather than once per key.
    std::vector<std::string> leftKeys;
};

std::optional<LegacyFile> s_legacyFile;

std::string readLegacyFile()
{
    FileUtils* files = FileUtils::getInstance();
    return files != nullptr ? files->getStringFromFile(s_legacyPath) : std::string();
}

LegacyFile parseLegacyFile(const FileIdentity& identity)
{
    LegacyFile parsed;
    parsed.identity = identity;
    const std::string text = readLegacyFile();
    if (text.empty())
    {
        log("can not read xml file: \"%s\" is empty or cannot be read", s_legacyPath.c_str());
        return parsed;
    }
    auto document = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    BoundedXml::parse(*document, text.data(), text.size(), "\"" + s_legacyPath + "\"");
    tinyxml2::XMLElement* root = document->RootElement();
    if (root == nullptr)
    {
        const std::string why = document->Error() ? std::string(document->ErrorName()) + " on line " +
                                                        std::to_string(document->ErrorLineNum())
                                                  : std::string("it holds no element");
        log("read root node error: \"%s\" has no root element (%s)", s_legacyPath.c_str(), why.c_str());
        return parsed;
    }
    for (tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement())
    {
        parsed.entries[element->Name()].push_back(element);
        ++parsed.entryCount;
    }
    parsed.document = std::move(document);
    return parsed;
}

// The legacy file as it is on disk now; null when there is none or it holds no document.
LegacyFile* currentLegacyFile()
{
    const std::optional<FileIdentity> identity = UserDefault::isXMLFileExist() ? identityOf(s_legacyPath) : std::nullopt;
    if (!identity)
    {
        s_legacyFile.reset();
        return nullptr;
    }
    if (!s_legacyFile || !(s_legacyFile->identity == *identity))
        s_legacyFile = parseLegacyFile(*identity);
    return s_legacyFile->document != nullptr ? &*s_legacyFile : nullptr;
}

// The element named key, first of its name, among the root's children. A file whose root has no
// child element left is deleted on the way.
tinyxml2::XMLElement* findLegacyEntry(const char* key)
{
    if (key == nullptr || s_keysOutOfLegacyFile.count(key) > 0)
        return nullptr;
    LegacyFile* file = currentLegacyFile();
    if (file == nullptr)
        return nullptr;
    if (file->entryCount == 0)
    {
        if (!file->leftKeys.empty() && !preferences()->synchronize())
            return nullptr;
        std::remove(s_legacyPath.c_str());
        s_legacyFile.reset();
        return nullptr;
    }
    const auto found = file->entries.find(key);
    return found != file->entries.end() ? found->second.front() : nullptr;
}

// Writes the document, without the entries that left it, back to the file, indented, in one
// atomic step. Runs after the store was written, so that no value is on disk in neither place.
void writeLegacyFile()
{
    LegacyFile& file = *s_legacyFile;
    std::vector<std::string> leftKeys = std::move(file.leftKeys);
    file.leftKeys.clear();
    tinyxml2::XMLPrinter printer;
    file.document->Print(&printer);
    const size_t size = printer.CStrSize() > 0 ? static_cast<size_t>(printer.CStrSize() - 1) : 0;
    if (!FileSystem::writeFileAtomically(s_legacyPath, printer.CStr(), size))
    {
        log("can not write xml file %s", s_legacyPath.c_str());
        s_keysOutOfLegacyFile.insert(leftKeys.begin(), leftKeys.end());
        return;
    }
    if (const std::optional<FileIdentity> written = identityOf(s_legacyPath))
        file.identity = *written;
    else
        s_legacyFile.reset();
}

// Writes the store, then the legacy file when entries left it since it was last written.
void settle()
{
    if (!preferences()->synchronize())
        return;
    if (s_legacyFile && !s_legacyFile->leftKeys.empty())
        writeLegacyFile();
}

// The store writes itself when the process exits; the legacy file follows it then too.
void settleAtExit()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Opened first, so that the store is still there when the handler runs.
    preferences();
    std::atexit([] {
        if (s_legacyFile && !s_legacyFile->leftKeys.empty())
            settle();
    });
}

// Takes the key's entry out of the document; the file follows at the next flush.
void removeLegacyEntry(tinyxml2::XMLElement* element, const char* key)
{
    LegacyFile& file = *s_legacyFile;
    const auto named = file.entries.find(key);
    named->second.pop_front();
    if (named->second.empty())
        file.entries.erase(named);
    --file.entryCount;
    file.document->DeleteNode(element);
    file.leftKeys.emplace_back(key);
    settleAtExit();
}

void dropLegacyEntry(const char* key)
{
    if (tinyxml2::XMLElement* entry = findLegacyEntry(key))
        removeLegacyEntry(entry, key);
}

bool legacyBool(const char* text)
{
    return std::strcmp(text, "true") == 0;
}

int legacyInteger(const char* text)
{
    return parseInt(text);
}

float legacyFloat(const char* text)
{
    return narrowToFloat(parseDouble(text));
}

double legacyDouble(const char* text)
{
    return parseDouble(text);
}

std::string legacyString(const char* text)
{
    return text;
}

// When key still has a legacy entry with a value: the value parsed and kept in the store. The entry
// leaves the file when the store has been written, so that no crash in between can lose it. An
// entry without a value just leaves.
template<typename T, typename Keep>
std::optional<T> migrateLegacyValue(const char* key, T (*parse)(const char*), Keep keep)
{
    tinyxml2::XMLElement* entry = findLegacyEntry(key);
    if (entry == nullptr)
        return std::nullopt;
    std::optional<T> value;
    if (const tinyxml2::XMLNode* first = entry->FirstChild())
    {
        value = parse(first->Value() != nullptr ? first->Value() : "");
        keep(*value);
    }
    removeLegacyEntry(entry, key);
    return value;
}

template<typename T, typename Stored>
T readValue(const char* key, const T& defaultValue, T (*parseLegacy)(const char*),
            void (PreferencesStore::*keep)(const std::string&, Stored),
            std::optional<T> (PreferencesStore::*reading)(const std::string&) const)
{
    if (key == nullptr)
        return defaultValue;
    const std::shared_ptr<PreferencesStore> store = preferences();
    std::optional<T> migrated =
        migrateLegacyValue(key, parseLegacy, [&](const T& value) { (store.get()->*keep)(key, value); });
    if (migrated)
        return *migrated;
    std::optional<T> stored = (store.get()->*reading)(key);
    return stored ? *stored : defaultValue;
}

template<typename Stored>
void writeValue(const char* key, std::type_identity_t<Stored> value,
                void (PreferencesStore::*keep)(const std::string&, Stored))
{
    if (key == nullptr)
        return;
    dropLegacyEntry(key);
    (preferences().get()->*keep)(key, value);
}

std::string joinedPath(const std::string& folder, const char* name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace

UserDefault* UserDefault::getInstance()
{
    if (!s_legacyPathSet)
    {
        if (FileUtils* files = FileUtils::getInstance())
        {
            s_legacyPath = joinedPath(files->getCachesPath(), kLegacyFileName);
            s_legacyPathSet = true;
        }
    }
    if (s_instance == nullptr)
        s_instance = new UserDefault();
    return s_instance;
}

void UserDefault::destroyInstance()
{
    if (s_instance == nullptr)
        return;
    s_instance->flush();
    delete s_instance;
    s_instance = nullptr;
    s_legacyFile.reset();
}

bool UserDefault::isXMLFileExist()
{
    if (s_legacyPath.empty())
        return false;
    std::FILE* file = std::fopen(s_legacyPath.c_str(), "r");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

const std::string& UserDefault::getXMLFilePath()
{
    static std::string storePath;
    storePath = s_legacyPathSet ? preferences()->path() : std::string();
    return storePath;
}

const std::string& UserDefault::getLegacyXMLFilePath()
{
    return s_legacyPath;
}

bool UserDefault::getBoolForKey(const char* key)
{
    return getBoolForKey(key, false);
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    return readValue(key, defaultValue, legacyBool, &PreferencesStore::setBool,
                     &PreferencesStore::boolForKey);
}

int UserDefault::getIntegerForKey(const char* key)
{
    return getIntegerForKey(key, 0);
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    return readValue(key, defaultValue, legacyInteger, &PreferencesStore::setInteger,
                     &PreferencesStore::integerForKey);
}

float UserDefault::getFloatForKey(const char* key)
{
    return getFloatForKey(key, 0.0f);
}

float UserDefault::getFloatForKey(const char* key, float defaultValue)
{
    return readValue(key, defaultValue, legacyFloat, &PreferencesStore::setFloat,
                     &PreferencesStore::floatForKey);
}

double UserDefault::getDoubleForKey(const char* key)
{
    return getDoubleForKey(key, 0.0);
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    return readValue(key, defaultValue, legacyDouble, &PreferencesStore::setDouble,
                     &PreferencesStore::doubleForKey);
}

std::string UserDefault::getStringForKey(const char* key)
{
    return getStringForKey(key, std::string());
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    return readValue(key, defaultValue, legacyString, &PreferencesStore::setString,
                     &PreferencesStore::stringForKey);
}

void UserDefault::setBoolForKey(const char* key, bool value)
{
    writeValue(key, value, &PreferencesStore::setBool);
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    writeValue(key, value, &PreferencesStore::setInteger);
}

void UserDefault::setFloatForKey(const char* key, float value)
{
    writeValue(key, value, &PreferencesStore::setFloat);
}

void UserDefault::setDoubleForKey(const char* key, double value)
{
    writeValue(key, value, &PreferencesStore::setDouble);
}

void UserDefault::setStringForKey(const char* key, const std::string& value)
{
    writeValue(key, value, &PreferencesStore::setString);
}

void UserDefault::flush()
{
    settle();
}

} // namespace tesmo
