/*
 * Judges header text without changing it. A line is split at its first colon and each side is
 * checked on its own, while the list of library-owned names is a separate question the line check
 * does not ask.
 */
#include "network/HttpHeaderRules.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace tesmo::network::HttpHeaderRules
{

namespace
{

bool isTokenCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr would find the terminating NUL of the list, so NUL is ruled out first.
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Folds only the first text; the second must be lowercase already.
bool equalsNoCase(std::string_view text, std::string_view lowercase)
{
    return text.size() == lowercase.size() &&
           std::equal(text.begin(), text.end(), lowercase.begin(),
                      [](char c, char lower)
                      { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

} // namespace

bool isValidName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), isTokenCharacter);
}

bool isValidValue(std::string_view value)
{
    // The explicit length 3 keeps the NUL in the set; without it the set would end before it.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool isValidLine(std::string_view line)
{
    const size_t colon = line.find(':');
    // "X-A:" passes with an empty value, but "X-A : 1" fails on the space before the colon.
    return colon != std::string_view::npos && isValidName(line.substr(0, colon)) &&
           isValidValue(line.substr(colon + 1));
}

bool isLibraryOwned(std::string_view name)
{
    static constexpr std::string_view kOwned[] = {"content-length", "transfer-encoding", "host",
                                                  "connection",     "keep-alive",        "te",
                                                  "trailer",        "upgrade",           "expect"};
    return std::any_of(std::begin(kOwned), std::end(kOwned),
                       [name](std::string_view owned) { return equalsNoCase(name, owned); });
}

} // namespace tesmo::network::HttpHeaderRules
