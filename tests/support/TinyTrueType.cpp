/*
 * Builds a small TrueType font in memory from a list of rectangles. tinyTrueType() walks the
 * glyphs once, filling the outline, offset and metrics tables together and noting which letter got
 * which glyph number; the character maps and kerning are then built from that map. Last come the
 * table directory, with a checksum and offset for each table, and the padded tables themselves.
 * The tables depend on each other through glyph order, so glyph numbers, offsets and metrics must
 * be written in the same sequence.
 */
#include "support/TinyTrueType.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <utility>

namespace tesmo::test
{

namespace
{

// Collects a table's bytes with the high byte first, as TrueType files store numbers. Values wider
// than the field lose their upper bits without notice.
class BigEndian
{
public:
    void u8(unsigned value) { bytes += static_cast<char>(value & 0xFF); }
    void u16(unsigned value)
    {
        u8(value >> 8);
        u8(value);
    }
    // Keeps the two's complement pattern: -128 is written as 0xFF80.
    void s16(int value) { u16(static_cast<unsigned>(value) & 0xFFFF); }
    void u32(uint32_t value)
    {
        u16(value >> 16);
        u16(value & 0xFFFF);
    }
    void tag(const char* name) { bytes.append(name, 4); }
    void zeros(size_t count) { bytes.append(count, '\0'); }
    void padTo4()
    {
        while (bytes.size() % 4 != 0)
            u8(0);
    }

    std::string bytes;
};

// The binary-search fields of a table of count entries: the largest power of two at most count,
// and its base-2 logarithm.
struct SearchHeader
{
    unsigned range = 1;
    unsigned selector = 0;
};

// A count of 10 gives range 8 and selector 3. Callers multiply the range by the size of their
// entries, and what is left over becomes the range shift.
SearchHeader searchHeader(unsigned count)
{
    SearchHeader header;
    while (header.range * 2 <= count)
    {
        header.range *= 2;
        ++header.selector;
    }
    return header;
}

// A rectangle with no width or no height counts as empty, and so does one whose edges are swapped.
bool hasOutline(const TinyGlyph& glyph)
{
    return glyph.right > glyph.left && glyph.top > glyph.bottom;
}

// Starts inside out, so that the first glyph added sets all four edges and empty() holds until
// then.
struct Bounds
{
    int left = INT_MAX;
    int bottom = INT_MAX;
    int right = INT_MIN;
    int top = INT_MIN;

    void add(const TinyGlyph& glyph)
    {
        left = std::min(left, glyph.left);
        bottom = std::min(bottom, glyph.bottom);
        right = std::max(right, glyph.right);
        top = std::max(top, glyph.top);
    }
    bool empty() const { return left > right; }
};

// One closed contour of four on-curve points, coordinates as 16-bit deltas.
std::string rectangleGlyph(const TinyGlyph& glyph)
{
    BigEndian out;
    // The number of contours, then the glyph's bounding box, which for a rectangle is the
    // rectangle itself.
    out.s16(1);
    out.s16(glyph.left);
    out.s16(glyph.bottom);
    out.s16(glyph.right);
    out.s16(glyph.top);
    out.u16(3); // the contour's last point
    out.u16(0); // no instructions
    // The flag has the on-curve bit alone; without the short and same-value bits each coordinate
    // takes a full 16-bit delta.
    for (int point = 0; point < 4; ++point)
        out.u8(0x01);
    // Up the left side, across the top and down the right: clockwise, the direction of a filled
    // TrueType contour. With left 32 and right 96 the x deltas are 32, 0, 64, 0.
    const int xs[] = {glyph.left, glyph.left, glyph.right, glyph.right};
    const int ys[] = {glyph.bottom, glyph.top, glyph.top, glyph.bottom};
    int previous = 0;
    for (const int x : xs)
    {
        out.s16(x - previous);
        previous = x;
    }
    previous = 0;
    for (const int y : ys)
    {
        out.s16(y - previous);
        previous = y;
    }
    // The 34 bytes of a glyph become 36, so the next one starts on a multiple of 4.
    out.padTo4();
    return out.bytes;
}

// The map hands out letters in ascending order, which both formats need for their lookups.
std::string cmapTable(const std::map<char32_t, unsigned>& glyphOf)
{
    std::vector<std::pair<char32_t, unsigned>> basicPlane;
    // 0xFFFF is left out because the closing segment of format 4 takes it.
    for (const auto& entry : glyphOf)
        if (entry.first <= 0xFFFE)
            basicPlane.push_back(entry);

    // Format 4: a segment per letter, then the closing 0xFFFF segment.
    const auto segments = static_cast<unsigned>(basicPlane.size() + 1);
    const SearchHeader search = searchHeader(segments);
    BigEndian format4;
    format4.u16(4);
    // 16 fixed bytes, including the padding word between end and start codes, and four 16-bit
    // values per segment: two letters make three segments and 40 bytes.
    format4.u16(16 + 8 * segments);
    format4.u16(0);
    format4.u16(segments * 2);
    format4.u16(search.range * 2);
    format4.u16(search.selector);
    format4.u16(segments * 2 - search.range * 2);
    for (const auto& [letter, glyph] : basicPlane)
        format4.u16(static_cast<unsigned>(letter));
    format4.u16(0xFFFF);
    format4.u16(0);
    // The start codes repeat the end codes, since each segment covers a single letter.
    for (const auto& [letter, glyph] : basicPlane)
        format4.u16(static_cast<unsigned>(letter));
    format4.u16(0xFFFF);
    // The reader adds the delta to the letter modulo 65536: for 'A' (65) as glyph 1 it is 0xFFC0,
    // and 65 + 0xFFC0 wraps to 1.
    for (const auto& [letter, glyph] : basicPlane)
        format4.u16((glyph - static_cast<unsigned>(letter)) & 0xFFFF);
    // In the closing segment 0xFFFF + 1 wraps to 0, the .notdef glyph.
    format4.u16(1);
    // A zero range offset tells the reader to use the delta instead of a glyph array.
    for (unsigned segment = 0; segment < segments; ++segment)
        format4.u16(0);

    // A 16-byte header and one 12-byte group per letter, whose first and last character are the
    // same.
    BigEndian format12;
    format12.u16(12);
    format12.u16(0);
    format12.u32(static_cast<uint32_t>(16 + 12 * glyphOf.size()));
    format12.u32(0);
    format12.u32(static_cast<uint32_t>(glyphOf.size()));
    for (const auto& [letter, glyph] : glyphOf)
    {
        format12.u32(static_cast<uint32_t>(letter));
        format12.u32(static_cast<uint32_t>(letter));
        format12.u32(glyph);
    }

    BigEndian table;
    table.u16(0);
    table.u16(2);
    const uint32_t headerSize = 4 + 2 * 8;
    // The two encoding records are in ascending order: 3/1 points to format 4, which follows the
    // header at byte 20, and 3/10 to format 12 right behind it.
    table.u16(3);
    table.u16(1);
    table.u32(headerSize);
    table.u16(3);
    table.u16(10);
    table.u32(headerSize + static_cast<uint32_t>(format4.bytes.size()));
    return table.bytes + format4.bytes + format12.bytes;
}

// Each byte of a name becomes one 16-bit character, so the family name has to be plain ASCII to
// read back the same.
std::string nameTable(const std::string& family)
{
    const std::pair<unsigned, std::string> names[] = {{1, family}, {2, "Regular"}, {4, family}};
    BigEndian strings;
    BigEndian records;
    for (const auto& [id, text] : names)
    {
        records.u16(3);
        records.u16(1);
        records.u16(0x0409);
        records.u16(id);
        records.u16(static_cast<unsigned>(text.size() * 2));
        // The offset is taken before the text is added and counts from the start of the strings:
        // for a family of 10 letters the three names begin at 0, 20 and 34.
        records.u16(static_cast<unsigned>(strings.bytes.size()));
        for (const char c : text)
            strings.u16(static_cast<unsigned char>(c));
    }
    BigEndian table;
    table.u16(0);
    table.u16(static_cast<unsigned>(std::size(names)));
    table.u16(static_cast<unsigned>(6 + records.bytes.size()));
    return table.bytes + records.bytes + strings.bytes;
}

// Version 0 with one horizontal subtable of format 0: pairs of glyphs, sorted.
std::string kernTable(const std::vector<TinyKerning>& kernings, const std::map<char32_t, unsigned>& glyphOf)
{
    // The key holds the first glyph in its upper 16 bits, so the map's order is the sorted order
    // the table needs. A pair given twice keeps its last amount.
    std::map<uint32_t, int> pairs;
    for (const TinyKerning& kerning : kernings)
    {
        const auto first = glyphOf.find(kerning.first);
        const auto second = glyphOf.find(kerning.second);
        if (first != glyphOf.end() && second != glyphOf.end())
            pairs[(first->second << 16) | second->second] = kerning.amount;
    }
    const auto count = static_cast<unsigned>(pairs.size());
    const SearchHeader search = searchHeader(count);
    BigEndian table;
    table.u16(0);
    table.u16(1);
    table.u16(0);
    // The subtable's own length: 14 bytes of header and 6 for each pair.
    table.u16(14 + 6 * count);
    table.u16(0x0001);
    table.u16(count);
    table.u16(search.range * 6);
    table.u16(search.selector);
    table.u16(count * 6 - search.range * 6);
    for (const auto& [glyphs, amount] : pairs)
    {
        table.u16(glyphs >> 16);
        table.u16(glyphs & 0xFFFF);
        table.s16(amount);
    }
    return table.bytes;
}

} // namespace

std::string tinyTrueType(const TinyFontRequest& request)
{
    // Glyph 0 is the empty .notdef; the request's glyphs follow in order.
    std::map<char32_t, unsigned> glyphOf;
    BigEndian glyf;
    BigEndian loca;
    BigEndian hmtx;
    Bounds bounds;
    int widest = 0;
    // Each glyph's start, then the end of the last: the empty .notdef starts and ends at 0.
    loca.u32(0);
    loca.u32(0);
    hmtx.u16(0);
    hmtx.s16(0);
    for (size_t index = 0; index < request.glyphs.size(); ++index)
    {
        const TinyGlyph& glyph = request.glyphs[index];
        // When a letter is given twice, the maps point to the later glyph; the earlier one still
        // keeps its number and its outline.
        glyphOf[glyph.letter] = static_cast<unsigned>(index + 1);
        if (hasOutline(glyph))
        {
            glyf.bytes += rectangleGlyph(glyph);
            bounds.add(glyph);
        }
        // A glyph without an outline repeats the previous offset, and a length of zero is how loca
        // marks it as blank.
        loca.u32(static_cast<uint32_t>(glyf.bytes.size()));
        hmtx.u16(static_cast<unsigned>(glyph.advance));
        hmtx.s16(hasOutline(glyph) ? glyph.left : 0);
        widest = std::max(widest, glyph.advance);
    }
    // With no outline at all the inverted limits would otherwise end up in head and hhea.
    if (bounds.empty())
        bounds = Bounds{0, 0, 0, 0};
    const auto glyphCount = static_cast<unsigned>(request.glyphs.size() + 1);

    BigEndian head;
    head.u32(0x00010000);
    head.u32(0x00010000);
    head.u32(0);
    head.u32(0x5F0F3CF5);
    head.u16(0x000B);
    head.u16(static_cast<unsigned>(request.unitsPerEm));
    head.zeros(16);
    head.s16(bounds.left);
    head.s16(bounds.bottom);
    head.s16(bounds.right);
    head.s16(bounds.top);
    head.u16(0);
    head.u16(8);
    head.s16(2);
    head.s16(1); // long offsets in loca
    head.s16(0);

    BigEndian hhea;
    hhea.u32(0x00010000);
    hhea.s16(request.ascender);
    hhea.s16(request.descender);
    hhea.s16(0);
    hhea.u16(static_cast<unsigned>(widest));
    hhea.s16(bounds.left);
    hhea.s16(0);
    hhea.s16(bounds.right);
    hhea.s16(1);
    hhea.s16(0);
    hhea.s16(0);
    hhea.zeros(8);
    hhea.s16(0);
    // The number of advance and bearing pairs in hmtx, one for each glyph including .notdef.
    hhea.u16(glyphCount);

    BigEndian maxp;
    maxp.u32(0x00010000);
    maxp.u16(glyphCount);
    // The largest point and contour counts of a glyph, matching what rectangleGlyph() writes.
    maxp.u16(4);
    maxp.u16(1);
    maxp.u16(0);
    maxp.u16(0);
    maxp.u16(2);
    maxp.zeros(10);
    // Not 0: a font that says it has no instructions at all is auto-hinted, which may move the
    // rectangles' edges off the pixels the tests expect.
    maxp.u16(1);
    maxp.u16(0);
    maxp.u16(0);

    BigEndian post;
    post.u32(0x00030000);
    post.zeros(28);

    // Tags in ASCII order, as the table directory lists them.
    std::vector<std::pair<const char*, std::string>> tables = {
        {"cmap", cmapTable(glyphOf)}, {"glyf", glyf.bytes}, {"head", head.bytes},
        {"hhea", hhea.bytes},         {"hmtx", hmtx.bytes},
    };
    if (!request.kernings.empty())
        tables.emplace_back("kern", kernTable(request.kernings, glyphOf));
    tables.insert(tables.end(), {{"loca", loca.bytes},
                                 {"maxp", maxp.bytes},
                                 {"name", nameTable(request.familyName)},
                                 {"post", post.bytes}});
    const auto tableCount = static_cast<unsigned>(tables.size());
    const SearchHeader search = searchHeader(tableCount);
    BigEndian file;
    file.u32(0x00010000);
    file.u16(tableCount);
    file.u16(search.range * 16);
    file.u16(search.selector);
    file.u16(tableCount * 16 - search.range * 16);
    // Tables start behind the 12-byte file header and the 16-byte directory entries: at byte 156
    // with nine tables.
    auto offset = static_cast<uint32_t>(12 + 16 * tableCount);
    std::string body;
    for (const auto& [tag, bytes] : tables)
    {
        // The checksum adds up the table's big-endian 32-bit words and wraps on overflow, so the
        // table is padded first to make the last word whole.
        uint32_t sum = 0;
        std::string padded = bytes;
        // The outer remainder adds nothing to a table whose size is already a multiple of 4.
        padded.append((4 - padded.size() % 4) % 4, '\0');
        for (size_t at = 0; at < padded.size(); at += 4)
            sum += (static_cast<uint32_t>(static_cast<unsigned char>(padded[at])) << 24) |
                   (static_cast<uint32_t>(static_cast<unsigned char>(padded[at + 1])) << 16) |
                   (static_cast<uint32_t>(static_cast<unsigned char>(padded[at + 2])) << 8) |
                   static_cast<uint32_t>(static_cast<unsigned char>(padded[at + 3]));
        file.tag(tag);
        file.u32(sum);
        file.u32(offset);
        // The directory gives the length without padding, while the offsets advance by the padded
        // size.
        file.u32(static_cast<uint32_t>(bytes.size()));
        body += padded;
        offset += static_cast<uint32_t>(padded.size());
    }
    return file.bytes + body;
}

} // namespace tesmo::test
