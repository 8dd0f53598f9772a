#include "network/HttpHeaderRules.h"

#include <algorithm>
#include <cstring>

namespace tesmo::network::HttpHeaderRules
{

namespace
{

bool isTokenCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

} // namespace

bool isValidName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), isTokenCharacter);
}

bool isValidValue(std::string_view value)
{
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool isValidLine(std::string_view line)
{
    const size_t colon = line.find(':');
    return colon != std::string_view::npos && isValidName(line.substr(0, colon)) &&
           isValidValue(line.substr(colon + 1));
}

} // namespace tesmo::network::HttpHeaderRules
