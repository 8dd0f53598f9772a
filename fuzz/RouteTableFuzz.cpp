// Feeds arbitrary bytes as the kernel's IPv4 and IPv6 route tables: the interfaces found must be
// named in the text, and loopback never counts.
#include "platform/linux/NetworkState.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\x01');
    const std::string ipv4 = text.substr(0, split);
    const std::string ipv6 = split == std::string::npos ? std::string() : text.substr(split + 1);
    for (const std::string& name : tesmo::platform::NetworkState::defaultRouteInterfaces(ipv4, ipv6))
    {
        if (name.empty() || name == "lo" || text.find(name) == std::string::npos)
            std::abort();
    }
    return 0;
}
