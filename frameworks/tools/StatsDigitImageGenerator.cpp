// Draws the statistics overlay's digit image and writes it as a PNG file and as a
// C++ source that embeds that file in the engine.
//
//   StatsDigitImageGenerator <out.png> <out.cpp>
//
// The image is a character atlas of 12 x 32 pixel cells, 83 to a row, whose first
// cell holds "." and each following cell the next character code. Only the first
// row carries glyphs; the rows below stay transparent, so characters that wrap
// around below "." (a space among them) draw as nothing. Glyphs come from the
// 5 x 7 bitmap font below, drawn white on transparent.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{

constexpr int kImageWidth = 999;
constexpr int kImageHeight = 128;
constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
constexpr int kFirstCharacter = '.';
// Whole cells only: 999 / 12 gives 83, which leaves the last 3 pixel columns unused.
constexpr int kCellsPerRow = kImageWidth / kCellWidth;

constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;
// Each font dot becomes a block 2 pixels wide and 3 high, so a glyph covers 10 x 21 pixels of its
// cell.
constexpr int kScaleX = 2;
constexpr int kScaleY = 3;
// Centres the glyph: (12 - 10) / 2 leaves 1 pixel on either side.
constexpr int kGlyphLeft = (kCellWidth - kGlyphColumns * kScaleX) / 2;
// (32 - 21) / 2 rounds down to 5, so there are 5 empty pixel rows above the glyph and 6 below.
constexpr int kGlyphTop = (kCellHeight - kGlyphRows * kScaleY) / 2;

// One character's bitmap, top row first. Each row string needs kGlyphColumns characters, where "#"
// is a lit dot and anything else stays transparent.
struct Glyph
{
    char character;
    std::array<const char*, kGlyphRows> rows;
};

// Every character the overlay's texts use: "GL calls:", "GL verts:", digits, "." and "/".
constexpr Glyph kFont[] = {
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'/', {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

using Pixels = std::vector<std::uint8_t>;

// Sets only the lit dots and clears nothing, so the buffer must arrive zeroed and at full image
// size. The character must not come before ".", or its cell index would be negative.
void drawGlyph(Pixels& pixels, const Glyph& glyph)
{
    // "G" is code 71 and "." is 46, so it lands in cell 25, at left 300 and top 0. The font's
    // highest character, "v", gets cell 72, still within the first row of 83.
    const int cell = glyph.character - kFirstCharacter;
    const int cellLeft = (cell % kCellsPerRow) * kCellWidth;
    const int cellTop = (cell / kCellsPerRow) * kCellHeight;
    for (int row = 0; row < kGlyphRows; ++row)
    {
        for (int column = 0; column < kGlyphColumns; ++column)
        {
            if (glyph.rows[row][column] != '#')
                continue;
            // Fills the block for one dot; blocks of neighbouring dots touch, so strokes come out
            // without gaps.
            for (int dy = 0; dy < kScaleY; ++dy)
            {
                for (int dx = 0; dx < kScaleX; ++dx)
                {
                    const int x = cellLeft + kGlyphLeft + column * kScaleX + dx;
                    const int y = cellTop + kGlyphTop + row * kScaleY + dy;
                    // Pixels run row by row, 4 bytes each. The upper left dot of "." (row 5,
                    // column 1) starts at x 3, y 20, which gives (20 * 999 + 3) * 4 = 79932.
                    const size_t offset = (static_cast<size_t>(y) * kImageWidth + static_cast<size_t>(x)) * 4;
                    // White with full alpha, in all four channels at once.
                    pixels[offset] = pixels[offset + 1] = pixels[offset + 2] = pixels[offset + 3] = 0xFF;
                }
            }
        }
    }
}

// PNG integers put the most significant byte first: the height 128 appends 00 00 00 80.
void appendBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Writes length, type, data and CRC in that order. The length leaves out the type, but the CRC
// includes it, which is why the two are joined before the checksum is taken.
void appendChunk(std::string& png, const char type[4], const std::string& data)
{
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    appendBigEndian(png, static_cast<std::uint32_t>(crc));
}

// 8-bit RGBA, no interlace, every scanline with filter 0.
bool encodePng(const Pixels& pixels, std::string& png)
{
    const size_t rowBytes = static_cast<size_t>(kImageWidth) * 4;
    std::string scanlines;
    // Each row is 3996 pixel bytes plus its filter byte, so 128 rows reserve 511616 bytes.
    scanlines.reserve((rowBytes + 1) * kImageHeight);
    for (int y = 0; y < kImageHeight; ++y)
    {
        scanlines.push_back('\0');
        scanlines.append(reinterpret_cast<const char*>(pixels.data()) + y * rowBytes, rowBytes);
    }
    // Starts as the worst-case capacity and comes back from compress2 as the actual length;
    // without the resize below, IDAT would carry trailing zeros.
    uLongf compressedSize = compressBound(static_cast<uLong>(scanlines.size()));
    std::string compressed(compressedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
                  reinterpret_cast<const Bytef*>(scanlines.data()), static_cast<uLong>(scanlines.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return false;
    compressed.resize(compressedSize);

    std::string header;
    appendBigEndian(header, kImageWidth);
    appendBigEndian(header, kImageHeight);
    // Built with a length because the bytes include zeros that would otherwise end the string
    // early.
    header += std::string("\x08\x06\x00\x00\x00", 5);

    png = "\x89PNG\r\n\x1a\n";
    // PNG requires IHDR first and IEND last, with the image data between them.
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", std::string());
    return true;
}

// The array's name and the length function's name are fixed here and have to match the
// declarations in the included header, which also gives the const array external linkage.
std::string embeddingSource(const std::string& png)
{
    std::string source = "// Generated by StatsDigitImageGenerator: the statistics overlay's digit image.\n"
                         "#include \"core/StatsDigitImage.h\"\n\n"
                         "namespace tesmo\n{\n\n"
                         "const unsigned char cc_fps_images_png[] = {";
    for (size_t i = 0; i < png.size(); ++i)
    {
        // The longest piece, a line break, four spaces, three digits and a comma, takes 9
        // characters plus the terminator. The cast to uint8_t makes byte 0x89 print as 137 rather
        // than as a negative char widened to a huge unsigned number.
        char byte[16];
        std::snprintf(byte, sizeof(byte), "%s%u,", i % 16 == 0 ? "\n    " : " ",
                      static_cast<unsigned int>(static_cast<std::uint8_t>(png[i])));
        source += byte;
    }
    source += "\n};\n\n"
              "unsigned int cc_fps_images_len()\n{\n    return sizeof(cc_fps_images_png);\n}\n\n"
              "} // namespace tesmo\n";
    return source;
}

bool writeFile(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Closed before the test so that errors from the final flush count too; a failed open is
    // reported by the same check.
    out.close();
    if (!out)
    {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

// Exits with 2 for a wrong argument count, 1 when compressing or writing fails and 0 once both
// files are written.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " <out.png> <out.cpp>\n";
        return 2;
    }
    // Zero in all four channels is the transparent background that drawGlyph relies on.
    Pixels pixels(static_cast<size_t>(kImageWidth) * kImageHeight * 4, 0);
    for (const Glyph& glyph : kFont)
        drawGlyph(pixels, glyph);

    std::string png;
    if (!encodePng(pixels, png))
    {
        std::cerr << "cannot compress the image\n";
        return 1;
    }
    // Both outputs come from the same encoded bytes, so the embedded array equals the PNG file. A
    // failed first write skips the second; a failed second write leaves the PNG in place.
    if (!writeFile(argv[1], png) || !writeFile(argv[2], embeddingSource(png)))
        return 1;
    return 0;
}
