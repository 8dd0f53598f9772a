// Feeds arbitrary URLs to the log form of a URL: it stays one line of at most 200 bytes without
// the query, the fragment or any "@" (so no user part, however the address is malformed).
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
    require(shown.find_first_of("?#&;@") == std::string::npos);
    for (const char c : shown)
        require(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f);
    return 0;
}
