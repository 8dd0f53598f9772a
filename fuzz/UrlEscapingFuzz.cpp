// Feeds arbitrary text to the URL escaper: the result holds only characters a URL allows, every
// "%" starts a valid escape, and escaping it again changes nothing.
#include "network/UrlEscaping.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string escaped = tesmo::network::escapeUrlText(text);
    for (size_t i = 0; i < escaped.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(escaped[i]);
        const bool allowed =
            (c < 0x80 && std::isalnum(c)) || (c != 0 && std::strchr("-._~:/?#[]@!$&'()*+,;=", c));
        const bool escape = c == '%' && i + 2 < escaped.size() &&
                            std::isxdigit(static_cast<unsigned char>(escaped[i + 1])) &&
                            std::isxdigit(static_cast<unsigned char>(escaped[i + 2]));
        if (!allowed && !escape)
            std::abort();
    }
    if (tesmo::network::escapeUrlText(escaped) != escaped)
        std::abort();
    return 0;
}
