/*
 * Each file builder writes a header at fixed offsets and appends the data after it, without
 * checking that the two agree, so a contradictory or cut-short file is as easy to make as a sound
 * one. pvr2File and pvr3File fill their own level data through levelBytes, while the PKM, DDS and
 * KTX builders take theirs from the caller. The wrappers deflated, base64Of and cczOf take
 * finished bytes, so they can be laid over any of these files. Results are returned by value, and
 * no state is kept between calls.
 */
#pragma once

// Texture container files and envelopes built by hand, for the image tests and the fuzz seeds.

#include "ImageFixtures.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tesmo::test
{

// Bytes that differ along their length, so that a level shows where it was taken from.
inline Bytes levelBytes(std::size_t length)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
    {
        // 7 × i alone repeats every 256 bytes, so offsets 0 and 256 would read alike. The i / 256
        // term moves the pattern on by one each time: byte 0 is 0, byte 256 is 1.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    return bytes;
}

// dataLength goes into the header only, and levelDataBytes is how many bytes really follow.
// Different values give a file that claims more or less than it holds.
inline Bytes pvr2File(std::uint32_t width, std::uint32_t height, std::uint32_t code, std::uint32_t dataLength,
                      std::size_t levelDataBytes)
{
    // Zero-filled, so every field not written below reads as zero.
    Bytes file(52, 0);
    putLittle32(file, 0, 52);
    // The header stores height before width, the reverse of the parameters. Swapping the two
    // offsets would go unnoticed with square pictures.
    putLittle32(file, 4, height);
    putLittle32(file, 8, width);
    putLittle32(file, 16, 0x8000 | code); // higher flag bits are not read
    putLittle32(file, 20, dataLength);
    std::memcpy(file.data() + 44, "PVR!", 4);
    const Bytes data = levelBytes(levelDataBytes);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

inline Bytes pvr3File(std::uint64_t pixelFormat, std::uint32_t width, std::uint32_t height,
                      std::uint32_t flags, std::uint32_t mipmaps, const Bytes& metadata,
                      std::size_t levelDataBytes)
{
    Bytes file(52, 0);
    file[0] = 0x50;
    file[1] = 0x56;
    file[2] = 0x52;
    file[3] = 0x03;
    putLittle32(file, 4, flags);
    // The 64-bit format is written as two 32-bit halves, low half first, which gives the same
    // bytes as one little-endian 64-bit field at offset 8.
    putLittle32(file, 8, static_cast<std::uint32_t>(pixelFormat));
    putLittle32(file, 12, static_cast<std::uint32_t>(pixelFormat >> 32));
    putLittle32(file, 24, height);
    putLittle32(file, 28, width);
    putLittle32(file, 44, mipmaps);
    // Taken from the metadata itself, so the header is right about where the levels start: at 52
    // plus this size.
    putLittle32(file, 48, static_cast<std::uint32_t>(metadata.size()));
    file.insert(file.end(), metadata.begin(), metadata.end());
    const Bytes data = levelBytes(levelDataBytes);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Writes high byte first into bytes that must already exist at offset and offset + 1. Values above
// 65535 lose their upper bits.
inline void putBig16(Bytes& bytes, std::size_t offset, unsigned value)
{
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value);
}

// The encoded and the visible size are separate parameters, so a header can also be made in which
// they do not match.
inline Bytes pkmHeader(unsigned encodedWidth, unsigned encodedHeight, unsigned width, unsigned height)
{
    Bytes header = {'P', 'K', 'M', ' ', '1', '0', 0, 0};
    header.resize(16, 0);
    putBig16(header, 8, encodedWidth);
    putBig16(header, 10, encodedHeight);
    putBig16(header, 12, width);
    putBig16(header, 14, height);
    return header;
}

inline Bytes pkmFile(unsigned width, unsigned height, const Bytes& blocks)
{
    // ETC1 stores whole 4 × 4 blocks, so the encoded size is the visible one rounded up to a
    // multiple of four: 5 gives (5 + 3) / 4 * 4 = 8, and 8 stays 8.
    Bytes file = pkmHeader((width + 3) / 4 * 4, (height + 3) / 4 * 4, width, height);
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

inline Bytes ddsFile(std::uint32_t width, std::uint32_t height, std::uint32_t mipmaps, const char* fourCC,
                     const Bytes& data)
{
    // The 4-byte magic and the 124-byte header make 128 bytes. The size field at offset 4 does not
    // count the magic, hence 124 there.
    Bytes file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    putLittle32(file, 4, 124);
    putLittle32(file, 12, height);
    putLittle32(file, 16, width);
    putLittle32(file, 28, mipmaps);
    // Exactly four characters are copied, without a terminator, so fourCC must have at least four.
    std::memcpy(file.data() + 84, fourCC, 4);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// A KTX file whose levels are each preceded by their 4-byte image size.
inline Bytes ktxFile(std::uint32_t internalFormat, std::uint32_t width, std::uint32_t height,
                     std::uint32_t mipmaps, const Bytes& keyValues, const std::vector<Bytes>& levels)
{
    // These 12 identifier bytes and the thirteen 32-bit fields below make the 64-byte header. The
    // mipmap count is declared apart from the number of levels passed in, so the two can differ.
    Bytes file = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    for (const std::uint32_t field : {0x04030201u, 0u, 1u, 0u, internalFormat, 0x1908u, width, height, 0u, 0u,
                                      1u, mipmaps, static_cast<std::uint32_t>(keyValues.size())})
    {
        appendLittle32(file, field);
    }
    file.insert(file.end(), keyValues.begin(), keyValues.end());
    for (const Bytes& level : levels)
    {
        // No padding is added after a level, so the next size field stays on a four-byte boundary
        // only while level lengths are multiples of four.
        appendLittle32(file, static_cast<std::uint32_t>(level.size()));
        file.insert(file.end(), level.begin(), level.end());
    }
    return file;
}

// A zlib stream (windowBits 15) or a gzip member (windowBits 31) of the bytes.
inline Bytes deflated(const Bytes& plain, int windowBits)
{
    // Zeroed so that zlib finds null allocator pointers and uses its default ones.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is valid only after deflateInit2. Room for the worst case lets the single
    // Z_FINISH call below write the whole stream, with no loop to refill the output.
    Bytes out(deflateBound(&stream, plain.size()) + 32);
    stream.next_in = const_cast<Bytes::value_type*>(plain.data());
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Standard base64 text of the bytes.
inline std::string base64Of(const Bytes& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    size_t i = 0;
    // Written as i + 2 < size and not i < size - 2, which would wrap round for inputs shorter than
    // two bytes.
    for (; i + 2 < bytes.size(); i += 3)
    {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        // Three bytes make 24 bits, read as four 6-bit digits from the top: "Man" is 0x4D616E,
        // digits 19, 22, 5 and 46, text "TWFu".
        for (int shift = 18; shift >= 0; shift -= 6)
            text.push_back(alphabet[(value >> shift) & 63]);
    }
    // One byte left fills two digits, the second padded with zero bits: "M" gives 19 and 16, so
    // "TQ==". Two bytes left fill three digits: "Ma" gives "TWE=".
    if (i + 1 == bytes.size())
    {
        const unsigned value = bytes[i] << 16;
        text += {alphabet[(value >> 18) & 63], alphabet[(value >> 12) & 63], '=', '='};
    }
    else if (i + 2 == bytes.size())
    {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8);
        text += {alphabet[(value >> 18) & 63], alphabet[(value >> 12) & 63], alphabet[(value >> 6) & 63], '='};
    }
    return text;
}

// The file followed by `zeros` zero bytes, which readers of the picture pass over after its end:
// a packed file that unpacks far past what its picture needs.
inline Bytes withZeroTail(Bytes file, std::size_t zeros)
{
    file.resize(file.size() + zeros, 0);
    return file;
}

inline Bytes cczOf(const Bytes& plain)
{
    Bytes ccz = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    // The length of the unpacked bytes, not of the stream. It is stored high byte first and ends
    // the 16-byte header.
    const auto length = static_cast<std::uint32_t>(plain.size());
    ccz.insert(ccz.end(), {std::uint8_t(length >> 24), std::uint8_t(length >> 16), std::uint8_t(length >> 8),
                           std::uint8_t(length)});
    const Bytes stream = deflated(plain, 15);
    ccz.insert(ccz.end(), stream.begin(), stream.end());
    return ccz;
}

} // namespace tesmo::test
