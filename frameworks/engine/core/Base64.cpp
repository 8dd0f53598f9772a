/*
 * Decodes base64 text into a malloc'ed buffer through a lookup table built at compile time. The
 * buffer is sized from the text length before any character is read, so skipped characters only
 * leave part of it unused. Whole groups are written first, then the remainder that an "=" closes.
 * The caller's pointer is set only on success, so a failure leaves nothing to free.
 */
#include "core/Base64.h"

#include <array>
#include <cstdlib>

namespace tesmo
{

namespace
{

// Lies outside the 0 to 63 a character can decode to.
constexpr unsigned char kNotInAlphabet = 0xFF;

constexpr std::array<unsigned char, 256> makeDecodeTable()
{
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::array<unsigned char, 256> table{};
    table.fill(kNotInAlphabet);
    for (unsigned char value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(alphabet[value])] = value;
    return table;
}

constexpr std::array<unsigned char, 256> kDecodeTable = makeDecodeTable();

// Decodes into output, which must hold inLength * 3 / 4 + 1 bytes. Returns false when the
// text ends in "=" with a single character pending; written counts the bytes either way.
bool decodeInto(const unsigned char* in, size_t inLength, unsigned char* output, size_t& written)
{
    unsigned bits = 0;
    int pending = 0;
    written = 0;
    size_t index = 0;
    for (; index < inLength && in[index] != '='; ++index)
    {
        const unsigned char value = kDecodeTable[in[index]];
        if (value == kNotInAlphabet)
            continue;
        bits = (bits << 6) | value;
        // Four 6-bit values make three bytes: "TWFu" gives 19, 22, 5 and 46, together 0x4D616E,
        // which is "Man".
        if (++pending == 4)
        {
            output[written++] = static_cast<unsigned char>(bits >> 16);
            output[written++] = static_cast<unsigned char>(bits >> 8);
            output[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        }
    }
    const bool stoppedAtPadding = index < inLength;
    if (!stoppedAtPadding)
        return true;
    // Two characters carry 12 bits, one byte and 4 spare bits; three carry 18, two bytes and 2
    // spare bits. "TWE=" therefore yields 0x4D and 0x61.
    switch (pending)
    {
    case 1:
        return false;
    case 2:
        output[written++] = static_cast<unsigned char>(bits >> 4);
        return true;
    case 3:
        output[written++] = static_cast<unsigned char>(bits >> 10);
        output[written++] = static_cast<unsigned char>(bits >> 2);
        return true;
    default:
        return true;
    }
}

} // namespace

size_t base64Decode(const unsigned char* in, size_t inLength, unsigned char** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    if (in == nullptr && inLength > 0)
        return 0;

    // inLength * 3 / 4 + 1 without overflow.
    const size_t capacity = inLength / 4 * 3 + inLength % 4 * 3 / 4 + 1;
    auto* output = static_cast<unsigned char*>(std::malloc(capacity));
    if (output == nullptr)
        return 0;
    size_t written = 0;
    if (!decodeInto(in, inLength, output, written))
    {
        std::free(output);
        return 0;
    }
    *out = output;
    return written;
}

} // namespace tesmo
