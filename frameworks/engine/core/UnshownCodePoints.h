// Written by tools/unshown_code_points.py from the Unicode Character Database
// (DerivedCoreProperties-15.0.0.txt and UnicodeData.txt): run it again rather than edit this file.
#pragma once

namespace tesmo
{

struct CodePointRange
{
    char32_t first;
    char32_t last;
};

// What a log line shows as "?", in order, no two ranges touching: every control, format
// character, line and paragraph separator and default-ignorable code point, but the joiners
// U+200C and U+200D, which words of several scripts and emoji need.
inline constexpr CodePointRange kUnshownCodePoints[] = {
    {0x0000, 0x001F},   // NULL
    {0x007F, 0x009F},   // DELETE
    {0x00AD, 0x00AD},   // SOFT HYPHEN
    {0x034F, 0x034F},   // COMBINING GRAPHEME JOINER
    {0x0600, 0x0605},   // ARABIC NUMBER SIGN
    {0x061C, 0x061C},   // ARABIC LETTER MARK
    {0x06DD, 0x06DD},   // ARABIC END OF AYAH
    {0x070F, 0x070F},   // SYRIAC ABBREVIATION MARK
    {0x0890, 0x0891},   // ARABIC POUND MARK ABOVE
    {0x08E2, 0x08E2},   // ARABIC DISPUTED END OF AYAH
    {0x115F, 0x1160},   // HANGUL CHOSEONG FILLER
    {0x17B4, 0x17B5},   // KHMER VOWEL INHERENT AQ
    {0x180B, 0x180F},   // MONGOLIAN FREE VARIATION SELECTOR ONE
    {0x200B, 0x200B},   // ZERO WIDTH SPACE
    {0x200E, 0x200F},   // LEFT-TO-RIGHT MARK
    {0x2028, 0x202E},   // LINE SEPARATOR
    {0x2060, 0x206F},   // WORD JOINER
    {0x3164, 0x3164},   // HANGUL FILLER
    {0xFE00, 0xFE0F},   // VARIATION SELECTOR-1
    {0xFEFF, 0xFEFF},   // ZERO WIDTH NO-BREAK SPACE
    {0xFFA0, 0xFFA0},   // HALFWIDTH HANGUL FILLER
    {0xFFF0, 0xFFFB},   // unassigned
    {0x110BD, 0x110BD}, // KAITHI NUMBER SIGN
    {0x110CD, 0x110CD}, // KAITHI NUMBER SIGN ABOVE
    {0x13430, 0x1343F}, // EGYPTIAN HIEROGLYPH VERTICAL JOINER
    {0x1BCA0, 0x1BCA3}, // SHORTHAND FORMAT LETTER OVERLAP
    {0x1D173, 0x1D17A}, // MUSICAL SYMBOL BEGIN BEAM
    {0xE0000, 0xE0FFF}, // unassigned
};

} // namespace tesmo
