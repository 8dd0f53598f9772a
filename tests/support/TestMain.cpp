#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace
{

// The sanitizers' settings of every test program, whoever starts it (CTest with or without a preset,
// or the program alone). clang 14's runtime records a bogus dynamic-TLS block for Mesa's
// thread-locals, and the leak check crashes reading it in the programs that draw.
constexpr const char* kAsanOptions = "detect_stack_use_after_return=1:intercept_tls_get_addr=0";

} // namespace

// Read by the sanitizer runtimes as they start; options in the environment come after and win.
extern "C" const char* __asan_default_options()
{
    return kAsanOptions;
}

namespace
{

// Tests run headless: SDL's offscreen video and dummy audio, OpenAL's null backend, GLES 2.0 on the
// software driver drawing on the calling thread, no shader cache. A variable the caller set wins.
void selectHeadlessDevices()
{
    static constexpr std::pair<const char*, const char*> kDefaults[] = {
        {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},
        {"ALSOFT_DRIVERS", "null"},       {"MESA_GLES_VERSION_OVERRIDE", "2.0"},
        {"LP_NUM_THREADS", "0"},          {"MESA_SHADER_CACHE_DISABLE", "true"},
    };
    for (const auto& [name, value] : kDefaults)
        ::setenv(name, value, 0);
}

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

    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// The programs the tests start (the client, a test program run again as a child) get the same
// sanitizer settings through the environment, ahead of any the caller gave.
void passSanitizerSettingsToChildren()
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string(kAsanOptions) + (asan != nullptr && *asan != '\0' ? ":" + std::string(asan) : "");
    ::setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
}

} // namespace

int main(int argc, char** argv)
{
    selectHeadlessDevices();
    const ProcessTempFolder tempFolder;
    passSanitizerSettingsToChildren();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
