/*
 * Checks that labels made after a font file has been updated show the new file, while labels
 * already on screen keep the old one. A test makes a label from the packaged file, calls update()
 * to put other bytes under the same name, and makes further labels under several spellings of that
 * name. Text widths tell which file was used. The caches of atlases and font bytes have to follow
 * the file that a name resolves to, not the name as written.
 */
#include "platform/FileUtils.h"
#include "platform/linux/FontLocator.h"
#include "sprites-text-menus/FontAtlasCache.h"
#include "sprites-text-menus/FontFreeType.h"
#include "sprites-text-menus/LabelFixtures.h"
#include "sprites-text-menus/UpdateFolderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

class FontUpdateTest : public UpdateFolderTest
{
};

// Guards the tests below: if both fonts gave the same width, a label still using the old font
// would pass for updated. Eight letters make 8 * 11 = 88 and 8 * 24 = 192.
TEST_F(FontUpdateTest, TheFontsDifferWhereTheTestLooks)
{
    // 569 and 1233 units of 2048 at 40 pixels: 11 and 24 pixels a letter.
    EXPECT_EQ(textWidthIn(packagedFont, 40), 88.0f);
    EXPECT_EQ(textWidthIn(monoFont, 40), 192.0f);
}

TEST_F(FontUpdateTest, ANewTrueTypeLabelShowsTheUpdatedFontAtEverySizeAndSpelling)
{
    Label* shown = trueType("fonts/f.ttf", 40);
    ASSERT_EQ(widthOf(shown), textWidthIn(packagedFont, 40));

    const std::string updated = update("fonts/f.ttf", bytesOf(monoFont));
    ASSERT_EQ(FileUtils::getInstance()->fullPathForFilename("fonts/f.ttf"), FileUtils::normalPath(updated));
    // Size 40 already has an atlas from the old file and size 30 has none, so the loop catches
    // both an old atlas found again and a new one made from old bytes.
    for (const std::string spelling : {"fonts/f.ttf", "fonts/./f.ttf", "d/../fonts/f.ttf", updated.c_str()})
        for (const float size : {40.0f, 30.0f})
            EXPECT_EQ(widthOf(trueType(spelling, size)), textWidthIn(monoFont, size)) << spelling << " " << size;
    // The label on screen keeps what it shows.
    EXPECT_EQ(widthOf(shown), textWidthIn(packagedFont, 40));
}

TEST_F(FontUpdateTest, TwoSpellingsOfTheUpdatedFontShareOneAtlasAndOneCopyOfItsBytes)
{
    Label* shown = trueType("fonts/f.ttf", 40);
    const std::string updated = update("fonts/f.ttf", bytesOf(monoFont));
    Label* byName = trueType("fonts/f.ttf", 40);
    Label* byPath = trueType(updated, 40);
    Label* otherSize = trueType(updated, 30);
    ASSERT_NE(byName, nullptr);
    ASSERT_NE(byPath, nullptr);
    ASSERT_NE(otherSize, nullptr);
    EXPECT_EQ(byName->getFontAtlas(), byPath->getFontAtlas());
    EXPECT_NE(byName->getFontAtlas(), shown->getFontAtlas());
    EXPECT_NE(otherSize->getFontAtlas(), byPath->getFontAtlas());
    // The old file and the new, each read once: the new one by the fonts of its two sizes.
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 3u);
    // The atlases are the old file at 40, the new one at 40, shared by name and path, and the new
    // one at 30. That leaves two fonts on the new bytes and one on the old.
    EXPECT_EQ(FontFreeType::getCachedFontDataUsers("fonts/f.ttf"), 2);
    EXPECT_EQ(FontFreeType::getCachedFontDataUsers(updated), 2);
    EXPECT_EQ(FontFreeType::getCachedFontDataUsers(packagedFont), 1);
}

TEST_F(FontUpdateTest, ANewBitmapFontLabelShowsTheUpdatedFont)
{
    writeFile("fonts/b.fnt", boxFont(10));
    writePng("fonts/page.png", 128, 128);
    Label* shown = keep(Label::createWithBMFont("fonts/b.fnt", "ii"));
    // Two letters of 10 each; after the update they are 30 each, hence 60.
    ASSERT_EQ(widthOf(shown), 20.0f);

    // A font's page lies beside it: the update brings both.
    update("fonts/page.png", bytesOf(folder / "fonts/page.png"));
    const std::string updated = update("fonts/b.fnt", boxFont(30));
    for (const std::string spelling : {"fonts/b.fnt", "fonts/./b.fnt", updated.c_str()})
        EXPECT_EQ(widthOf(keep(Label::createWithBMFont(spelling, "ii"))), 60.0f) << spelling;
    EXPECT_EQ(widthOf(shown), 20.0f);
}

TEST_F(FontUpdateTest, ANewCharMapLabelShowsTheUpdatedImageUnderEverySpelling)
{
    // Cells of 10 x 10 from '0': the packaged image holds "012", the update "0123".
    writePng("fonts/digits.png", 30, 10);
    const auto charMap = [this](const std::string& image) { return keep(Label::createWithCharMap(image, 10, 10, '0')); };
    // Both spellings are used before the update as well, so each has had the chance to leave the
    // old image in a cache. "0123" is 30 wide while the image has no cell for '3', and 40 once it
    // has.
    const std::string spellings[] = {"fonts/digits.png", "fonts/./digits.png"};
    std::vector<Label*> shown;
    for (const std::string& spelling : spellings)
    {
        shown.push_back(charMap(spelling));
        shown.back()->setString("0123");
        ASSERT_EQ(widthOf(shown.back()), 30.0f) << spelling;
    }

    update("fonts/digits.png", bytesOf(writePng("wider.png", 40, 10)));
    for (const std::string& spelling : spellings)
    {
        Label* label = charMap(spelling);
        ASSERT_NE(label, nullptr) << spelling;
        label->setString("0123");
        EXPECT_EQ(widthOf(label), 40.0f) << spelling;
    }
    // The labels on screen keep what they show.
    for (Label* label : shown)
        EXPECT_EQ(widthOf(label), 30.0f);
}

// An atlas name is the resolved path followed by the glyph collection and the size. Two spellings
// share an atlas when they resolve to one file, and the same spelling gets a new name once an
// update changes what it resolves to.
TEST_F(FontUpdateTest, AtlasNamesFollowTheFileANameResolvesTo)
{
    const auto name = [](const std::string& file) {
        return FontAtlasCache::generateFontName(file, 40, GlyphCollection::DYNAMIC, false);
    };
    const std::string packaged = name("fonts/f.ttf");
    EXPECT_EQ(packaged, FileUtils::normalPath(packagedFont) + "_DYNAMIC_40");
    for (const std::string same : {"fonts/./f.ttf", "fonts//f.ttf", "x/../fonts/f.ttf", packagedFont.c_str()})
        EXPECT_EQ(name(same), packaged) << same;
    // Another file, another case, and a name found nowhere (kept in its normal form) differ.
    EXPECT_NE(name("fonts/F.ttf"), packaged);
    EXPECT_NE(name(kFontFile), packaged);
    EXPECT_EQ(name("x/../missing.ttf"), "missing.ttf_DYNAMIC_40");

    const std::string updated = update("fonts/f.ttf", bytesOf(monoFont));
    EXPECT_EQ(name("fonts/f.ttf"), FileUtils::normalPath(updated) + "_DYNAMIC_40");
    EXPECT_EQ(name("fonts/./f.ttf"), name(updated));
    EXPECT_NE(name("fonts/f.ttf"), name(packagedFont));
}

} // namespace
} // namespace tesmo::test
