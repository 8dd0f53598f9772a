#pragma once

#include <string>

namespace tesmo
{

// Small typed values (booleans, integers, floats, doubles, strings) kept under string keys
// across runs: the scripts' settings and saved state, the hot-update version keys.
//
// The values live in the user's preferences store. Older builds kept them in "UserDefault.xml" in
// the caches folder; a key still found there moves into the store the first time it is read, and
// leaves the file whenever it is read or written. The file is deleted once it has no entries. It
// is parsed once and kept for the run (or until the file on disk changes under it), so that
// reading keys it does not hold costs no parse.
//
// Setters do not write to disk: the store writes itself at flush(), at destroyInstance() and when
// the process exits, and the legacy file, rewritten once for every entry that left it since, right
// after it: until then an entry that left stays on disk, so a run stopped midway loses nothing. A
// null key gives the default from every getter and is ignored by setters.
//
// Threads: main thread only.
class UserDefault
{
public:
    // Fixes the legacy file path on the first call, then returns the instance, created on first use.
    static UserDefault* getInstance();
    // Writes the store and deletes the instance.
    static void destroyInstance();

    // Whether the legacy file can be opened for reading.
    static bool isXMLFileExist();
    // The file the values are kept in: the preferences store's, which exists once values were
    // written to disk (the legacy file only ever holds values of older builds). Empty before the
    // first getInstance().
    static const std::string& getXMLFilePath();
    // The legacy file path; empty before the first getInstance().
    static const std::string& getLegacyXMLFilePath();

    // A stored string reads as true when it starts (after white space, a sign and zeros) with Y,
    // y, T, t or 1 to 9; a legacy entry only when its text is exactly "true".
    bool getBoolForKey(const char* key);
    bool getBoolForKey(const char* key, bool defaultValue);
    // Stored strings and legacy texts give their leading decimal digits (none gives 0).
    int getIntegerForKey(const char* key);
    int getIntegerForKey(const char* key, int defaultValue);
    float getFloatForKey(const char* key);
    float getFloatForKey(const char* key, float defaultValue);
    double getDoubleForKey(const char* key);
    double getDoubleForKey(const char* key, double defaultValue);
    // A stored number gives its decimal text.
    std::string getStringForKey(const char* key);
    std::string getStringForKey(const char* key, const std::string& defaultValue);

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    // Strings are kept byte for byte, embedded zero bytes included.
    void setStringForKey(const char* key, const std::string& value);

    // Writes the store to disk now.
    void flush();

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

private:
    UserDefault() = default;
    ~UserDefault() = default;
};

} // namespace tesmo
