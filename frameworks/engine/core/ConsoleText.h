#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesmo
{
namespace ConsoleText
{

// The pieces between single spaces, empty ones included ("a  b" gives "a", "", "b"); an
// empty text gives none, and a space at the very end adds no empty last piece.
std::vector<std::string_view> splitAtSpaces(std::string_view text);

// Without spaces, tabs, carriage returns, line feeds, vertical tabs and form feeds at either end.
std::string_view trimWhiteSpace(std::string_view text);

// printf-style, cut to the 16,385 characters a console reply holds.
std::string formatReply(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The whole text, without leading white space, reads as a floating-point number.
bool isFloat(std::string_view text, double* value);

} // namespace ConsoleText
} // namespace tesmo
