#pragma once

#include <cstddef>
#include <string_view>

// Characters of typed text, which may hold any bytes: a well-formed UTF-8 sequence is one
// character, and so is every byte that starts none. No function reads outside the text.
namespace tesmo::platform
{

// The end of the character that starts at offset; the text's size at or past its end.
std::size_t nextCharacterEnd(std::string_view text, std::size_t offset);
// The start of the character that ends at offset (offset a character boundary); 0 at the start.
std::size_t previousCharacterStart(std::string_view text, std::size_t offset);
// The last character boundary at or before offset (the text's size past its end).
std::size_t characterBoundaryAtOrBefore(std::string_view text, std::size_t offset);
// UTF-16 units: two for a character above U+FFFF, one for any other, an ill-formed byte included.
std::size_t utf16Length(std::string_view text);
std::size_t characterCount(std::string_view text);

} // namespace tesmo::platform
