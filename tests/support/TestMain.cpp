#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// Points TMPDIR, TEST_TMPDIR, HOME and XDG_* into the folder.
void useAsTemporaryAndHome(const std::filesystem::path& folder)
{
    ::setenv("TEST_TMPDIR", folder.c_str(), 1);
    ::setenv("TMPDIR", folder.c_str(), 1);
    const std::filesystem::path home = folder / "home";
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
}

// CTest runs test processes side by side: a temporary folder and a home of this process keep
// tests that reuse a file name from removing or overwriting each other's files.
class ProcessTempFolder
{
public:
    ProcessTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        _path = pattern;
        useAsTemporaryAndHome(_path);
    }
    ~ProcessTempFolder()
    {
        std::error_code ignored;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ignored);
    }
    ProcessTempFolder(const ProcessTempFolder&) = delete;
    ProcessTempFolder& operator=(const ProcessTempFolder&) = delete;

    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// One process runs a whole suite, so each case starts in an empty temporary folder and home of
// its own, as if it ran alone. The folders stay until the process ends: a singleton may still
// hold a path into an earlier case's folder.
class CaseTempFolders : public testing::EmptyTestEventListener
{
public:
    explicit CaseTempFolders(std::filesystem::path processFolder) : _processFolder(std::move(processFolder)) {}

    void OnTestStart(const testing::TestInfo&) override
    {
        const std::filesystem::path folder = _processFolder / ("case-" + std::to_string(++_cases));
        std::error_code ignored;
        if (std::filesystem::create_directories(folder, ignored))
            useAsTemporaryAndHome(folder);
    }

private:
    std::filesystem::path _processFolder;
    int _cases = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const ProcessTempFolder tempFolder;
    testing::InitGoogleTest(&argc, argv);
    if (!tempFolder.path().empty())
        testing::UnitTest::GetInstance()->listeners().Append(new CaseTempFolders(tempFolder.path()));
    return RUN_ALL_TESTS();
}
