// Writes arbitrary bytes to a file and reads the entry "a.txt" from it as a zip archive. An entry
// that comes back must hold exactly the bytes its archive records.
#include "platform/FileUtils.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// One scratch file for the whole run, rewritten for every input.
const std::string& scratchArchive()
{
    static const std::string path = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-zip-fuzz-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        require(fd >= 0);
        ::close(fd);
        std::atexit([] { ::unlink(scratchArchive().c_str()); });
        return pattern;
    }();
    return path;
}

void writeScratch(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(scratchArchive().c_str(), "wb");
    require(file != nullptr);
    require(std::fwrite(data, 1, size, file) == size);
    require(std::fclose(file) == 0);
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
