// What the build-time image generators share: an 8-bit RGBA PNG encoder, file writing and the
// C++ source that embeds a PNG in the engine.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace pngencoding
{

using Pixels = std::vector<std::uint8_t>;

// Most significant byte first, the order PNG uses for its integers: 640 (0x280) appends 00 00 02
// 80.
inline void appendBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers type and data, hence the joined string.
// Exactly four characters of type are read, with no terminator needed. An empty chunk still takes
// 12 bytes: length, type and CRC.
inline void appendChunk(std::string& png, const char type[4], const std::string& data)
{
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    appendBigEndian(png, static_cast<std::uint32_t>(crc));
}

// 8-bit RGBA, no interlace, every scanline with filter 0.
inline bool encodePng(const Pixels& pixels, int width, int height, std::string& png)
{
    // The pixels must hold width * height * 4 bytes, top row first and without padding between
    // rows.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::string scanlines;
    scanlines.reserve((rowBytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
    {
        // The filter byte goes in front of each row, so a row 2 pixels wide takes 9 bytes.
        scanlines.push_back('\0');
        scanlines.append(reinterpret_cast<const char*>(pixels.data()) + static_cast<size_t>(y) * rowBytes, rowBytes);
    }
    // compressBound gives the worst case, so the buffer cannot be too small; compress2 then
    // overwrites compressedSize with the length really used, to which the string is cut.
    uLongf compressedSize = compressBound(static_cast<uLong>(scanlines.size()));
    std::string compressed(compressedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
                  reinterpret_cast<const Bytef*>(scanlines.data()), static_cast<uLong>(scanlines.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return false;
    compressed.resize(compressedSize);

    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end. With the two
    // sizes before them they make up the 13 bytes of an IHDR.
    header += std::string("\x08\x06\x00\x00\x00", 5);

    // The output is replaced only from here on, so a failed compression leaves the caller's string
    // as it was.
    png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", std::string());
    return true;
}

// A source defining `const unsigned char <arrayName>[]` and `unsigned int <lengthName>()` in
// namespace tesmo, after including the header that declares them.
inline std::string embeddingSource(const std::string& png, const std::string& comment, const std::string& header,
                                   const std::string& arrayName, const std::string& lengthName)
{
    // The include has to precede the array: a const at namespace scope has internal linkage unless
    // an earlier declaration makes it extern. The comment text must stay on one line.
    std::string source = "// " + comment + "\n#include \"" + header + "\"\n\nnamespace tesmo\n{\n\nconst unsigned char " +
                         arrayName + "[] = {";
    for (size_t i = 0; i < png.size(); ++i)
    {
        char byte[16];
        std::snprintf(byte, sizeof(byte), "%s%u,", i % 16 == 0 ? "\n    " : " ",
                      static_cast<unsigned int>(static_cast<std::uint8_t>(png[i])));
        source += byte;
    }
    source += "\n};\n\nunsigned int " + lengthName + "()\n{\n    return sizeof(" + arrayName +
              ");\n}\n\n} // namespace tesmo\n";
    return source;
}

inline bool writeFile(const std::string& path, const std::string& contents)
{
    // Binary mode keeps newline bytes inside the PNG from being translated on platforms that do
    // so.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Closing flushes the buffer, so the check after it also catches late write errors, as well as
    // a failed open.
    out.close();
    if (!out)
    {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace pngencoding
