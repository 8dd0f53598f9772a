/*
 * Checks LabelAtlas by its string, size, quads and drawn pixels, using an image of 12 x 32 cells.
 * The fixture writes that image into a folder of its own and makes the folder the search path, so
 * labels can be made either from the image or from a property list naming it. Tests of the picture
 * go through drawAndRead and compare it with StatsDigitGlyphs; the others read the texture atlas's
 * quads straight after a setter, without rendering.
 */
#include "sprites-text-menus/LabelAtlas.h"

#include "core/StatsDigitImage.h"
#include "core/Value.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/CharMapFixtures.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/StatsDigitGlyphs.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

// Char maps written to a folder of their own: the built-in digit image (12 x 32
// cells from ".") and property lists naming it.
class LabelAtlasTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        // The base comes first: the steps below build on what it prepares, and drawAndRead uses
        // its director.
        HeadlessView::SetUp();
        folder =
            fs::path(::testing::TempDir()) /
            ("label-atlas-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(folder);
        // The resources' folder: a list's image has to lie inside one.
        FileUtils::getInstance()->setSearchPaths({folder.string() + "/"});
        digits = (folder / "digits.png").string();
        // The stream is a temporary, destroyed at the end of the statement, so the file is flushed
        // and closed before a label loads it.
        std::ofstream(digits, std::ios::binary)
            .write(reinterpret_cast<const char*>(cc_fps_images_png), cc_fps_images_len());
    }

    void TearDown() override
    {
        HeadlessView::TearDown();
        // With an error code remove_all does not throw, so a folder that can't be deleted doesn't
        // fail the test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::string writeCharMapList(const std::string& name, const std::string& image) const
    {
        // 46 is the code of ".", so a list describes the same cells as the labels made directly
        // from the image.
        return writeCharMapListFile(folder / name, image, 12, 32, 46);
    }

    // Draws the label alone over black with a projection of one point per pixel, and
    // reads back its area.
    std::vector<std::uint8_t> drawAndRead(LabelAtlas* label)
    {
        director->setProjection(Director::Projection::_2D);
        glClear(GL_COLOR_BUFFER_BIT);
        // visit only queues the label's commands; render carries them out, so the pixels can be
        // read only after both.
        label->visit(director->getRenderer(), Mat4::IDENTITY, 0);
        director->getRenderer()->render();
        // The label's position is taken as its lower left corner, and its size in points as a size
        // in pixels.
        const Size size = label->getContentSize();
        return HeadlessGL::readPixels(static_cast<int>(label->getPositionX()),
                                      static_cast<int>(label->getPositionY()), static_cast<int>(size.width),
                                      static_cast<int>(size.height));
    }

    fs::path folder;
    std::string digits;
};

TEST_F(LabelAtlasTest, DrawsEachCharacterFromItsCell)
{
    LabelAtlas* label = LabelAtlas::create("GL calls:  12/3.", digits, 12, 32, '.');
    ASSERT_NE(label, nullptr);
    label->setPosition(Vec2(20, 30));
    // The text has 16 characters, both spaces between the words included: 16 * 12 = 192 points.
    EXPECT_EQ(Size(16 * 12, 32), label->getContentSize());

    const StatsDigitGlyphs glyphs;
    ASSERT_TRUE(glyphs.ready());
    const std::vector<bool> expected = glyphs.expected(label->getString());
    EXPECT_EQ(0, StatsDigitGlyphs::countMismatches(expected, drawAndRead(label)));
    // Every character of the text but the spaces has ink.
    for (char character : std::string("GLcals:0123456789/.vert"))
        EXPECT_TRUE(glyphs.hasInk(character)) << character;
    EXPECT_FALSE(glyphs.hasInk(' '));
}

TEST_F(LabelAtlasTest, TakesTheDisplayedColourAndOpacity)
{
    LabelAtlas* label = LabelAtlas::create("8", digits, 12, 32, '.');
    label->setColor(Color3B(255, 0, 0));
    const std::vector<std::uint8_t> pixels = drawAndRead(label);
    const StatsDigitGlyphs glyphs;
    const std::vector<bool> lit = glyphs.expected("8");
    int red = 0;
    for (size_t i = 0; i < lit.size(); ++i)
    {
        // One expected flag stands for one pixel of four bytes, hence i * 4. Only pure red counts,
        // and more than 50 of the cell's 384 pixels must have it.
        if (lit[i] && pixels[i * 4] == 255 && pixels[i * 4 + 1] == 0 && pixels[i * 4 + 2] == 0)
            ++red;
    }
    EXPECT_GT(red, 50);

    label->setOpacity(128);
    const V3F_C4B_T2F_Quad& quad = label->getTextureAtlas()->getQuads()[0];
    EXPECT_EQ(128, quad.tl.colors.a);
    // The opacity is multiplied into the colour: red 255 at opacity 128 gives 128, and green stays
    // 0.
    EXPECT_EQ(128, quad.br.colors.r);
    EXPECT_EQ(0, quad.br.colors.g);
}

TEST_F(LabelAtlasTest, TheStringSetsTheQuadsAndTheSize)
{
    LabelAtlas* label = LabelAtlas::create("", digits, 12, 32, '.');
    ASSERT_NE(label, nullptr);
    // An empty text has no width but keeps the height of one cell.
    EXPECT_EQ(Size(0, 32), label->getContentSize());
    EXPECT_EQ(0, label->getQuadsToDraw());

    label->setString("0123456789");
    EXPECT_EQ(10, label->getQuadsToDraw());
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 10);
    EXPECT_EQ(10, label->getTextureAtlas()->getTotalQuads());
    label->setString("12");
    EXPECT_EQ(2, label->getQuadsToDraw());
    EXPECT_EQ(Size(24, 32), label->getContentSize());
    // A shorter text lowers the number of quads drawn; the room made for ten quads stays.
    EXPECT_EQ(10, label->getTextureAtlas()->getCapacity());
    EXPECT_EQ("12", label->getString());

    const V3F_C4B_T2F_Quad& second = label->getTextureAtlas()->getQuads()[1];
    EXPECT_EQ(Vec3(12, 0, 0), second.bl.vertices);
    EXPECT_EQ(Vec3(24, 32, 0), second.tr.vertices);
    // "2" is cell 4 of the first row of 999 x 128 pixels.
    EXPECT_FLOAT_EQ(48.0f / 999.0f, second.tl.texCoords.u);
    EXPECT_FLOAT_EQ(0.0f, second.tl.texCoords.v);
    // v grows downwards from the image's top, so the bottom of the first row is at 32 / 128 =
    // 0.25.
    EXPECT_FLOAT_EQ(32.0f / 128.0f, second.bl.texCoords.v);

    label->setTag(7);
    EXPECT_EQ("<LabelAtlas | Tag = 7, Label = '12'>", label->getDescription());
}

TEST_F(LabelAtlasTest, CharactersBelowTheFirstWrapAround)
{
    // With "0" first, "/" takes cell 255: row 3, column 6 at 83 cells a row.
    LabelAtlas* label = LabelAtlas::create("/", digits, 12, 32, '0');
    const V3F_C4B_T2F_Quad& quad = label->getTextureAtlas()->getQuads()[0];
    // "/" is one below "0", and -1 kept in a byte is 255. 255 = 3 * 83 + 6 gives u = 72 / 999 and
    // v = 96 / 128.
    EXPECT_FLOAT_EQ(6.0f * 12.0f / 999.0f, quad.tl.texCoords.u);
    EXPECT_FLOAT_EQ(3.0f * 32.0f / 128.0f, quad.tl.texCoords.v);
}

TEST_F(LabelAtlasTest, PropertyListsNameTheImageBesideThem)
{
    const std::string list = writeCharMapList("digits.plist", "digits.png");
    LabelAtlas* label = LabelAtlas::create("3.5", list);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Size(36, 32), label->getContentSize());
    const StatsDigitGlyphs glyphs;
    EXPECT_EQ(0, StatsDigitGlyphs::countMismatches(glyphs.expected("3.5"), drawAndRead(label)));
}

TEST_F(LabelAtlasTest, NoLabelWhenThePropertyListOrItsImageCannotBeLoaded)
{
    EXPECT_EQ(nullptr, LabelAtlas::create("1", writeCharMapList("missing.plist", "missing.png")));
    EXPECT_EQ(nullptr, LabelAtlas::create("1", (folder / "absent.plist").string()));
    ValueMap incomplete;
    // The image named here exists, so the refusal comes from the absent cell size and first
    // character.
    incomplete["textureFilename"] = Value("digits.png");
    const std::string path = (folder / "incomplete.plist").string();
    ASSERT_TRUE(FileUtils::getInstance()->writeToFile(incomplete, path));
    EXPECT_EQ(nullptr, LabelAtlas::create("1", path));
    EXPECT_EQ(nullptr, LabelAtlas::create("1", (folder / "none.png").string(), 12, 32, '.'));
}

TEST_F(LabelAtlasTest, AnEmptyLabelDrawsNothingUntilInitialised)
{
    LabelAtlas* label = LabelAtlas::create();
    // Without a char map the string isn't taken, so draw has nothing to queue.
    label->setString("12");
    EXPECT_EQ("", label->getString());
    label->draw(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(0, director->getRenderer()->getRenderQueueSize(DEFAULT_RENDER_QUEUE));
}

} // namespace
} // namespace tesmo::test
