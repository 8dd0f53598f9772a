#pragma once

#include "core/Data.h"
#include "platform/linux/PreferenceValue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tesmo
{

// A persistent map from string keys to typed values: the user's preferences store.
//
// Values are held in memory and written to one file, atomically, so the file holds either the
// old or the new values and never a mix. The store writes at synchronize() and when it is
// destroyed; changes made since the last write are lost if the process is killed.
//
// Readings convert between kinds: numbers read as any number kind (floats truncate toward zero
// into integers, saturating; NaN is 0), strings are parsed for the number readings, numbers give
// their decimal text for the string reading. A string reads as true when, after white space, a
// sign and leading zeros, it goes on with Y, y, T, t or a digit 1 to 9 ("true", "YES", "1"; not
// "false", "0", "0.5" or ""). Bytes read only as bytes, and nothing else reads as bytes: a reading
// that cannot convert gives nothing, as does a missing key.
//
// Threads: every operation may be called from any thread.
class PreferencesStore
{
public:
    // The shared store, kept in its own subfolder of the writable folder so that files put into
    // the writable folder (downloads) cannot replace it. Opened on first use; written again when
    // the process exits normally.
    static std::shared_ptr<PreferencesStore> standard();
    // Writes the shared store and lets go of it; the next standard() reads its file again.
    static void closeStandard();
    // The file of the shared store under the current writable folder.
    static std::string standardPath();

    // Reads the file at path. A missing file gives an empty store; an unreadable or damaged one
    // is logged and gives an empty store, and a damaged file is kept as path + ".damaged".
    explicit PreferencesStore(std::string path);
    // Writes the changes not yet written.
    ~PreferencesStore();

    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, int32_t value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    void setData(const std::string& key, const unsigned char* bytes, size_t size);
    void removeObjectForKey(const std::string& key);

    bool contains(const std::string& key) const;
    std::optional<bool> boolForKey(const std::string& key) const;
    std::optional<int32_t> integerForKey(const std::string& key) const;
    std::optional<float> floatForKey(const std::string& key) const;
    std::optional<double> doubleForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    // An empty value gives a null Data; values beyond the Data size limit give nothing.
    std::optional<Data> dataForKey(const std::string& key) const;

    // Writes the values when they changed since the last write (creating the folder when
    // needed); true when the file holds the current values.
    bool synchronize();

    const std::string& path() const { return _path; }

private:
    void store(const std::string& key, PreferenceValue value);
    // The value for key, or null; called with _mutex held.
    const PreferenceValue* find(const std::string& key) const;
    bool writeLocked();

    const std::string _path;
    mutable std::mutex _mutex;
    PreferenceMap _values;
    bool _changed = false;
};

} // namespace tesmo
