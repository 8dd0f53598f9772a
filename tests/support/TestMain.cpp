#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// CTest runs each suite in its own process, side by side: a temporary folder and a home of this
// process keep suites that reuse a file name from removing or overwriting each other's files. The
// cases of one suite share them, as they share the singletons that remember paths inside them.
class ProcessTempFolder
{
public:
    ProcessTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        _path = pattern;
        ::setenv("TEST_TMPDIR", _path.c_str(), 1);
        ::setenv("TMPDIR", _path.c_str(), 1);
        const std::filesystem::path home = std::filesystem::path(_path) / "home";
        std::error_code ignored;
        std::filesystem::create_directories(home, ignored);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    }
    ~ProcessTempFolder()
    {
        std::error_code ignored;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ignored);
    }
    ProcessTempFolder(const ProcessTempFolder&) = delete;
    ProcessTempFolder& operator=(const ProcessTempFolder&) = delete;

private:
    std::string _path;
};

} // namespace

int main(int argc, char** argv)
{
    const ProcessTempFolder tempFolder;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
