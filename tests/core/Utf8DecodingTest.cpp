#include "core/Utf8Decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tesmo::decodeUtf8At;
using tesmo::kReplacementCharacter;

std::u32string decodeAll(std::string_view text)
{
    std::u32string decoded;
    for (std::size_t offset = 0; offset < text.size();)
        decoded += decodeUtf8At(text, offset);
    return decoded;
}

TEST(Utf8Decoding, DecodesWellFormedText)
{
    EXPECT_EQ(decodeAll("A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"),
              (std::u32string{U'A', 0xE9, 0x4E2D, 0x1F600}));
}

TEST(Utf8Decoding, MalformedBytesBecomeReplacementCharacters)
{
    const char32_t bad = kReplacementCharacter;
    const std::pair<std::string, std::u32string> cases[] = {
        {"\xC0\x80", {bad, bad}},    // overlong lead, then a lone continuation
        {"\xE0\x80\x80", {bad}},     // overlong three-byte form
        {"\xED\xA0\x80", {bad}},     // surrogate
        {"\xF4\x90\x80\x80", {bad}}, // above U+10FFFF
        {"\xF5\x80", {bad, bad}},    // lead byte that never starts a sequence
        {"\xE4\xB8", {bad}},         // cut off at the end
        {"\xE4"
         "A",
         {bad, U'A'}}, // cut off by an ASCII byte, which survives
        {std::string("a\0b", 3), {U'a', 0, U'b'}},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(decodeAll(bytes), expected) << testing::PrintToString(bytes);
}

TEST(Utf8Decoding, OffsetPastTheEndGivesReplacementAndStays)
{
    std::size_t offset = 3;
    EXPECT_EQ(decodeUtf8At("abc", offset), kReplacementCharacter);
    EXPECT_EQ(offset, 3u);
}

} // namespace
