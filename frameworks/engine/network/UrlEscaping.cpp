/*
 * Walks the text byte by byte, copying what may stay and writing any other byte as "%" and two
 * uppercase hex digits.
 */
#include "network/UrlEscaping.h"

#include <cctype>
#include <cstring>

namespace tesmo::network
{

namespace
{

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Unreserved and reserved characters of a URL, except "%", which is looked at on its own.
bool isAllowedInUrl(unsigned char c)
{
    // The bound keeps a locale from letting non-ASCII letters through.
    if (std::isalnum(c) != 0 && c < 0x80)
        return true;
    return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

bool startsEscape(const std::string& text, size_t index)
{
    // A "%2" at the end of the text is too short to be an escape.
    return index + 2 < text.size() && isHexDigit(text[index + 1]) && isHexDigit(text[index + 2]);
}

} // namespace

std::string escapeUrlText(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        // Only the "%" of an escape is copied here; its digits pass as allowed characters in the
        // next turns.
        if (isAllowedInUrl(c) || (c == '%' && startsEscape(text, i)))
        {
            escaped += static_cast<char>(c);
            continue;
        }
        escaped += '%';
        // High half first: a space, 0x20, becomes "%20".
        escaped += kHex[c >> 4];
        escaped += kHex[c & 0x0F];
    }
    return escaped;
}

} // namespace tesmo::network
