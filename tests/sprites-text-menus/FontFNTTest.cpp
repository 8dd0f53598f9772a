/*
 * Checks how bitmap fonts are parsed from their text and binary forms and then turned into fonts
 * and atlases. One small table of glyphs and kerning pairs is written out by textForm or
 * binaryForm, saved in a test folder, parsed, and compared with the same table again. Other tests
 * bend a single line, block or number and assert what remains. BMFontConfiguration::create reads
 * the file at each call, while FNTConfigLoadFile keeps a configuration by file name until
 * FontFNT::purgeCachedData, so changed bytes are seen only after a purge.
 */
#include "core/Director.h"
#include "sprites-text-menus/BMFontConfiguration.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontFNT.h"
#include "support/FontTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Rows are written as bare brace lists, so the order of the fields must not change. The ints are
// wider than the 16-bit fields of the binary form, which lets a test write numbers that do not
// fit.
struct CharRow
{
    uint32_t id;
    int x, y, width, height, xOffset, yOffset, xAdvance;
};

struct KerningRow
{
    uint32_t first;
    uint32_t second;
    int amount;
};

// One font, written in every form the tests read.
const std::vector<CharRow> kChars = {
    {65, 0, 0, 10, 12, 1, 2, 11}, {86, 12, 0, 9, 12, 0, -2, 10}, {32, 24, 0, 0, 0, 0, 0, 5}, {103, 2, 14, 8, 14, -1, 4, 9}};
// A before V and V before A have different amounts, -2 and -1, so a reader that swapped the two
// letters would be caught.
const std::vector<KerningRow> kKernings = {{65, 86, -2}, {86, 65, -1}};
constexpr int kLineHeight = 16;

// Writes the table as lines of key=value fields. The counts come from the vectors, so an empty one
// still gives a "count=0" line. page goes between quotes unescaped and must hold no quote itself.
std::string textForm(const std::vector<CharRow>& chars, const std::vector<KerningRow>& kernings,
                     const std::string& lineEnd = "\n", const std::string& page = "page.png")
{
    // Padding runs top, right, bottom, left; four different numbers show a mix-up of sides that
    // equal ones would hide.
    std::string text = "info face=\"Test\" size=16 bold=0 unicode=1 padding=1,2,3,4 spacing=1,1" + lineEnd;
    text += "common lineHeight=" + std::to_string(kLineHeight) + " base=13 scaleW=64 scaleH=64 pages=1" + lineEnd;
    text += "page id=0 file=\"" + page + "\"" + lineEnd;
    text += "chars count=" + std::to_string(chars.size()) + lineEnd;
    for (const CharRow& c : chars)
        text += "char id=" + std::to_string(c.id) + "   x=" + std::to_string(c.x) + " y=" + std::to_string(c.y) +
                " width=" + std::to_string(c.width) + " height=" + std::to_string(c.height) +
                " xoffset=" + std::to_string(c.xOffset) + " yoffset=" + std::to_string(c.yOffset) +
                " xadvance=" + std::to_string(c.xAdvance) + " page=0 chnl=15" + lineEnd;
    text += "kernings count=" + std::to_string(kernings.size()) + lineEnd;
    for (const KerningRow& k : kernings)
        text += "kerning first=" + std::to_string(k.first) + " second=" + std::to_string(k.second) +
                " amount=" + std::to_string(k.amount) + lineEnd;
    return text;
}

// Collects the bytes of a binary font: a four-byte header, then blocks of a type byte, a 32-bit
// size and the data, with numbers written low byte first. bytes is open to callers, who clear it
// to build bare records without the header.
class BinaryWriter
{
public:
    BinaryWriter() { bytes = std::string("BMF\3", 4); }

    void u8(unsigned value) { bytes += static_cast<char>(value & 0xFF); }
    // Keeps the low 16 bits. A negative offset arrives as a wrapped unsigned and comes out in
    // two's complement: -2 is 0xFFFFFFFE here and is written as FE FF.
    void u16(unsigned value)
    {
        u8(value);
        u8(value >> 8);
    }
    void u32(uint32_t value)
    {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    void block(unsigned type, const std::string& data) { block(type, data, static_cast<uint32_t>(data.size())); }
    // claimedSize is not compared with data, so a test can write a block that promises more bytes
    // than it has.
    void block(unsigned type, const std::string& data, uint32_t claimedSize)
    {
        u8(type);
        u32(claimedSize);
        bytes += data;
    }

    std::string bytes;
};

// Zeros but for the padding at bytes 7 to 10, written as far as size allows: 20 bytes take all
// four sides, while 10 bytes end after byte 9 and hold just 1, 2 and 3.
std::string infoBlock(size_t size)
{
    std::string info(size, '\0');
    const char padding[] = {1, 2, 3, 4};
    for (size_t i = 0; i < 4 && 7 + i < size; ++i)
        info[7 + i] = padding[i];
    return info;
}

// Packs each glyph into 20 bytes: 4 for the id, 14 for seven 16-bit numbers and one each for page
// and channel. The four rows of kChars make 80 bytes.
std::string charRecords(const std::vector<CharRow>& chars)
{
    BinaryWriter records;
    // A writer starts out with the file header, which must not stand in front of records that go
    // inside a block.
    records.bytes.clear();
    for (const CharRow& c : chars)
    {
        records.u32(c.id);
        records.u16(static_cast<unsigned>(c.x));
        records.u16(static_cast<unsigned>(c.y));
        records.u16(static_cast<unsigned>(c.width));
        records.u16(static_cast<unsigned>(c.height));
        records.u16(static_cast<unsigned>(c.xOffset));
        records.u16(static_cast<unsigned>(c.yOffset));
        records.u16(static_cast<unsigned>(c.xAdvance));
        records.u8(0);
        records.u8(15);
    }
    return records.bytes;
}

std::string kerningRecords(const std::vector<KerningRow>& kernings)
{
    BinaryWriter records;
    records.bytes.clear();
    for (const KerningRow& k : kernings)
    {
        records.u32(k.first);
        records.u32(k.second);
        records.u16(static_cast<unsigned>(k.amount));
    }
    return records.bytes;
}

// The default page name is built with length 9 to take in the zero byte that ends its 8 letters; a
// plain literal passed instead converts without it. The writer itself is returned, so that a
// caller can append blocks behind the finished ones.
BinaryWriter binaryForm(const std::vector<CharRow>& chars, const std::vector<KerningRow>& kernings,
                        const std::string& pageBlock = std::string("page.png", 9))
{
    BinaryWriter writer;
    writer.block(1, infoBlock(20));
    std::string common(15, '\0');
    common[0] = static_cast<char>(kLineHeight);
    writer.block(2, common);
    writer.block(3, pageBlock);
    writer.block(4, charRecords(chars));
    writer.block(5, kerningRecords(kernings));
    return writer;
}

class FontFNTTest : public FontTestFolder
{
protected:
    void SetUp() override
    {
        FontTestFolder::SetUp();
        writePng("page.png", 64, 64);
    }

    // Configurations are kept until purged, and would otherwise answer for a file of the same name
    // in a later test.
    void TearDown() override
    {
        FontFNT::purgeCachedData();
        FontTestFolder::TearDown();
    }

    // Goes round the cache of FNTConfigLoadFile: bytes written under a name already used are
    // parsed afresh, which the loops below rely on.
    BMFontConfiguration* parse(const std::string& name, const std::string& bytes)
    {
        writeFile(name, bytes);
        return BMFontConfiguration::create(name);
    }

    // What making a font of the bytes logs; it makes none.
    std::string refusalOf(const std::string& name, const std::string& bytes)
    {
        // Written before the capture starts, so that the returned text holds just what
        // FontFNT::create prints.
        writeFile(name, bytes);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(FontFNT::create(name), nullptr);
        return ::testing::internal::GetCapturedStdout();
    }
};

// An ASSERT in here leaves this function alone, so the calling test carries on after a failure.
// The counts are checked along with the lookups, since looking up the known ids would not notice
// an extra glyph or pair.
void expectDefinesTheTable(const BMFontConfiguration& configuration)
{
    ASSERT_EQ(configuration.getFontDefinitions().size(), kChars.size());
    for (const CharRow& c : kChars)
    {
        const _BMFontDef* definition = configuration.findFontDefinition(c.id);
        ASSERT_NE(definition, nullptr) << c.id;
        EXPECT_EQ(definition->rect.origin.x, c.x);
        EXPECT_EQ(definition->rect.origin.y, c.y);
        EXPECT_EQ(definition->rect.size.width, c.width);
        EXPECT_EQ(definition->rect.size.height, c.height);
        EXPECT_EQ(definition->xOffset, c.xOffset);
        EXPECT_EQ(definition->yOffset, c.yOffset);
        EXPECT_EQ(definition->xAdvance, c.xAdvance);
    }
    EXPECT_EQ(configuration.getCharacterSet().size(), kChars.size());
    EXPECT_EQ(configuration.getCommonHeight(), kLineHeight);
    EXPECT_EQ(configuration.getPadding().top, 1);
    EXPECT_EQ(configuration.getPadding().right, 2);
    EXPECT_EQ(configuration.getPadding().bottom, 3);
    EXPECT_EQ(configuration.getPadding().left, 4);
    // Both pairs of the 20-byte kerning block; 65, 86 has the key 65 * 65536 + 86.
    ASSERT_EQ(configuration.getKerningDictionary().size(), 2u);
    // The literal fixes the key's layout, first letter in the upper 16 bits, without help from
    // kerningKey; the next lookup ties kerningKey to it, with 86 * 65536 + 65 = 5636161.
    EXPECT_EQ(configuration.getKerningDictionary().at(4259926), -2);
    EXPECT_EQ(configuration.getKerningDictionary().at(BMFontConfiguration::kerningKey(86, 65)), -1);
}

TEST_F(FontFNTTest, TextWithLineFeedsOrCarriageReturnsAndBinaryDefineTheSame)
{
    const struct
    {
        const char* name;
        std::string bytes;
    } forms[] = {{"lf.fnt", textForm(kChars, kKernings)},
                 {"crlf.fnt", textForm(kChars, kKernings, "\r\n")},
                 {"binary.fnt", binaryForm(kChars, kKernings).bytes}};
    for (const auto& form : forms)
    {
        SCOPED_TRACE(form.name);
        BMFontConfiguration* configuration = parse(form.name, form.bytes);
        ASSERT_NE(configuration, nullptr);
        expectDefinesTheTable(*configuration);
        EXPECT_EQ(configuration->getAtlasName(), (folder / "page.png").string());
    }
}

TEST_F(FontFNTTest, ABlockClaimingMoreThanRemainsEndsTheFile)
{
    BinaryWriter writer = binaryForm(kChars, kKernings);
    // A single 20-byte glyph record that claims 40 bytes. Id 120 must stay undefined although its
    // record is whole, and the five blocks before it must still count.
    writer.block(4, charRecords({{120, 0, 0, 4, 4, 0, 0, 4}}), 40);
    BMFontConfiguration* configuration = parse("cut.fnt", writer.bytes);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->findFontDefinition(120), nullptr);
    expectDefinesTheTable(*configuration);

    BinaryWriter huge = binaryForm(kChars, {});
    // Ten bytes that claim 4,294,967,295. Adding that size to a position in 32-bit arithmetic
    // wraps round, and a bounds check made that way would let the block through.
    huge.block(5, kerningRecords({{1, 2, 3}}), 0xFFFFFFFFu);
    configuration = parse("huge.fnt", huge.bytes);
    ASSERT_NE(configuration, nullptr);
    EXPECT_TRUE(configuration->getKerningDictionary().empty());
}

TEST_F(FontFNTTest, AFileIsParsedOnceUntilTheCacheIsPurged)
{
    writeFile("once.fnt", textForm(kChars, kKernings));
    BMFontConfiguration* first = FNTConfigLoadFile("once.fnt");
    ASSERT_NE(first, nullptr);
    // The new contents have one glyph instead of four, so the number of definitions tells which
    // contents were parsed.
    writeFile("once.fnt", textForm({kChars[0]}, {}));
    EXPECT_EQ(FNTConfigLoadFile("once.fnt"), first);
    EXPECT_EQ(first->getFontDefinitions().size(), kChars.size());
    FontFNT::purgeCachedData();
    EXPECT_EQ(FNTConfigLoadFile("once.fnt")->getFontDefinitions().size(), 1u);
}

TEST_F(FontFNTTest, TheImageOffsetMovesEveryGlyphInPoints)
{
    writeFile("offset.fnt", textForm(kChars, kKernings));
    // At scale 2 the offset of (2, 4) pixels becomes (1, 2) points, and the glyph at x = 12 starts
    // at U = 6. The line height and xAdvance are not halved: they are expected as the file gives
    // them.
    director->setContentScaleFactor(2.0f);
    FontFNT* plain = FontFNT::create("offset.fnt");
    FontFNT* moved = FontFNT::create("offset.fnt", Vec2(2, 4));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(moved, nullptr);
    FontAtlas* plainAtlas = plain->createFontAtlas();
    FontAtlas* movedAtlas = moved->createFontAtlas();
    ASSERT_NE(plainAtlas, nullptr);
    ASSERT_NE(movedAtlas, nullptr);
    EXPECT_EQ(plainAtlas->getCommonLineHeight(), kLineHeight);
    for (const CharRow& c : kChars)
    {
        FontLetterDefinition before;
        FontLetterDefinition after;
        ASSERT_TRUE(plainAtlas->getLetterDefinitionForChar(static_cast<char16_t>(c.id), before));
        ASSERT_TRUE(movedAtlas->getLetterDefinitionForChar(static_cast<char16_t>(c.id), after));
        EXPECT_FLOAT_EQ(before.U, c.x / 2.0f);
        EXPECT_FLOAT_EQ(before.width, c.width / 2.0f);
        EXPECT_FLOAT_EQ(after.U - before.U, 1.0f);
        EXPECT_FLOAT_EQ(after.V - before.V, 2.0f);
        EXPECT_EQ(after.xAdvance, c.xAdvance);
        EXPECT_TRUE(after.validDefinition);
    }
    plainAtlas->release();
    movedAtlas->release();
}

// A pair's amount comes with its second letter, before which the layout moves the pen.
TEST_F(FontFNTTest, KerningOfAPairIsGivenAtItsSecondLetter)
{
    writeFile("kern.fnt", textForm(kChars, kKernings));
    FontFNT* font = FontFNT::create("kern.fnt");
    ASSERT_NE(font, nullptr);
    int count = 0;
    // Entry i holds the amount for letters i - 1 and i: A then V gives -2 at 1, V then A gives -1
    // at 2, and entry 0 has no letter before it.
    const auto kerning = font->getHorizontalKerningForTextUTF16(u"AVA", count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(kerning[0], 0);
    EXPECT_EQ(kerning[1], -2);
    EXPECT_EQ(kerning[2], -1);
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
}

TEST_F(FontFNTTest, FilesWithoutCharactersOrPageMakeNoFont)
{
    writeFile("no-chars.fnt", textForm({}, kKernings));
    EXPECT_EQ(FontFNT::create("no-chars.fnt"), nullptr);
    EXPECT_EQ(FontFNT::create("missing.fnt"), nullptr);
    writeFile("empty.fnt", "");
    EXPECT_EQ(FontFNT::create("empty.fnt"), nullptr);

    writeFile("no-page.fnt", textForm(kChars, kKernings, "\n", "absent.png"));
    EXPECT_EQ(FontFNT::create("no-page.fnt"), nullptr);
    // The configuration still loads, as parsing does not need the image; it is the absent page
    // that stops the font.
    EXPECT_NE(FNTConfigLoadFile("no-page.fnt"), nullptr);
}

// Cut to 16 bits, 0x10041 would be 65 and 0x10056 would be 86. The wide glyph would then take the
// place of A and move its x from 0 to 40, and both pairs would pass for 65, 86. Instead the glyph
// and the pairs are dropped.
TEST_F(FontFNTTest, IdsBeyondUtf16CodeUnitsDefineNothing)
{
    const std::vector<CharRow> chars = {kChars[0], {0x10041, 40, 40, 3, 3, 0, 0, 3}};
    const std::vector<KerningRow> kernings = {{0x10041, 86, -7}, {65, 0x10056, -9}};
    for (const std::string& bytes : {textForm(chars, kernings), binaryForm(chars, kernings).bytes})
    {
        BMFontConfiguration* configuration = parse("wide.fnt", bytes);
        ASSERT_NE(configuration, nullptr);
        EXPECT_EQ(configuration->getFontDefinitions().size(), 1u);
        EXPECT_EQ(configuration->findFontDefinition(65)->rect.origin.x, 0);
        EXPECT_TRUE(configuration->getKerningDictionary().empty());
    }
}

TEST_F(FontFNTTest, MalformedFieldsAreReadAsFarAsTheyFit)
{
    // A first id of 32,768 or more still makes its key in unsigned arithmetic.
    BMFontConfiguration* configuration = parse("high.fnt", textForm(kChars, {{40000, 65, 3}}));
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->getKerningDictionary().at((40000u << 16) | 65u), 3);

    // Numbers too large for their field leave it 0.
    configuration = parse("big.fnt", textForm({{66, 0, 1, 2, 3, 70000, -40000, 32767}}, {}));
    ASSERT_NE(configuration, nullptr);
    const _BMFontDef* b = configuration->findFontDefinition(66);
    ASSERT_NE(b, nullptr);
    // 70000 and -40000 lie outside the signed 16-bit range of -32768 to 32767; the advance of
    // 32767 is its upper end and is kept.
    EXPECT_EQ(b->xOffset, 0);
    EXPECT_EQ(b->yOffset, 0);
    EXPECT_EQ(b->xAdvance, 32767);

    // An info block too short for the padding sets none.
    BinaryWriter shortInfo;
    // Ten bytes hold three of the four paddings, 1, 2 and 3. None of them is taken, so top is 0
    // and not 1.
    shortInfo.block(1, infoBlock(10));
    shortInfo.block(4, charRecords(kChars));
    configuration = parse("short-info.fnt", shortInfo.bytes);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->getPadding().left, 0);
    EXPECT_EQ(configuration->getPadding().top, 0);

    // A page name without its zero byte ends with its block.
    configuration = parse("unended.fnt", binaryForm(kChars, kKernings, "page.png").bytes);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->getAtlasName(), (folder / "page.png").string());

    // A page line without its closing quote names no page.
    std::string text = textForm(kChars, kKernings);
    text.replace(text.find("page.png\""), 9, "page.png");
    configuration = parse("unquoted.fnt", text);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->getAtlasName(), "");
}

// The fonts lie in fonts/, so "../page.png" climbs to the resource folder itself and is allowed,
// while "../../outside.png" climbs out of it. What counts is where the path ends:
// "sub/../../page.png" also lands on page.png. A refused page leaves the atlas name empty, but the
// configuration is still made.
TEST_F(FontFNTTest, PageNamesStayInsideTheResourceFolders)
{
    writePng("fonts/inside.png", 8, 8);
    struct Case
    {
        const char* page;
        bool allowed;
    } cases[] = {{"../page.png", true},
                 {"sub/../../page.png", true},
                 {"inside.png", true},
                 {"../../outside.png", false},
                 {"/etc/passwd", false},
                 {"../../../../../../../../tmp/page.png", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        BMFontConfiguration* text = parse("fonts/a.fnt", textForm(kChars, {}, "\n", c.page));
        BMFontConfiguration* binary = parse("fonts/b.fnt", binaryForm(kChars, {}, std::string(c.page) + '\0').bytes);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(binary, nullptr);
        EXPECT_EQ(!text->getAtlasName().empty(), c.allowed);
        EXPECT_EQ(!binary->getAtlasName().empty(), c.allowed);
    }
    writeFile("fonts/escape.fnt", textForm(kChars, {}, "\n", "../../outside.png"));
    EXPECT_EQ(FontFNT::create("fonts/escape.fnt"), nullptr);
}

// Tools part a line's fields with tabs or runs of spaces, and some leave a page name unquoted.
TEST_F(FontFNTTest, PageLinesAreReadAsTheToolsWriteThem)
{
    // Two spaces in the name: a reader that folded runs of spaces everywhere would look for
    // another file.
    writePng("my  page.png", 8, 8);
    const struct
    {
        const char* line;
        const char* page;
    } cases[] = {
        // clang-format off
        {"page id=0 file=\"page.png\"", "page.png"},
        {"page id=0\tfile=\"page.png\"", "page.png"},
        {"page  id=0  file=\"page.png\"", "page.png"},
        {"page id=0 file=page.png", "page.png"},
        {"page\tid=0\tfile=page.png\t\r", "page.png"},
        {"  page id=0 file=page.png ", "page.png"},
        // clang-format on
        {"page id=0 file=\"my  page.png\"", "my  page.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        std::string text = textForm(kChars, kKernings);
        const size_t page = text.find("page id=0");
        text.replace(page, text.find('\n', page) - page, c.line);
        BMFontConfiguration* configuration = parse("lines.fnt", text);
        ASSERT_NE(configuration, nullptr);
        EXPECT_EQ(configuration->getAtlasName(), (folder / c.page).string());
        expectDefinesTheTable(*configuration);
        // Each round reuses the name lines.fnt, so the cache is purged for the font to be made of
        // this round's text.
        FontFNT::purgeCachedData();
        EXPECT_NE(FontFNT::create("lines.fnt"), nullptr);
    }
}

TEST_F(FontFNTTest, LinesPartedByTabsOrRunsOfSpacesDefineTheSame)
{
    const std::string plain = textForm(kChars, kKernings);
    std::string tabs;
    std::string spaces;
    bool quoted = false;
    // Rewrites the spaces between fields, once as tabs and once doubled. quoted flips at each
    // quote before the character is judged, so a space inside a quoted value would be copied as it
    // is.
    for (const char c : plain)
    {
        quoted = c == '"' ? !quoted : quoted;
        tabs += c == ' ' && !quoted ? '\t' : c;
        spaces += c == ' ' && !quoted ? std::string("  ") : std::string(1, c);
    }
    for (const std::string& text : {tabs, spaces})
    {
        BMFontConfiguration* configuration = parse("parted.fnt", text);
        ASSERT_NE(configuration, nullptr);
        expectDefinesTheTable(*configuration);
        EXPECT_EQ(configuration->getKerningDictionary().at(BMFontConfiguration::kerningKey(65, 86)), -2);
        EXPECT_EQ(configuration->getAtlasName(), (folder / "page.png").string());
        // A "chars" line mistaken for a "char" line has no id field and could end up defining id
        // 0.
        EXPECT_EQ(configuration->findFontDefinition(0), nullptr) << "\"chars  count\" is no character";
    }
}

// A page that cannot be loaded is named as it was looked for.
TEST_F(FontFNTTest, APageThatCannotBeLoadedIsNamed)
{
    std::string noPageLine = textForm(kChars, kKernings);
    const size_t page = noPageLine.find("page id=0");
    noPageLine.erase(page, noPageLine.find('\n', page) + 1 - page);
    // The three cases fail at different points: loading the image, checking its path during
    // parsing, and finding no page name at all.
    const struct
    {
        const char* file;
        std::string text;
        std::string line;
    } cases[] = {
        {"absent.fnt", textForm(kChars, kKernings, "\n", "absent.png"),
         "tesmo: FontFNT: the file \"absent.fnt\" is not used: its page image \"" +
             (folder / "absent.png").string() + "\" cannot be loaded; it is read again when next asked for\n"},
        // Refused, and named, as the file is read: nothing more is said.
        {"outside.fnt", textForm(kChars, kKernings, "\n", "../../outside.png"),
         "tesmo: BMFontConfiguration: \"../../outside.png\" of \"" + (folder / "outside.fnt").string() +
             "\" lies outside the resource folders; it is not loaded\n"},
        {"pageless.fnt", noPageLine,
         "tesmo: FontFNT: the file \"pageless.fnt\" is not used: it names no page image (a \"page id=0 "
         "file=...\" line); it is read again when next asked for\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string logged = refusalOf(c.file, c.text);
        EXPECT_NE(logged.find(c.line), std::string::npos) << logged;
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), c.file == std::string("absent.fnt") ? 2 : 1)
            << "a missing image is named by the texture cache too; nothing else is named twice: " << logged;
    }
}

// The XML and JSON forms that some tools save are named as such, not as fonts without characters.
TEST_F(FontFNTTest, XmlAndJsonFontsAreNamedAsFormsNotRead)
{
    // The XML text starts with a UTF-8 byte order mark, so its form has to be recognised behind
    // those three bytes. The third text is in neither form; its null form selects the general
    // reason below.
    const struct
    {
        const char* file;
        const char* text;
        const char* form;
    } cases[] = {
        {"font.xml.fnt",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<font>\n"
         "  <info face=\"Test\" size=\"16\" padding=\"0,0,0,0\"/>\n"
         "  <common lineHeight=\"16\" base=\"13\" scaleW=\"64\" scaleH=\"64\" pages=\"1\"/>\n"
         "  <pages>\n    <page id=\"0\" file=\"page.png\" />\n  </pages>\n  <chars count=\"1\">\n"
         "    <char id=\"65\" x=\"0\" y=\"0\" width=\"10\" height=\"12\" xoffset=\"1\" yoffset=\"2\"\n"
         "          xadvance=\"11\" page=\"0\" chnl=\"15\" />\n  </chars>\n</font>\n",
         "XML"},
        {"font.json.fnt",
         "{\"pages\":[\"page.png\"],"
         "\"chars\":[{\"id\":65,\"x\":0,\"y\":0,\"width\":10,\"height\":12,\"xoffset\":1,\"yoffset\":2,"
         "\"xadvance\":11,\"page\":0,\"chnl\":15}],\"info\":{\"face\":\"Test\",\"size\":16},"
         "\"common\":{\"lineHeight\":16,\"base\":13,\"scaleW\":64,\"scaleH\":64,\"pages\":1},\"kernings\":[]}",
         "JSON"},
        {"font.none.fnt", "nothing of a font\n", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string logged = refusalOf(c.file, c.text);
        const std::string reason = c.form != nullptr
                                       ? std::string("it is a bitmap font in the ") + c.form +
                                             " form, which is not read (save it in the text or binary form)"
                                       : "it is no bitmap font: it defines no character";
        EXPECT_EQ(logged, "tesmo: BMFontConfiguration: the file \"" + std::string(c.file) +
                              "\" is refused: " + reason + "\n");
    }
}

} // namespace
} // namespace tesmo::test
