// Feeds arbitrary bytes to both readers of saved preferences. As a preferences store file they
// must be refused or be exactly the bytes the writer gives for what was read. As the legacy
// "UserDefault.xml" they go through the getters and a setter, which migrate and rewrite the file.
#include "FuzzRequire.h"
#include "platform/UserDefault.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/PreferencesFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using tesmo::fuzz::require;

namespace
{

std::string& scratchHome()
{
    static std::string home;
    return home;
}

void removeScratchHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratchHome(), ignored);
}

// Folders of the run's own for the writable and caches folders, in memory where the system
// offers it so that the store's synced writes stay cheap; removed when the run ends. The
// engine's log lines would flood the output, so standard output goes nowhere.
void prepareOnce()
{
    static const bool prepared = []
    {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tesmo-userdefault-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr);
        scratchHome() = pattern;
        ::setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (pattern + "/cache").c_str(), 1);
        std::atexit(removeScratchHome);
        require(std::freopen("/dev/null", "w", stdout) != nullptr);
        return true;
    }();
    require(prepared);
}

void checkStoreReader(const uint8_t* data, size_t size)
{
    const auto read = tesmo::PreferencesFile::decode(data, size);
    if (!read)
        return;
    const auto written = tesmo::PreferencesFile::encode(*read);
    require(written.has_value() && written->size() == size && std::memcmp(written->data(), data, size) == 0);
}

void checkLegacyReader(const uint8_t* data, size_t size)
{
    tesmo::UserDefault* defaults = tesmo::UserDefault::getInstance();
    require(tesmo::FileSystem::writeFileAtomically(tesmo::UserDefault::getLegacyXMLFilePath(), data, size));
    defaults->getBoolForKey("a");
    defaults->getIntegerForKey("b", 7);
    defaults->getFloatForKey("volume");
    defaults->getDoubleForKey("c", 0.5);
    defaults->getStringForKey("name");
    defaults->setIntegerForKey("level", 1);
    defaults->getStringForKey("name", "again");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    prepareOnce();
    checkStoreReader(data, size);
    checkLegacyReader(data, size);
    return 0;
}
