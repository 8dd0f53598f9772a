/*
 * Checks three text widgets, drawn from a TrueType or system font, from a grid of character cells
 * and from a bitmap font. Each wraps an inner label that does the drawing, so most checks set
 * something on the widget and read the result from that label: its font, size, scale, position or
 * atlas. Fitting the label to a size of the widget's own is put off until a visit or an explicit
 * adapt call, which tests must make before reading scales. The last tests read pixels, measure
 * trailing spaces and make sure that a system-font text is laid out once, when first needed.
 */
#include "ui/Text.h"

#include "core/ObjectFactory.h"
#include "core/PoolManager.h"
#include "sprites-text-menus/FontAtlasCache.h"
#include "sprites-text-menus/FontFNT.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/Sprite.h"
#include "support/FontTestFolder.h"
#include "support/HeadlessGL.h"
#include "support/ViewDriving.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// A name for the failure trace and the check to run under it.
struct TextWidgetCase
{
    const char* name;
    std::function<void()> check;
};

// An unchecked cast, right for the three widgets here because each has a Label as its renderer.
// Other widgets must not be passed in.
Label* labelOf(ui::Widget* widget)
{
    return static_cast<Label*>(widget->getVirtualRenderer());
}

// The text widgets over the DejaVu copy, a two-cell char map (10 x 10 cells) and a bitmap font
// whose letters are 10 x 10 boxes.
class TextWidgetsTest : public FontTestFolder
{
protected:
    // The base comes first, since it supplies the folder and the director used below.
    void SetUp() override
    {
        FontTestFolder::SetUp();
        // A flat projection, so that the pixel test can use the scene's points as pixel positions.
        director->setProjection(Director::Projection::_2D);
        // 20 x 10 pixels make two cells of 10 x 10, enough for two neighbouring characters.
        charMapFile = writePng("cells.png", 20, 10);
        writePng("boxes.png", 64, 64);
        // Only "a" (97) and "b" (98) exist, each moving on by 10, so "ab" is 20 wide.
        fntFile = writeFile("boxes.fnt", "common lineHeight=12 base=10 scaleW=64 scaleH=64 pages=1\n"
                                         "page id=0 file=\"boxes.png\"\n"
                                         "char id=97 x=0 y=0 width=10 height=10 xoffset=0 yoffset=1 xadvance=10\n"
                                         "char id=98 x=12 y=0 width=10 height=10 xoffset=0 yoffset=1 xadvance=10\n");
    }

    // The caches are static and outlast a test, so they are emptied before the base cleans up;
    // otherwise a later test could be handed an atlas or font of this one.
    void TearDown() override
    {
        FontAtlasCache::purgeCachedData();
        FontFNT::purgeCachedData();
        FontTestFolder::TearDown();
    }

    // All cases of a table run on the same fixture, so they also share its font caches.
    static void runCases(const std::vector<TextWidgetCase>& cases)
    {
        for (const TextWidgetCase& entry : cases)
        {
            SCOPED_TRACE(entry.name);
            entry.check();
        }
    }

    // Builds the cache key from the file, the cell size and the start character. It has to match
    // the widget's own key exactly, because the lookup goes by that name.
    FontAtlas* cachedCharMap(int startCharacter) const
    {
        const std::string key = charMapFile + "_10_10_" + std::to_string(startCharacter);
        return FontAtlasCache::findFontAtlas(
            FontAtlasCache::generateFontName(key, 0, GlyphCollection::CUSTOM, false));
    }

    // Used both to open the image and as the first part of the atlas key.
    std::string charMapFile;
    // The bitmap font description, which names its image without a folder.
    std::string fntFile;
};

TEST_F(TextWidgetsTest, TextEdgeCases)
{
    runCases({
        {"a fresh text uses Thonburi at 10 as a system font, touch scaling off",
         []
         {
             ui::Text* text = ui::Text::create();
             EXPECT_EQ(text->getFontName(), "Thonburi");
             EXPECT_EQ(text->getFontSize(), 10);
             EXPECT_EQ(text->getType(), ui::Text::Type::SYSTEM);
             EXPECT_FALSE(text->isTouchScaleChangeEnabled());
             // The description is "Label", though the factory knows this widget as "Text".
             EXPECT_EQ(text->getDescription(), "Label");
         }},
        {"an existing font file is a TrueType font at the given size",
         []
         {
             ui::Text* text = ui::Text::create("hi", kFontFile, 20);
             // The type follows from the name given: one that leads to a file is TrueType,
             // anything else is taken as a system font.
             EXPECT_EQ(text->getType(), ui::Text::Type::TTF);
             EXPECT_EQ(text->getFontName(), kFontFile);
             EXPECT_EQ(labelOf(text)->getTTFConfig().fontSize, 20);
             EXPECT_EQ(labelOf(text)->getFontKind(), LabelFontKind::TTF);
         }},
        {"a name that is no file is a system font",
         []
         {
             ui::Text* text = ui::Text::create("hi", "NoSuchFace", 20);
             EXPECT_EQ(text->getType(), ui::Text::Type::SYSTEM);
             EXPECT_EQ(labelOf(text)->getSystemFontName(), "NoSuchFace");
             EXPECT_EQ(labelOf(text)->getSystemFontSize(), 20.0f);
         }},
        {"a system font does not glow",
         []
         {
             ui::Text* text = ui::Text::create("hi", "NoSuchFace", 20);
             // The call is accepted but has no effect, and the label's effect stays NORMAL.
             text->enableGlow(Color4B::RED);
             EXPECT_EQ(labelOf(text)->getCurrentEffect(), LabelEffectKind::NORMAL);
         }},
        {"touch scaling grows the label by a half while pressed",
         []
         {
             ui::Text* text = ui::Text::create("hi", kFontFile, 20);
             text->setTouchScaleChangeEnabled(true);
             // Highlighting stands in for a press, so no touch or scene is needed.
             text->setHighlighted(true);
             EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1.5f);
             EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), 1.5f);
             text->setHighlighted(false);
             EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1.0f);
             EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), 1.0f);
         }},
        {"a custom size wraps in whole points and the label is stretched to fill it, centred",
         []
         {
             ui::Text* text = ui::Text::create("hello", kFontFile, 20);
             text->ignoreContentAdaptWithSize(false);
             text->setContentSize(Size(100.7f, 40.2f));
             // The fitting happens in the visit; before it the label still has its old dimensions
             // and scale.
             text->visit(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0);
             Label* label = labelOf(text);
             // Wrapping uses 100 x 40, cut from 100.7 x 40.2. The scale then makes up the rest, so
             // that label size times scale is the full box, with its centre at (50.35, 20.1).
             EXPECT_EQ(label->getDimensions().width, 100);
             EXPECT_EQ(label->getDimensions().height, 40);
             EXPECT_NEAR(label->getContentSize().width * label->getScaleX(), 100.7f, 0.01f);
             EXPECT_NEAR(label->getContentSize().height * label->getScaleY(), 40.2f, 0.01f);
             EXPECT_NEAR(label->getPositionX(), 50.35f, 0.001f);
             EXPECT_NEAR(label->getPositionY(), 20.1f, 0.001f);
         }},
        {"an empty label keeps scale 1 and its place when fitted",
         []
         {
             ui::Text* text = ui::Text::create("", kFontFile, 20);
             labelOf(text)->setPosition(Vec2(7, 9));
             // A scale and a position that fitting would not produce: back at 1 shows that the
             // scale was reset, and (7, 9) shows that the place was left alone. An empty label has
             // no size to divide by.
             labelOf(text)->setScale(3.0f);
             text->ignoreContentAdaptWithSize(false);
             text->setContentSize(Size(100, 40));
             text->visit(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0);
             EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1.0f);
             EXPECT_EQ(labelOf(text)->getPosition(), Vec2(7, 9));
         }},
        {"area and content sizes become whole points only after clamping: NaN and negatives give 0",
         []
         {
             ui::Text* text = ui::Text::create("hello", kFontFile, 20);
             // Both values are clamped to 0 before they become whole numbers, as the direct
             // conversion to an unsigned type would be undefined.
             text->setTextAreaSize(Size(std::numeric_limits<float>::quiet_NaN(), -30.0f));
             EXPECT_EQ(text->getTextAreaSize(), Size::ZERO);
             // 1e12 stops at the largest 32-bit unsigned value, and 12.9 is cut to 12.
             text->setTextAreaSize(Size(1e12f, 12.9f));
             EXPECT_EQ(text->getTextAreaSize().width, static_cast<float>(std::numeric_limits<uint32_t>::max()));
             EXPECT_EQ(text->getTextAreaSize().height, 12.0f);
             text->ignoreContentAdaptWithSize(false);
             text->setContentSize(Size(std::numeric_limits<float>::quiet_NaN(), -4.0f));
             // The content size takes another path, through the fitting step, and has to be
             // clamped there too.
             text->visit(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0);
             EXPECT_EQ(labelOf(text)->getDimensions(), Size::ZERO);
         }},
        {"a clone copies font, text, alignment and area but no effect",
         []
         {
             ui::Text* model = ui::Text::create("copy me", kFontFile, 24);
             model->setTextHorizontalAlignment(TextHAlignment::RIGHT);
             model->setTextAreaSize(Size(200, 50));
             model->setTouchScaleChangeEnabled(true);
             // Set on the model so that NORMAL on the copy shows that effects are left behind.
             model->enableOutline(Color4B::RED, 2);
             auto* copy = static_cast<ui::Text*>(model->clone());
             EXPECT_EQ(copy->getString(), "copy me");
             EXPECT_EQ(copy->getFontSize(), 24);
             EXPECT_EQ(copy->getType(), ui::Text::Type::TTF);
             EXPECT_EQ(copy->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
             EXPECT_EQ(copy->getTextAreaSize(), Size(200, 50));
             EXPECT_TRUE(copy->isTouchScaleChangeEnabled());
             EXPECT_EQ(labelOf(copy)->getCurrentEffect(), LabelEffectKind::NORMAL);
         }},
    });
}

TEST_F(TextWidgetsTest, CharMapAndBitmapFontEdgeCases)
{
    runCases({
        {"the start character is the first byte as a signed char, 0 when empty",
         [this]
         {
             // The byte C3 is 195, which as a signed char is 195 - 256 = -61.
             const std::pair<const char*, int> starts[] = {{"", 0}, {".", 46}, {"\xC3\xA9", -61}};
             for (const auto& [start, expected] : starts)
             {
                 ui::TextAtlas* atlas = ui::TextAtlas::create("./", charMapFile, 10, 10, start);
                 ASSERT_NE(atlas, nullptr);
                 // Comes first because two null atlases would compare equal in the next check. On
                 // failure it leaves this case only.
                 ASSERT_NE(cachedCharMap(expected), nullptr) << expected;
                 EXPECT_EQ(labelOf(atlas)->getFontAtlas(), cachedCharMap(expected)) << expected;
             }
         }},
        {"a char-map text takes the label's size and stretches the label to a size of its own",
         [this]
         {
             // The map starts at "." (46), so "." is cell 0 and "/" (47) is cell 1: the text uses
             // both cells and is 20 x 10.
             ui::TextAtlas* atlas = ui::TextAtlas::create("./", charMapFile, 10, 10, ".");
             EXPECT_EQ(atlas->getContentSize(), Size(20, 10));
             EXPECT_EQ(atlas->getString(), "./");
             EXPECT_EQ(atlas->getStringLength(), 2);
             atlas->ignoreContentAdaptWithSize(false);
             atlas->setContentSize(Size(40, 30));
             // Applies the new size directly, without a visit: 40 / 20 gives 2, 30 / 10 gives 3,
             // and the centre is (20, 15).
             atlas->adaptRenderers();
             EXPECT_FLOAT_EQ(labelOf(atlas)->getScaleX(), 2.0f);
             EXPECT_FLOAT_EQ(labelOf(atlas)->getScaleY(), 3.0f);
             EXPECT_EQ(labelOf(atlas)->getPosition(), Vec2(20, 15));
         }},
        {"a stretched char-map text given back its label's size shows the label unscaled, centred on it",
         [this]
         {
             ui::TextAtlas* atlas = ui::TextAtlas::create("./", charMapFile, 10, 10, ".");
             // The label is two 10-point cells: 20 x 10. Each size is stretched to, then given up.
             const std::pair<Size, Vec2> stretches[] = {{Size(60, 50), Vec2(3, 5)}, {Size(10, 40), Vec2(0.5f, 4)}};
             // 60 x 50 over 20 x 10 gives scales 3 and 5, while 10 x 40 gives 0.5 and 4, so both
             // growing and shrinking are undone.
             for (const auto& [size, scale] : stretches)
             {
                 atlas->ignoreContentAdaptWithSize(false);
                 atlas->setContentSize(size);
                 atlas->adaptRenderers();
                 EXPECT_FLOAT_EQ(labelOf(atlas)->getScaleX(), scale.x) << size.width;
                 EXPECT_FLOAT_EQ(labelOf(atlas)->getScaleY(), scale.y) << size.width;
                 // From here the widget takes the label's size again. That must be the unscaled 20
                 // x 10, or the earlier stretch would live on in the widget's size.
                 atlas->ignoreContentAdaptWithSize(true);
                 atlas->adaptRenderers();
                 EXPECT_EQ(atlas->getContentSize(), Size(20, 10)) << size.width;
                 EXPECT_FLOAT_EQ(labelOf(atlas)->getScaleX(), 1.0f) << size.width;
                 EXPECT_FLOAT_EQ(labelOf(atlas)->getScaleY(), 1.0f) << size.width;
                 EXPECT_EQ(labelOf(atlas)->getPosition(), Vec2(10, 5)) << size.width;
             }
         }},
        {"a char-map clone takes the stored values",
         [this]
         {
             ui::TextAtlas* atlas = ui::TextAtlas::create("./", charMapFile, 10, 10, ".");
             auto* copy = static_cast<ui::TextAtlas*>(atlas->clone());
             EXPECT_EQ(copy->getString(), "./");
             // The same atlas object, not an equal one: file, cell size and start character were
             // all carried over, so both share one cache entry.
             EXPECT_EQ(labelOf(copy)->getFontAtlas(), labelOf(atlas)->getFontAtlas());
         }},
        {"a bitmap-font text holds its text unshown until a font file comes",
         [this]
         {
             ui::TextBMFont* text = ui::TextBMFont::create();
             // Kept for comparison: text set without a font must not change the widget's size.
             const Size before = text->getContentSize();
             text->setString("ab");
             EXPECT_EQ(text->getString(), "ab");
             EXPECT_EQ(labelOf(text)->getString(), "");
             EXPECT_EQ(text->getContentSize(), before);
             // Loading the font also hands the waiting text to the label, and two letters of 10
             // make the width 20.
             text->setFntFile(fntFile);
             EXPECT_EQ(labelOf(text)->getString(), "ab");
             EXPECT_EQ(text->getContentSize().width, 20.0f);
         }},
        {"an empty font file name changes nothing",
         []
         {
             ui::TextBMFont* text = ui::TextBMFont::create();
             text->setString("ab");
             text->setFntFile("");
             EXPECT_EQ(labelOf(text)->getString(), "");
             // Repeated to show that a second empty name is ignored as well.
             text->setFntFile("");
             EXPECT_EQ(labelOf(text)->getBMFontFilePath(), "");
         }},
        {"create sets the font file first, the text second, and a clone does the same",
         [this]
         {
             // With the text set first the label would have no font to show it in; this order
             // shows it at once.
             ui::TextBMFont* text = ui::TextBMFont::create("ba", fntFile);
             EXPECT_EQ(labelOf(text)->getString(), "ba");
             auto* copy = static_cast<ui::TextBMFont*>(text->clone());
             EXPECT_EQ(labelOf(copy)->getString(), "ba");
             EXPECT_EQ(copy->getContentSize(), text->getContentSize());
         }},
        {"descriptions and factory names",
         []
         {
             EXPECT_EQ(ui::TextAtlas::create()->getDescription(), "TextAtlas");
             EXPECT_EQ(ui::TextBMFont::create()->getDescription(), "TextBMFont");
             for (const char* name : {"Text", "TextAtlas", "TextBMFont"})
             {
                 Ref* made = ObjectFactory::getInstance()->createObject(name);
                 auto* widget = dynamic_cast<ui::Widget*>(made);
                 ASSERT_NE(widget, nullptr) << name;
                 // A renderer of its own shows that the widget was fully set up, not merely
                 // constructed.
                 EXPECT_NE(widget->getVirtualRenderer(), widget) << name;
                 EXPECT_TRUE(PoolManager::getInstance()->isObjectInPools(made)) << name;
                 // One reference, held by the pool: a caller that wants to keep the object must
                 // retain it or add it to a parent.
                 EXPECT_EQ(made->getReferenceCount(), 1u) << name;
             }
             EXPECT_NE(dynamic_cast<ui::TextAtlas*>(ObjectFactory::getInstance()->createObject("TextAtlas")),
                       nullptr);
         }},
    });
}

// A text with a size of its own wraps inside that box and is centred on it: white DejaVu glyphs
// start at the box's top left and never leave the box.
TEST_F(TextWidgetsTest, ASizedTextDrawsInsideItsBox)
{
    // The box covers (100, 100) to (300, 200), and two letters at size 20 fill only a small part
    // of it.
    ui::Text* text = ui::Text::create("MM", kFontFile, 20);
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(200, 100));
    text->setAnchorPoint(Vec2::ZERO);
    text->setPosition(Vec2(100, 100));
    showInNewScene(director, text);

    // Takes two opposite corners and counts the bright pixels between them. The text is white, so
    // the red byte of each RGBA group is enough.
    auto litInside = [](int x0, int y0, int x1, int y1)
    {
        int lit = 0;
        const std::vector<std::uint8_t> rgba = HeadlessGL::readPixels(x0, y0, x1 - x0, y1 - y0);
        // Written as i + 3 < size, so that an empty read gives no turns; size - 3 would wrap
        // around for an unsigned size.
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            lit += rgba[i] > 128 ? 1 : 0;
        return lit;
    };
    // The upper left of the box holds the glyphs. Its lower half and the bands below and above it
    // across the view must stay dark.
    EXPECT_GT(litInside(100, 170, 150, 200), 50);
    EXPECT_EQ(litInside(100, 100, 300, 150), 0);
    EXPECT_EQ(litInside(0, 0, 640, 100), 0);
    EXPECT_EQ(litInside(0, 200, 640, 400), 0);
}

TEST_F(TextWidgetsTest, ATrailingSpaceWidensASystemFontText)
{
    // A family name, no file: the machine's DejaVu Sans, of which kFontFile is a copy.
    const float bare = ui::Text::create("Alice:", "DejaVu Sans", 24)->getContentSize().width;
    // Guards the differences below: if the font gave no width, they would mean nothing.
    ASSERT_GT(bare, 0.0f);
    const float space = advanceInFont(' ', 24);
    // The text's bitmap is whole pixels wide.
    EXPECT_NEAR(ui::Text::create("Alice: ", "DejaVu Sans", 24)->getContentSize().width - bare, space, 1.0f);
    // Each space counts, so two of them add twice the advance, within the same one pixel of
    // rounding.
    EXPECT_NEAR(ui::Text::create("Alice:  ", "DejaVu Sans", 24)->getContentSize().width - bare, 2 * space, 1.0f);
}

TEST_F(TextWidgetsTest, ASystemFontTextIsLaidOutOnceWhenFirstMeasuredOrDrawn)
{
    // Each system-font layout renders a new text sprite.
    const std::vector<std::function<void(ui::Text*)>> firstUses = {
        [](ui::Text* text) { text->getContentSize(); },
        [](ui::Text* text) { text->getBoundingBox(); },
        [](ui::Text* text) { text->getRightBoundary(); },
        [](ui::Text* text) { text->visit(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0); },
    };
    for (size_t use = 0; use < firstUses.size(); ++use)
    {
        SCOPED_TRACE(use);
        // A new text for each way of use, because the first use ends the state being tested.
        ui::Text* text = ui::Text::create("Hello", "", 30);
        text->setTextHorizontalAlignment(TextHAlignment::CENTER);
        // Changed after creation and after the alignment, so that a layout made too early would
        // have had several chances to appear.
        text->setString("Hello again");
        EXPECT_EQ(labelOf(text)->getTextSprite(), nullptr) << "nothing is laid out before it is needed";
        firstUses[use](text);
        Sprite* laidOut = labelOf(text)->getTextSprite();
        ASSERT_NE(laidOut, nullptr);
        // The size must be that of the final string; a label made directly with the same text and
        // font gives the value to match.
        EXPECT_EQ(text->getContentSize(), Label::createWithSystemFont("Hello again", "", 30)->getContentSize());
        text->visit(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0);
        // Comparing the pointers works because a second layout would have put a new sprite in
        // place of this one.
        EXPECT_EQ(labelOf(text)->getTextSprite(), laidOut);
    }
}

} // namespace
} // namespace tesmo::test
