#pragma once

#include <cstddef>
#include <string_view>

// UTF-8 decoding for text that comes from scripts and files: never reads past the
// end, and every malformed sequence becomes U+FFFD so text with bad bytes still
// measures and draws.
namespace tesmo
{

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at `offset` and moves `offset` past it (by at least one
// byte while offset < text.size()). Overlong forms, surrogates and values above
// U+10FFFF give U+FFFD.
char32_t decodeUtf8At(std::string_view text, std::size_t& offset);

} // namespace tesmo
