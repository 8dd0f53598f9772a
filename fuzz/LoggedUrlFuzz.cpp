// Feeds arbitrary URLs to the log form of a URL: it stays one line of at most 200 bytes without
// the query or the fragment, and an http URL keeps no user part before its host.
#include "FuzzRequire.h"
#include "network/LoggedUrl.h"

#include <cstdint>
#include <string>

using tesmo::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string shown = tesmo::network::loggableUrl(url);
    require(shown.size() <= 200);
    require(shown.find_first_of("?#") == std::string::npos);
    for (const char c : shown)
        require(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f);
    if (url.rfind("http://", 0) == 0)
        require(shown.substr(0, shown.find('/', 7)).find('@') == std::string::npos);
    return 0;
}
