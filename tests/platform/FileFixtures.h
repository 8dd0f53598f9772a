#pragma once

// Shared helpers for the file tests: temporary folders, files and zip archives written on the
// spot, and a fixture that gives every test a fresh FileUtils rooted in its own folder.

#include "platform/FileUtils.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::testing
{

// A folder of its own under the system's temporary folder, removed with everything inside.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        _path = pattern + "/";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Absolute, ending in "/".
    const std::string& path() const { return _path; }
    std::string operator/(const std::string& relative) const { return _path + relative; }

private:
    std::string _path;
};

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ZipEntry
{
    std::string name;
    std::string contents;
};

// A zip archive written with minizip; deflated entries unless store is set.
inline void writeZip(const std::string& path, const std::vector<ZipEntry>& entries, bool store = false)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr) << path;
    for (const ZipEntry& entry : entries)
    {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        store ? 0 : Z_DEFLATED, store ? 0 : Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(
            zipWriteInFileInZip(zip, entry.contents.data(), static_cast<unsigned>(entry.contents.size())),
            ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : _name(name)
    {
        if (const char* old = std::getenv(name))
            _old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (_old)
            ::setenv(_name.c_str(), _old->c_str(), 1);
        else
            ::unsetenv(_name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string _name;
    std::optional<std::string> _old;
};

// A fresh shared FileUtils whose resource root is the test's own temporary folder.
class FileUtilsTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileUtils::destroyInstance();
        _files = FileUtils::getInstance();
        ASSERT_NE(_files, nullptr);
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    // A file under the resource root.
    void writeResource(const std::string& relative, const std::string& bytes)
    {
        writeBytes(_root / relative, bytes);
    }

    TempFolder _root;
    ScopedEnvironment _rootSetting{"TESMO_RESOURCE_ROOT", _root.path().c_str()};
    FileUtils* _files = nullptr;
};

} // namespace tesmo::testing
