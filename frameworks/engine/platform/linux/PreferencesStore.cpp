/*
 * Keeps typed preferences in memory under one mutex and carries them to and from a single file.
 * Construction loads and decodes that file, setters go through store(), which raises _changed when
 * a value differs, and synchronize() or the destructor hands the whole map to writeLocked(). The
 * typed getters look a value up with find() and convert it through one of the reading functions
 * while still holding the lock. A process-wide instance sits behind a second mutex, which guards
 * the pointer to it and not its contents.
 */
#include "platform/linux/PreferencesStore.h"

#include "core/Log.h"
#include "core/NumericConversions.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/PreferencesFile.h"
#include "platform/linux/StandardDirectories.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <utility>

#include <sys/stat.h>

namespace tesmo
{

namespace
{

// The path is built by plain joining, so the slash at the end is what separates folder from file
// name.
constexpr const char* kStandardFolder = ".preferences/";
constexpr const char* kStandardFile = "UserDefaults.prefs";

// Joins several lambdas into one visitor for std::visit. The using line puts their call operators
// into one overload set, so the kind held by the value selects the lambda: a bool goes to the bool
// lambda, an int32_t to its own.
template<typename... Readers>
struct Overloaded : Readers...
{
    using Readers::operator()...;
};

// Lets the compiler deduce the lambda types from the braces; C++17 does not do that for an
// aggregate by itself.
template<typename... Readers>
Overloaded(Readers...) -> Overloaded<Readers...>;

// ---- readings ----

template<typename Real>
std::string shortestText(Real number)
{
    // The shortest form of a double takes at most 24 characters, so the buffer has room. The text
    // is the shortest that reads back as the same number of that width: 0.1f gives "0.1", 1.0
    // gives "1", and 100000.0 gives "1e+05" because that is shorter than the plain digits.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), number);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Decides on the first character left after the skipped prefix and ignores the rest. " -007" loses
// the space, the sign and two zeros and stops at 7, so it is true; "0.5" stops at the point, so it
// is false.
bool textReadsTrue(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    // Nothing but white space, a sign and zeros, which covers "" and "000".
    if (i == text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// A number is true when it differs from zero, so the double 0.5 reads true although the string
// "0.5" reads false. NaN also differs from zero and reads true, while its integer reading is 0.
std::optional<bool> boolReading(const PreferenceValue& value)
{
    return std::visit(
        Overloaded{
            [](bool flag) -> std::optional<bool> { return flag; },
            [](int32_t number) -> std::optional<bool> { return number != 0; },
            [](float number) -> std::optional<bool> { return number != 0; },
            [](double number) -> std::optional<bool> { return number != 0; },
            [](const std::string& text) -> std::optional<bool> { return textReadsTrue(text); },
            [](const PreferenceBytes&) -> std::optional<bool> { return std::nullopt; },
        },
        value);
}

// Strings are passed on as C strings, so a stored string with a zero byte inside is parsed up to
// that byte.
std::optional<int32_t> integerReading(const PreferenceValue& value)
{
    return std::visit(
        Overloaded{
            [](bool flag) -> std::optional<int32_t> { return flag ? 1 : 0; },
            [](int32_t number) -> std::optional<int32_t> { return number; },
            [](float number) -> std::optional<int32_t> { return truncateToInt(number); },
            [](double number) -> std::optional<int32_t> { return truncateToInt(number); },
            [](const std::string& text) -> std::optional<int32_t> { return parseInt(text.c_str()); },
            [](const PreferenceBytes&) -> std::optional<int32_t> { return std::nullopt; },
        },
        value);
}

// Integers and floats widen to double without loss, which is what allows floatReading to build on
// this function.
std::optional<double> doubleReading(const PreferenceValue& value)
{
    return std::visit(
        Overloaded{
            [](bool flag) -> std::optional<double> { return flag ? 1.0 : 0.0; },
            [](int32_t number) -> std::optional<double> { return number; },
            [](float number) -> std::optional<double> { return number; },
            [](double number) -> std::optional<double> { return number; },
            [](const std::string& text) -> std::optional<double> { return parseDouble(text.c_str()); },
            [](const PreferenceBytes&) -> std::optional<double> { return std::nullopt; },
        },
        value);
}

std::optional<float> floatReading(const PreferenceValue& value)
{
    // A stored float comes back as it is; everything else narrows from its double reading.
    if (const float* number = std::get_if<float>(&value))
        return *number;
    // An empty result here means the value holds bytes, or text that gave no number; it is passed
    // on as empty and not as 0.
    const std::optional<double> wide = doubleReading(value);
    return wide ? std::optional<float>(narrowToFloat(*wide)) : std::nullopt;
}

std::optional<std::string> stringReading(const PreferenceValue& value)
{
    return std::visit(
        Overloaded{
            [](bool flag) -> std::optional<std::string> { return flag ? "1" : "0"; },
            [](int32_t number) -> std::optional<std::string> { return std::to_string(number); },
            [](float number) -> std::optional<std::string> { return shortestText(number); },
            [](double number) -> std::optional<std::string> { return shortestText(number); },
            [](const std::string& text) -> std::optional<std::string> { return text; },
            [](const PreferenceBytes&) -> std::optional<std::string> { return std::nullopt; },
        },
        value);
}

// ---- the file ----

enum class FileRead
{
    // The whole file, or its first bytes up to just past the size limit, is in the output string.
    READ,
    // No file at the path, the normal state before the first write; loadPreferences does not log
    // it.
    MISSING,
    // The file could not be opened or read, or is not a regular file. It is left where it is,
    // unlike a damaged one.
    FAILED,
};

FileRead readWholeFile(const std::string& path, std::string& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // errno has to be looked at before another call can change it.
    if (file == nullptr)
        return errno == ENOENT ? FileRead::MISSING : FileRead::FAILED;
    struct stat info;
    // On Linux a folder can be opened for reading, so the open alone does not prove that there is
    // a file. The check also makes st_size a meaningful length for the code below.
    bool read = ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    // One byte over the limit is enough to tell an oversized file from a full one.
    if (read)
    {
        const auto size = static_cast<uint64_t>(info.st_size);
        out.resize(static_cast<size_t>(std::min<uint64_t>(size, PreferencesFile::kMaxFileSize + 1)));
        // Cuts the string to what was really read, in case the file became shorter after its size
        // was taken. A short count alone does not tell the end of the file from an error, hence
        // the ferror check.
        out.resize(std::fread(out.data(), 1, out.size(), file));
        read = std::ferror(file) == 0;
    }
    std::fclose(file);
    return read ? FileRead::READ : FileRead::FAILED;
}

PreferenceMap loadPreferences(const std::string& path)
{
    std::string bytes;
    switch (readWholeFile(path, bytes))
    {
    case FileRead::MISSING:
        return {};
    case FileRead::FAILED:
        log("Cannot read the preferences file %s; starting with no preferences", path.c_str());
        return {};
    case FileRead::READ:
        break;
    }
    // An existing file of zero bytes ends up as damaged, not as missing: even an empty map encodes
    // to 20 bytes (8 for the name, 4 each for version, count and checksum).
    std::optional<PreferenceMap> preferences =
        PreferencesFile::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (preferences)
        return std::move(*preferences);
    // Kept aside rather than overwritten by the next write, for whoever wants to look into it.
    const std::string aside = path + ".damaged";
    log("The preferences file %s is damaged; it is kept as %s and the preferences start empty", path.c_str(),
        aside.c_str());
    // Renaming replaces an earlier file of that name, so the latest damaged file is the one kept.
    std::rename(path.c_str(), aside.c_str());
    return {};
}

// Keeps the slash: "a/b/c.prefs" gives "a/b/". A bare file name gives an empty string, which tells
// writeLocked that there is no folder to create.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

struct SharedStore
{
    // Guards the pointer below. The store's own mutex guards its values.
    std::mutex mutex;
    // Destroyed when the process exits, which writes the store a last time.
    std::shared_ptr<PreferencesStore> store;
};

SharedStore& sharedStore()
{
    static SharedStore shared;
    return shared;
}

} // namespace

std::shared_ptr<PreferencesStore> PreferencesStore::standard()
{
    SharedStore& shared = sharedStore();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // Creating the store under the lock keeps two threads from opening the same file as two stores
    // with separate values. The first caller therefore reads the file while others wait.
    if (shared.store == nullptr)
        shared.store = std::make_shared<PreferencesStore>(standardPath());
    return shared.store;
}

void PreferencesStore::closeStandard()
{
    // Takes the pointer over so that the file is written after the shared lock is released.
    std::shared_ptr<PreferencesStore> closing;
    {
        SharedStore& shared = sharedStore();
        std::lock_guard<std::mutex> lock(shared.mutex);
        closing = std::move(shared.store);
    }
    // Other holders may keep the store alive past this point, so the write is asked for here and
    // not left to the destructor.
    if (closing != nullptr)
        closing->synchronize();
}

std::string PreferencesStore::standardPath()
{
    // Worked out anew on each call, whereas a store that is already open keeps the path it was
    // created with.
    return StandardDirectories::userData() + kStandardFolder + kStandardFile;
}

// _path is declared before _values and so is initialized first. Loading must use _path, since the
// parameter has been moved from by then.
PreferencesStore::PreferencesStore(std::string path) : _path(std::move(path)), _values(loadPreferences(_path))
{
}

PreferencesStore::~PreferencesStore()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_changed)
        writeLocked();
}

void PreferencesStore::setBool(const std::string& key, bool value)
{
    store(key, value);
}

void PreferencesStore::setInteger(const std::string& key, int32_t value)
{
    store(key, value);
}

void PreferencesStore::setFloat(const std::string& key, float value)
{
    store(key, value);
}

void PreferencesStore::setDouble(const std::string& key, double value)
{
    store(key, value);
}

void PreferencesStore::setString(const std::string& key, const std::string& value)
{
    store(key, value);
}

// A null pointer stores an empty value whatever the size says; the key then exists and contains()
// is true.
void PreferencesStore::setData(const std::string& key, const unsigned char* bytes, size_t size)
{
    PreferenceBytes data;
    if (bytes != nullptr)
        data.bytes.assign(bytes, bytes + size);
    store(key, std::move(data));
}

void PreferencesStore::removeObjectForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Removing a key that is not there leaves the store unchanged and causes no write.
    if (_values.erase(key) > 0)
        _changed = true;
}

bool PreferencesStore::contains(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return find(key) != nullptr;
}

std::optional<bool> PreferencesStore::boolForKey(const std::string& key) const
{
    // The lock covers both the lookup and the conversion, because find() returns a pointer into
    // the map that another thread's setter could overwrite or erase. The other getters depend on
    // the same order.
    std::lock_guard<std::mutex> lock(_mutex);
    const PreferenceValue* value = find(key);
    return value != nullptr ? boolReading(*value) : std::nullopt;
}

std::optional<int32_t> PreferencesStore::integerForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const PreferenceValue* value = find(key);
    return value != nullptr ? integerReading(*value) : std::nullopt;
}

std::optional<float> PreferencesStore::floatForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const PreferenceValue* value = find(key);
    return value != nullptr ? floatReading(*value) : std::nullopt;
}

std::optional<double> PreferencesStore::doubleForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const PreferenceValue* value = find(key);
    return value != nullptr ? doubleReading(*value) : std::nullopt;
}

std::optional<std::string> PreferencesStore::stringForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const PreferenceValue* value = find(key);
    return value != nullptr ? stringReading(*value) : std::nullopt;
}

std::optional<Data> PreferencesStore::dataForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // get_if accepts a null pointer, so a missing key and a value of another kind both arrive here
    // as null.
    const auto* data = std::get_if<PreferenceBytes>(find(key));
    if (data == nullptr || data->bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    Data copy;
    copy.copy(data->bytes.data(), static_cast<int32_t>(data->bytes.size()));
    return copy;
}

bool PreferencesStore::synchronize()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return !_changed || writeLocked();
}

// The common end of the setters. Equality includes the kind: integer 1 over a stored true counts
// as a change and replaces it, while storing integer 1 twice leaves _changed alone and saves a
// write.
void PreferencesStore::store(const std::string& key, PreferenceValue value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto entry = _values.find(key);
    if (entry != _values.end() && entry->second == value)
        return;
    _values.insert_or_assign(key, std::move(value));
    _changed = true;
}

const PreferenceValue* PreferencesStore::find(const std::string& key) const
{
    const auto entry = _values.find(key);
    return entry != _values.end() ? &entry->second : nullptr;
}

// Called with _mutex held, which is not recursive, so nothing in here may lock it again. Holding
// it throughout keeps a setter from changing a value between the encoding and the clearing of
// _changed. On failure _changed stays set and the next synchronize() tries again.
bool PreferencesStore::writeLocked()
{
    const std::optional<std::string> bytes = PreferencesFile::encode(_values);
    if (!bytes)
    {
        log("The preferences are too large to write to %s", _path.c_str());
        return false;
    }
    const std::string folder = folderOf(_path);
    // The folder has to exist before the file can be written into it; if creating it fails, the
    // write is not attempted.
    if ((!folder.empty() && !FileSystem::createDirectories(folder)) ||
        !FileSystem::writeFileAtomically(_path, bytes->data(), bytes->size()))
    {
        log("Cannot write the preferences to %s", _path.c_str());
        return false;
    }
    _changed = false;
    return true;
}

} // namespace tesmo
