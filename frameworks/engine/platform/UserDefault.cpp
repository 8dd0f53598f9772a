#include "platform/UserDefault.h"

#include "core/BoundedXml.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/PreferencesStore.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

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

// A key's element together with the parsed document that owns it.
struct LegacyEntry
{
    std::unique_ptr<tinyxml2::XMLDocument> document;
    tinyxml2::XMLElement* element = nullptr;
};

std::string readLegacyFile()
{
    FileUtils* files = FileUtils::getInstance();
    return files != nullptr ? files->getStringFromFile(s_legacyPath) : std::string();
}

// The element named key, first of its name, among the root's children. A file whose root has no
// child element left is deleted on the way.
std::optional<LegacyEntry> findLegacyEntry(const char* key)
{
    if (key == nullptr || !UserDefault::isXMLFileExist() || s_keysOutOfLegacyFile.count(key) > 0)
        return std::nullopt;
    const std::string text = readLegacyFile();
    if (text.empty())
    {
        log("can not read xml file");
        return std::nullopt;
    }
    auto document = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    BoundedXml::parse(*document, text.data(), text.size(), "\"" + s_legacyPath + "\"");
    tinyxml2::XMLElement* root = document->RootElement();
    if (root == nullptr)
    {
        log("read root node error");
        return std::nullopt;
    }
    tinyxml2::XMLElement* element = root->FirstChildElement();
    if (element == nullptr)
    {
        std::remove(s_legacyPath.c_str());
        return std::nullopt;
    }
    for (; element != nullptr; element = element->NextSiblingElement())
    {
        if (std::strcmp(element->Name(), key) == 0)
            return LegacyEntry{std::move(document), element};
    }
    return std::nullopt;
}

// Takes the element out and writes the rest of the document back, indented, in one atomic step.
void removeLegacyEntry(LegacyEntry& entry, const char* key)
{
    entry.document->DeleteNode(entry.element);
    entry.element = nullptr;
    tinyxml2::XMLPrinter printer;
    entry.document->Print(&printer);
    const size_t size = printer.CStrSize() > 0 ? static_cast<size_t>(printer.CStrSize() - 1) : 0;
    if (!FileSystem::writeFileAtomically(s_legacyPath, printer.CStr(), size))
    {
        log("can not write xml file %s", s_legacyPath.c_str());
        s_keysOutOfLegacyFile.insert(key);
    }
    entry.document.reset();
}

void dropLegacyEntry(const char* key)
{
    if (std::optional<LegacyEntry> entry = findLegacyEntry(key))
        removeLegacyEntry(*entry, key);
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

// When key still has a legacy entry with a value: the value parsed, kept in the store, which is
// written before the entry leaves the file so that no crash in between can lose it. An entry
// without a value just leaves the file.
template<typename T, typename Keep>
std::optional<T> migrateLegacyValue(const char* key, T (*parse)(const char*), Keep keep)
{
    std::optional<LegacyEntry> entry = findLegacyEntry(key);
    if (!entry)
        return std::nullopt;
    std::optional<T> value;
    if (const tinyxml2::XMLNode* first = entry->element->FirstChild())
    {
        value = parse(first->Value() != nullptr ? first->Value() : "");
        keep(*value);
        preferences()->synchronize();
    }
    removeLegacyEntry(*entry, key);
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
    preferences()->synchronize();
}

} // namespace tesmo
