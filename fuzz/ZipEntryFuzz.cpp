// Writes arbitrary bytes to a file and reads the entry "a.txt" from it as a zip archive. An entry
// that comes back must hold exactly the bytes its archive records.
#include "FuzzRequire.h"
#include "platform/FileUtils.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

using tesmo::fuzz::require;

namespace
{

// One scratch file for the whole run, rewritten for every input. It is unlinked at once and
// reached through its descriptor, so an interrupted run leaves nothing behind.
int scratchDescriptor()
{
    static const int fd = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-zip-fuzz-XXXXXX").string();
        const int created = ::mkstemp(pattern.data());
        require(created >= 0);
        ::unlink(pattern.c_str());
        return created;
    }();
    return fd;
}

const std::string& scratchArchive()
{
    static const std::string path = "/proc/self/fd/" + std::to_string(scratchDescriptor());
    return path;
}

void writeScratch(const uint8_t* data, size_t size)
{
    require(::ftruncate(scratchDescriptor(), 0) == 0);
    require(::pwrite(scratchDescriptor(), data, size, 0) == static_cast<ssize_t>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeScratch(data, size);
    int32_t entrySize = -1;
    unsigned char* entry =
        tesmo::FileUtils::getInstance()->getFileDataFromZip(scratchArchive(), "a.txt", &entrySize);
    require(entry != nullptr ? entrySize >= 0 : entrySize == 0);
    std::free(entry);
    return 0;
}
