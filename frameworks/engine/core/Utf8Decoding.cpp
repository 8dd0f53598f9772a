#include "core/Utf8Decoding.h"

namespace tesmo
{

namespace
{

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the sequence a lead byte starts, and the bits it carries; 0 for a byte
// that cannot start one.
std::size_t sequenceLength(unsigned char lead, char32_t& bits)
{
    if (lead < 0x80)
    {
        bits = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        bits = lead & 0x1F;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF)
    {
        bits = lead & 0x0F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4)
    {
        bits = lead & 0x07;
        return 4;
    }
    return 0;
}

char32_t smallestForLength(std::size_t length)
{
    return length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
}

} // namespace

char32_t decodeUtf8At(std::string_view text, std::size_t& offset)
{
    if (offset >= text.size())
        return kReplacementCharacter;
    char32_t value = 0;
    std::size_t length = sequenceLength(static_cast<unsigned char>(text[offset]), value);
    if (length == 0)
    {
        ++offset;
        return kReplacementCharacter;
    }
    ++offset;
    for (std::size_t i = 1; i < length; ++i, ++offset)
    {
        // A truncated sequence is replaced once; the byte that broke it starts anew.
        if (offset >= text.size() || !isContinuation(static_cast<unsigned char>(text[offset])))
            return kReplacementCharacter;
        value = (value << 6) | (static_cast<unsigned char>(text[offset]) & 0x3F);
    }
    bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (length > 1 && (value < smallestForLength(length) || value > 0x10FFFF || surrogate))
        return kReplacementCharacter;
    return value;
}

} // namespace tesmo
