/*
 * Checks fonts cut from an image of equal cells, where cells get consecutive character codes row
 * by row. The tests write images and property lists into the test folder, create a font from an
 * image, a texture or a list, and probe the definitions of the atlas it makes. definedRange does
 * the probing for whole ranges of codes. Other tests check that creation gives null for unusable
 * cell sizes and for lists whose image lies outside the resource folders.
 */
#include "core/Director.h"
#include "core/Value.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontCharMap.h"
#include "support/FontTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace tesmo::test
{
namespace
{

class FontCharMapTest : public FontTestFolder
{
protected:
    void TearDown() override
    {
        if (atlas != nullptr)
            atlas->release();
        FontTestFolder::TearDown();
    }

    std::string writeList(const std::string& name, const Value& image, const Value& width, const Value& height,
                          int firstChar = 48)
    {
        // The image name and sizes come in as Value, so a test can write whole numbers as well as
        // NaN or infinity into the list.
        ValueMap dict;
        dict["textureFilename"] = image;
        dict["itemWidth"] = width;
        dict["itemHeight"] = height;
        dict["firstChar"] = Value(firstChar);
        const std::string path = (folder / name).string();
        // The name may contain a folder, as in "maps/digits.plist", which must exist before
        // writing.
        std::filesystem::create_directories((folder / name).parent_path());
        EXPECT_TRUE(FileUtils::getInstance()->writeToFile(dict, path));
        return path;
    }

    // The letters the atlas defines, first to last, as a closed range; -1s when none.
    std::pair<int, int> definedRange(int from = 0, int to = 0xFFFF) const
    {
        int first = -1;
        int last = -1;
        FontLetterDefinition definition;
        // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would
        // not end.
        for (int code = from; code <= to; ++code)
        {
            if (!atlas->getLetterDefinitionForChar(static_cast<char16_t>(code), definition))
                continue;
            if (first < 0)
                first = code;
            // Each defined code must directly follow the one before: with 48, 49 and 51 defined,
            // 50 is expected where 51 is found.
            EXPECT_EQ(last < 0 ? code : last + 1, code) << "a gap before " << code;
            last = code;
        }
        return {first, last};
    }

    FontAtlas* atlas = nullptr;
};

TEST_F(FontCharMapTest, CellsHoldConsecutiveCodesRowByRow)
{
    // 260 x 70 leaves partial cells at the right and the bottom.
    for (const auto& [name, width, height] : {std::tuple{"exact.png", 256, 64}, std::tuple{"partial.png", 260, 70}})
    {
        SCOPED_TRACE(name);
        if (atlas != nullptr)
            atlas->release();
        FontCharMap* font = FontCharMap::create(writePng(name, width, height), 16, 16, 48);
        ASSERT_NE(font, nullptr);
        atlas = font->createFontAtlas();
        // 256 / 16 gives 16 columns and 64 / 16 gives 4 rows, so 64 cells hold codes 48 to 111.
        // 260 and 70 divide down to the same 16 and 4.
        EXPECT_EQ(definedRange(), std::make_pair(48, 111));
        EXPECT_EQ(atlas->getCommonLineHeight(), 16);
        FontLetterDefinition definition;
        // Cell 17 lies in the second row and second column, so U and V are both 16.
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'0' + 17, definition));
        EXPECT_EQ(definition.U, 16);
        EXPECT_EQ(definition.V, 16);
        EXPECT_EQ(definition.width, 16);
        EXPECT_EQ(definition.xAdvance, 16);
        EXPECT_TRUE(definition.validDefinition);
    }
}

TEST_F(FontCharMapTest, KerningIsZeroForEveryLetter)
{
    FontCharMap* font = FontCharMap::create(writePng("cells.png", 64, 64), 16, 16, 65);
    ASSERT_NE(font, nullptr);
    int count = 0;
    const auto kerning = font->getHorizontalKerningForTextUTF16(u"ABCD", count);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(kerning[i], 0);
    // An empty text gives null rather than an empty array, so callers must check before indexing.
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
}

TEST_F(FontCharMapTest, AListsImageLiesInTheListsFolder)
{
    writePng("maps/cells.png", 256, 64);
    // The list names the image without its folder; the image exists only in maps, so it is found
    // only by looking beside the list.
    writeList("maps/digits.plist", Value("cells.png"), Value(16), Value(16));
    FontCharMap* font = FontCharMap::create("maps/digits.plist");
    ASSERT_NE(font, nullptr);
    atlas = font->createFontAtlas();
    EXPECT_EQ(definedRange(), std::make_pair(48, 111));
}

TEST_F(FontCharMapTest, CellsNarrowerThanTallAreCutAcrossThenDown)
{
    // 256 x 64 pixels of 8 x 16 cells: 32 a row, 4 rows, from "0".
    FontCharMap* font = FontCharMap::create(writePng("cells.png", 256, 64), 8, 16, 48);
    ASSERT_NE(font, nullptr);
    atlas = font->createFontAtlas();
    // 32 columns by 4 rows make 128 codes, 48 to 175. Unequal cell sides would expose a mix-up of
    // width and height that square cells hide.
    EXPECT_EQ(definedRange(), std::make_pair(48, 48 + 127));
    FontLetterDefinition second;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'1', second));
    EXPECT_EQ(second.U, 8.0f);
    EXPECT_EQ(second.V, 0.0f);
    EXPECT_EQ(second.width, 8.0f);
    EXPECT_EQ(second.height, 16.0f);
    FontLetterDefinition secondRow;
    // Code 80 is cell 32, the first one past a row of 32, so it returns to U of 0 one cell height
    // down.
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(static_cast<char16_t>(48 + 32), secondRow));
    EXPECT_EQ(secondRow.U, 0.0f);
    EXPECT_EQ(secondRow.V, 16.0f);
}

TEST_F(FontCharMapTest, UnusableCellSizesGiveNoFont)
{
    writePng("cells.png", 64, 64);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, and 1e30 is finite but far beyond the range of an int,
    // so a simple test for positive sizes would let some of these through.
    const Value sizes[] = {Value(0), Value(-16), Value(nan), Value(infinity), Value(1e30f)};
    for (const Value& size : sizes)
    {
        SCOPED_TRACE(size.asString());
        // Each bad size is tried as width and as height, next to a good 16 for the other side.
        EXPECT_EQ(FontCharMap::create(writeList("wide.plist", Value("cells.png"), size, Value(16))), nullptr);
        EXPECT_EQ(FontCharMap::create(writeList("high.plist", Value("cells.png"), Value(16), size)), nullptr);
    }
    // One pixel is half a point at content scale 2.
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(FontCharMap::create(writeList("small.plist", Value("cells.png"), Value(1), Value(16))), nullptr);
    // The content scale of 2 stays in force for the checks from here on, which pass the sizes
    // directly instead of through a list.
    EXPECT_EQ(FontCharMap::create(folder.string() + "/cells.png", 0, 16, 48), nullptr);
    Texture2D* texture = director->getTextureCache()->addImage(folder.string() + "/cells.png");
    EXPECT_EQ(FontCharMap::create(texture, 16, -1, 48), nullptr);
    EXPECT_EQ(FontCharMap::create(texture, std::numeric_limits<int>::max(), 16, 48), nullptr);
}

TEST_F(FontCharMapTest, AnExtremeContentScaleLeavesNoCellsAndNoOverflow)
{
    Texture2D* texture = director->getTextureCache()->addImage(writePng("cells.png", 64, 64));
    director->setContentScaleFactor(1e30f);
    FontCharMap* font = FontCharMap::create(texture, 16, 16, 65);
    // Creation succeeds here, unlike with a bad cell size; the atlas simply defines no letter.
    ASSERT_NE(font, nullptr);
    atlas = font->createFontAtlas();
    FontLetterDefinition definition;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'A', definition));
}

TEST_F(FontCharMapTest, CodesOutsideUtf16CodeUnitsAreNotDefined)
{
    const std::string image = writePng("cells.png", 256, 64);
    FontCharMap* high = FontCharMap::create(image, 16, 16, 0xFFF0);
    ASSERT_NE(high, nullptr);
    atlas = high->createFontAtlas();
    // The image has 64 cells, but only 16 codes remain up to 0xFFFF. As the scan starts at 0,
    // codes that wrapped round to low values would show up too.
    EXPECT_EQ(definedRange(), std::make_pair(0xFFF0, 0xFFFF));
    // Released here because the field is about to be reused and TearDown releases only the atlas
    // it finds there.
    atlas->release();

    FontCharMap* negative = FontCharMap::create(image, 16, 16, -10);
    ASSERT_NE(negative, nullptr);
    atlas = negative->createFontAtlas();
    // The cells stand for -10 to 53. The ten negative ones are not defined but keep their place,
    // so code 0 is cell 10, at U of 160.
    EXPECT_EQ(definedRange(), std::make_pair(0, 53));
    FontLetterDefinition zero;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(0, zero));
    EXPECT_EQ(zero.U, 160);
}

TEST_F(FontCharMapTest, AListsImageMayNotLeaveTheResourceFolders)
{
    writePng("cells.png", 64, 64);
    const struct
    {
        const char* image;
        // Whether a font is expected. The list lies in maps, so one step up is still within the
        // test folder, while two steps up or an absolute path leave it.
        bool made;
    } cases[] = {{"../cells.png", true}, {"../../cells.png", false}, {"/tmp/cells.png", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.image);
        const FontCharMap* font = FontCharMap::create(writeList("maps/list.plist", Value(c.image), Value(16), Value(16)));
        EXPECT_EQ(font != nullptr, c.made);
    }
}

// A link inside the resources may lead anywhere: a name that climbs anywhere along it, not only at
// its start, must still land inside once the link is followed.
TEST_F(FontCharMapTest, AListsImageMayNotClimbOutThroughALink)
{
    // A sibling of the test folder, so it lies outside the search path.
    const std::filesystem::path outside = folder.parent_path() / (folder.filename().string() + "-outside");
    // Clears what an earlier run may have left, since copy_file fails when its target exists.
    std::filesystem::remove_all(outside);
    std::filesystem::create_directories(outside);
    writePng("cells.png", 64, 64);
    // A real image waits behind the link, so a refusal cannot be put down to a missing file.
    std::filesystem::copy_file(folder / "cells.png", outside / "cells.png");
    std::filesystem::create_directory_symlink(outside, folder / "linked");
    // Written, maps/x/../../linked is the resource folder's linked; followed, the outside folder.
    std::filesystem::create_directories(folder / "maps" / "x");
    const struct
    {
        const char* image;
        bool made;
    } cases[] = {
        {"x/../../linked/cells.png", false},
        {"./../linked/cells.png", false},
        {"../linked/cells.png", false},
        {"../cells.png", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.image);
        ::testing::internal::CaptureStdout();
        const FontCharMap* font = FontCharMap::create(writeList("maps/list.plist", Value(c.image), Value(16), Value(16)));
        // Capturing ends before the expectations, so that their own messages are printed and can
        // include the log.
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(font != nullptr, c.made) << logged;
        if (!c.made)
        {
            // A null font could have other causes; the message confirms that the location was the
            // reason.
            EXPECT_NE(logged.find("lies outside the resource folders"), std::string::npos) << logged;
        }
    }
    // This folder is not inside the test folder, so the test removes it itself.
    std::filesystem::remove_all(outside);
}

} // namespace
} // namespace tesmo::test
