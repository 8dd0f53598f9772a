#include "platform/Image.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/LabelFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// A font of "1" (a red box) and "2" (a green box), each 20 x 20 pixels advancing 20, and a
// space advancing 20 with no pixels; lines 20 high. "1" before "2" kerns by -10, "2" before
// "1" by +4: a pair on each side of either letter.
constexpr int kDigitLineHeight = 20;
constexpr int kPageWidth = 64;
constexpr int kPageHeight = 24;

struct DigitGlyph
{
    int id;
    int x;
    int width;
};
const DigitGlyph kDigitGlyphs[] = {{'1', 0, 20}, {'2', 24, 20}, {' ', 48, 0}};

struct DigitKerning
{
    int first;
    int second;
    int amount;
};
const DigitKerning kDigitKernings[] = {{'1', '2', -10}, {'2', '1', 4}};

std::string textForm()
{
    std::ostringstream text;
    text << "info face=\"Digits\" size=20 padding=0,0,0,0\n"
         << "common lineHeight=" << kDigitLineHeight << " base=20 scaleW=64 scaleH=24 pages=1\n"
         << "page id=0 file=\"digits.png\"\nchars count=" << std::size(kDigitGlyphs) << "\n";
    for (const DigitGlyph& glyph : kDigitGlyphs)
        text << "char id=" << glyph.id << " x=" << glyph.x << " y=0 width=" << glyph.width
             << " height=" << (glyph.width > 0 ? 20 : 0)
             << " xoffset=0 yoffset=0 xadvance=20 page=0 chnl=15\n";
    text << "kernings count=" << std::size(kDigitKernings) << "\n";
    for (const DigitKerning& pair : kDigitKernings)
        text << "kerning first=" << pair.first << " second=" << pair.second << " amount=" << pair.amount
             << "\n";
    return text.str();
}

// The same font in the binary form, little-endian blocks as the font tools save it.
std::string binaryForm()
{
    std::string bytes("BMF\3", 4);
    const auto put = [](std::string& to, uint32_t value, int size)
    {
        for (int byte = 0; byte < size; ++byte)
            to += static_cast<char>((value >> (8 * byte)) & 0xFF);
    };
    const auto block = [&](int type, const std::string& data)
    {
        bytes += static_cast<char>(type);
        put(bytes, static_cast<uint32_t>(data.size()), 4);
        bytes += data;
    };
    block(1, std::string(14, '\0') + "Digits" + std::string(1, '\0'));
    std::string common(15, '\0');
    common[0] = static_cast<char>(kDigitLineHeight);
    block(2, common);
    block(3, std::string("digits.png", 11));
    std::string chars;
    for (const DigitGlyph& glyph : kDigitGlyphs)
    {
        put(chars, static_cast<uint32_t>(glyph.id), 4);
        put(chars, static_cast<uint32_t>(glyph.x), 2);
        put(chars, 0, 2);
        put(chars, static_cast<uint32_t>(glyph.width), 2);
        put(chars, glyph.width > 0 ? 20 : 0, 2);
        put(chars, 0, 2);
        put(chars, 0, 2);
        put(chars, 20, 2);
        put(chars, 0, 1);
        put(chars, 15, 1);
    }
    block(4, chars);
    std::string kernings;
    for (const DigitKerning& pair : kDigitKernings)
    {
        put(kernings, static_cast<uint32_t>(pair.first), 4);
        put(kernings, static_cast<uint32_t>(pair.second), 4);
        put(kernings, static_cast<uint32_t>(pair.amount) & 0xFFFF, 2);
    }
    block(5, kernings);
    return bytes;
}

// What a pixel of the drawn row shows: 'r' the red "1", 'g' the green "2", '.' the black background.
char shown(const std::uint8_t* rgba)
{
    if (rgba[0] > 200 && rgba[1] < 50 && rgba[2] < 50)
        return 'r';
    if (rgba[0] < 50 && rgba[1] > 200 && rgba[2] < 50)
        return 'g';
    if (rgba[0] < 50 && rgba[1] < 50 && rgba[2] < 50)
        return '.';
    return '?';
}

// Runs such as "r10 g20" (ten red pixels, then twenty green) written out as a row of pixels.
std::string row(const std::string& runs)
{
    std::istringstream words(runs);
    std::string out;
    std::string word;
    while (words >> word)
        out += std::string(static_cast<size_t>(std::stoi(word.substr(1))), word[0]);
    return out;
}

struct KerningCase
{
    const char* text;
    // The left edge of each code unit's letter, from the label's left edge; -1 for a line feed.
    std::vector<float> letters;
    float width;
    // The first line's pixels from the label's left edge, worked out from the letters above.
    const char* firstLine;
};

// The pen moves by a pair's amount between its two letters; the first letter stays where the
// pen put it. Nothing moves where no pair is kerned (a space between, a line break).
const KerningCase kKerningCases[] = {
    {"12", {0, 10}, 30, "r10 g20"},
    {"21", {0, 24}, 44, "g20 .4 r20"},
    {"121", {0, 10, 34}, 54, "r10 g20 .4 r20"},
    {"212", {0, 24, 34}, 54, "g20 .4 r10 g20"},
    {"112", {0, 20, 30}, 50, "r30 g20"},
    {"1 2", {0, 20, 40}, 60, "r20 .20 g20"},
    {"12\n21", {0, 10, -1, 0, 24}, 44, "r10 g20 .14"},
};

class BitmapFontKerningTest : public LabelTest
{
protected:
    void SetUp() override
    {
        LabelTest::SetUp();
        std::vector<unsigned char> pixels(static_cast<size_t>(kPageWidth) * kPageHeight * 4, 0);
        for (const DigitGlyph& glyph : kDigitGlyphs)
            for (int y = 0; y < 20; ++y)
                for (int x = glyph.x; x < glyph.x + glyph.width; ++x)
                {
                    unsigned char* pixel =
                        &pixels[(static_cast<size_t>(y) * kPageWidth + static_cast<size_t>(x)) * 4];
                    pixel[0] = glyph.id == '1' ? 255 : 0;
                    pixel[1] = glyph.id == '2' ? 255 : 0;
                    pixel[3] = 255;
                }
        auto* image = new Image();
        ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kPageWidth,
                                           kPageHeight, 8, false));
        ASSERT_TRUE(image->saveToFile((folder / "digits.png").string(), false));
        image->release();
        writeFile("digits.fnt", textForm());
        writeFile("digits-binary.fnt", binaryForm());
    }
};

TEST_F(BitmapFontKerningTest, ThePenMovesBetweenTheLettersOfAPairInEveryForm)
{
    constexpr float kLeft = 100;
    constexpr float kBottom = 100;
    constexpr int kMargin = 20;
    for (const char* form : {"digits.fnt", "digits-binary.fnt"})
    {
        for (const KerningCase& c : kKerningCases)
        {
            SCOPED_TRACE(std::string(form) + ": \"" + c.text + "\"");
            Label* label = Label::createWithBMFont(form, c.text);
            ASSERT_NE(label, nullptr);
            label->setAnchorPoint(Vec2::ZERO);
            label->setPosition(Vec2(kLeft, kBottom));
            const Size size = label->getContentSize();
            EXPECT_FLOAT_EQ(size.width, c.width);
            const std::vector<Label::LetterInfo>& records = label->getLetterInfos();
            ASSERT_GE(records.size(), c.letters.size());
            for (size_t index = 0; index < c.letters.size(); ++index)
                if (c.letters[index] >= 0)
                {
                    EXPECT_FLOAT_EQ(records[index].position.x, c.letters[index]) << "letter " << index;
                }

            // One row through the middle of the first line, with a margin on both sides where
            // nothing may show.
            const int rowY = static_cast<int>(kBottom + size.height) - kDigitLineHeight / 2;
            const int readWidth = static_cast<int>(c.width) + 2 * kMargin;
            const std::vector<std::uint8_t> rgba =
                drawAndRead(label, static_cast<int>(kLeft) - kMargin, rowY, readWidth, 1);
            std::string drawn;
            for (int x = 0; x < readWidth; ++x)
                drawn += shown(&rgba[static_cast<size_t>(x) * 4]);
            const std::string expected = std::string(kMargin, '.') + row(c.firstLine);
            EXPECT_EQ(drawn, expected + std::string(static_cast<size_t>(readWidth) - expected.size(), '.'));
        }
    }
}

} // namespace
} // namespace tesmo::test
