/*
 * Draws labels of the four font kinds and judges them by counting and locating pixels of a given
 * colour. The fixture builds on LabelTest: ttf and pagedLabel make labels at known places,
 * drawAndRead renders one node over black, and letterOnSecondPage finds a glyph that lies on a
 * later texture page. The tests cover effects, atlas purges, letter sprites, attempts to add or
 * remove a label's children, and blending after a font change. Since layout is put off until it is
 * needed, several tests ask for the content size first, so that page nodes and letter records
 * exist.
 */
#include "core/Scene.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/LabelFixtures.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Side of the square read from the screen's lower left corner. bounds works out its offsets from
// it, so it can only be given pixels that draw returned.
constexpr int kArea = 300;

bool red(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // The limits leave out faint edge pixels: red mixed half with black is about 127 and doesn't
    // count. White is kept out by its green and blue.
    return r > 150 && g < 80 && b < 80;
}

bool white(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return r > 150 && g > 150 && b > 150;
}

// Bounds of the pixels passing the test in a kArea x kArea read: left, bottom, right, top.
template <typename Test>
std::vector<int> bounds(const std::vector<std::uint8_t>& rgba, Test test)
{
    // The box starts inside out, so the first passing pixel sets all four sides. When none passes,
    // right and top stay -1, which callers look for before they compare sides.
    std::vector<int> box = {kArea, kArea, -1, -1};
    for (int y = 0; y < kArea; ++y)
        for (int x = 0; x < kArea; ++x)
        {
            // Four bytes a pixel, rows from the bottom: the pixel at (20, 20) starts at (20 * 300
            // + 20) * 4 = 24080.
            const size_t i = (static_cast<size_t>(y) * kArea + static_cast<size_t>(x)) * 4;
            if (!test(rgba[i], rgba[i + 1], rgba[i + 2]))
                continue;
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        }
    return box;
}

class LabelDrawingTest : public LabelTest
{
protected:
    // Puts the label's lower left corner at (20, 20), which leaves a margin on the left and below
    // where ink outside the content box can be seen.
    Label* ttf(const std::string& text, float size)
    {
        Label* label = Label::createWithTTF(text, kFontFile, size);
        // An ASSERT can't be used in a function that returns a value. A failure is recorded here
        // and null goes back to the caller.
        EXPECT_NE(label, nullptr);
        if (label != nullptr)
        {
            label->setAnchorPoint(Vec2::ZERO);
            label->setPosition(Vec2(20, 20));
        }
        return label;
    }

    std::vector<std::uint8_t> draw(Node* node) { return drawAndRead(node, 0, 0, kArea, kArea); }

    // A multi-page label: large glyphs of many letters.
    Label* pagedLabel()
    {
        Label* label = Label::createWithTTF("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", kFontFile, 90);
        label->setAnchorPoint(Vec2::ZERO);
        label->setMaxLineWidth(600);
        // The text has no space to break at; without this the 52 letters would run on in one line
        // past the width of 600.
        label->setLineBreakWithoutSpace(true);
        // Asking for the size lays the text out, so callers find the page nodes and letter records
        // filled in.
        label->getContentSize();
        return label;
    }

    // The screen box of the first shown letter on a page beyond the first: x, y, width, height.
    static std::vector<int> letterOnSecondPage(Label* label, int* index)
    {
        // The box equals screen pixels only while the label stands unscaled at the origin, as
        // pagedLabel leaves it.
        const auto& infos = label->getLetterInfos();
        for (int i = 0; i < label->getShownLetterCount(); ++i)
        {
            const Label::LetterInfo& info = infos[static_cast<size_t>(i)];
            // Page numbers start at 0, so 1 and above lie beyond the first page. Narrow letters
            // are passed over because the tests need a good number of lit pixels in the box.
            if (info.def.validDefinition && info.def.textureID >= 1 && info.def.width > 8)
            {
                *index = i;
                // A record's position is the glyph's top left corner, so its height is taken off
                // to get the bottom.
                return {static_cast<int>(info.position.x), static_cast<int>(info.position.y - info.def.height),
                        static_cast<int>(info.def.width), static_cast<int>(info.def.height)};
            }
        }
        // No such letter: the box is empty and the index is left as it was, so callers check for
        // four values before they use either.
        return {};
    }
};

TEST_F(LabelDrawingTest, TrueTypeTextDrawsTheTextColourInsideItsBoxOnly)
{
    Label* label = ttf("Hi", 40);
    label->setTextColor(Color4B::RED);
    const Size size = label->getContentSize();
    const auto pixels = draw(label);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < kArea; ++y)
        for (int x = 0; x < kArea; ++x)
        {
            const size_t i = (static_cast<size_t>(y) * kArea + static_cast<size_t>(x)) * 4;
            const bool in = x >= 20 && x < 20 + size.width && y >= 20 && y < 20 + size.height;
            // The two counts are uneven on purpose: inside the box a pixel must be strongly red,
            // while outside it the faintest trace of any colour is an error.
            const bool any = pixels[i] + pixels[i + 1] + pixels[i + 2] > 0;
            if (in && red(pixels[i], pixels[i + 1], pixels[i + 2]))
                ++inside;
            if (!in && any)
                ++outside;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(LabelDrawingTest, APageDrawIsCountedOnce)
{
    Label* label = ttf("Hi", 40);
    draw(label);
    // The counters are read after the one frame that draw rendered. Both letters lie on the same
    // page, so they share one batch.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 12) << "two letters, six indices each";
}

TEST_F(LabelDrawingTest, AnOutlineDrawsABandAroundTheGlyphsAndGoesAgain)
{
    Label* label = ttf("Hi", 40);
    // The text is white, so red pixels found later can come only from the outline.
    EXPECT_EQ(countPixels(draw(label), red), 0);
    label->enableOutline(Color4B::RED, 2);
    EXPECT_EQ(label->getCurrentEffect(), LabelEffectKind::OUTLINE);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
    EXPECT_GT(countPixels(draw(label), red), 30);
    EXPECT_GT(countPixels(draw(label), white), 30) << "the glyphs keep the text colour";

    label->disableEffect();
    // The whole configuration is compared, so the outline size has to be back at its default along
    // with the font and size.
    EXPECT_EQ(label->getTTFConfig(), TTFConfig(kFontFile, 40));
    EXPECT_EQ(countPixels(draw(label), red), 0);

    label->enableOutline(Color4B::BLUE, 0);
    EXPECT_EQ(label->getCurrentEffect(), LabelEffectKind::NORMAL) << "size 0 changes only the colour";
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
}

TEST_F(LabelDrawingTest, TheShadowSitsAtItsOffsetAndItsBlurIsIgnored)
{
    Label* label = ttf("I", 60);
    // y grows upwards, so the height of -2 puts the shadow below the text.
    label->enableShadow(Color4B::RED, Size(2, -2), 0);
    const auto sharp = draw(label);
    const std::vector<int> text = bounds(sharp, white);
    const std::vector<int> shadow = bounds(sharp, red);
    ASSERT_GE(text[2], 0);
    ASSERT_GE(shadow[2], 0);
    // Only the right and bottom edges are compared. The shadow shows there, while the text drawn
    // over it hides its left and top edges.
    EXPECT_NEAR(shadow[2] - text[2], 2, 1) << "right";
    EXPECT_NEAR(text[1] - shadow[1], 2, 1) << "down";

    Label* blurred = ttf("I", 60);
    blurred->enableShadow(Color4B::RED, Size(2, -2), 5);
    // Equal down to the last byte, although only the second label asked for a blur of 5.
    EXPECT_EQ(draw(blurred), sharp);

    // The offset is turned into pixels when it is set: 2 points at a factor of 2 are stored as 4.
    // Putting the factor back to 1 afterwards doesn't change the stored value.
    director->setContentScaleFactor(2.0f);
    ProbeLabel* probe = ProbeLabel::make();
    probe->enableShadow(Color4B::BLACK, Size(2, -2), 5);
    director->setContentScaleFactor(1.0f);
    EXPECT_EQ(probe->shadowOffset().width, 4.0f);
    EXPECT_EQ(probe->shadowOffset().height, -4.0f);
    EXPECT_EQ(probe->shadowBlur(), 0);
}

TEST_F(LabelDrawingTest, AGlowDrawsTheEffectColourOutsideTheEdgeOfTrueTypeLabelsOnly)
{
    // The low limit for red and green lets a faint glow count, and the limit on blue keeps the
    // white glyphs out.
    const auto yellow = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) { return r > 60 && g > 60 && b < 30; };
    Label* label = ttf("O", 40);
    EXPECT_EQ(countPixels(draw(label), yellow), 0);
    label->enableGlow(Color4B::YELLOW);
    EXPECT_EQ(label->getCurrentEffect(), LabelEffectKind::GLOW);
    EXPECT_GT(countPixels(draw(label), yellow), 20);

    Label* bitmap = Label::createWithBMFont(fntFile, "cd");
    bitmap->enableGlow(Color4B::YELLOW);
    // The call is ignored for a bitmap font, and the label stays without an effect.
    EXPECT_EQ(bitmap->getCurrentEffect(), LabelEffectKind::NORMAL);
}

TEST_F(LabelDrawingTest, BitmapFontCharMapAndSystemFontLabelsDraw)
{
    Label* bitmap = Label::createWithBMFont(fntFile, "cd");
    bitmap->setAnchorPoint(Vec2::ZERO);
    // Each glyph is a filled box drawn at its own size, so two letters light exactly 2 * 10 * 10 =
    // 200 pixels.
    EXPECT_EQ(countPixels(draw(bitmap), lit), 2 * kBox * kBox);

    writePng("cells.png", 100, 10);
    // An image 100 wide and 10 high holds ten cells in one row, which serve "0" to "9".
    Label* charMap = Label::createWithCharMap("cells.png", 10, 10, '0');
    ASSERT_NE(charMap, nullptr);
    charMap->setString("0123");
    charMap->setAnchorPoint(Vec2::ZERO);
    EXPECT_EQ(countPixels(draw(charMap), lit), 4 * 100);

    Label* system = Label::createWithSystemFont("Hi", "DejaVu Sans", 30);
    system->setAnchorPoint(Vec2::ZERO);
    EXPECT_GT(countPixels(draw(system), lit), 50);
    // A system font's text is one picture shown by a sprite, with no letter quads behind it, and
    // the label reports a line height of 0.
    EXPECT_NE(system->getTextSprite(), nullptr);
    EXPECT_EQ(system->getLineHeight(), 0.0f);
}

TEST_F(LabelDrawingTest, AnEmptyStringIssuesNoRenderCommand)
{
    for (Label* label : {ttf("", 30), Label::createWithBMFont(fntFile, ""), Label::createWithSystemFont("", "x", 20)})
    {
        label->visit(director->getRenderer(), Mat4::IDENTITY, 0);
        // The queue has to be looked at between visit and render, while commands would still be
        // waiting in it.
        EXPECT_EQ(director->getRenderer()->getRenderQueueSize(0), 0);
        director->getRenderer()->render();
    }
    Label* system = Label::createWithSystemFont("", "x", 20);
    // Laying out an empty text makes no sprite, so callers of getTextSprite have to expect null.
    system->updateContent();
    EXPECT_EQ(system->getTextSprite(), nullptr);
    EXPECT_EQ(system->getContentSize(), Size::ZERO);
}

TEST_F(LabelDrawingTest, EveryPageDrawsAlsoAfterAPurgeAndWithAnOutline)
{
    Label* label = pagedLabel();
    ASSERT_GE(label->getPageBatchNodes().size(), 2u);
    int index = -1;
    // The box is found before the purge and used on the picture drawn ahead of it, which shows
    // that the second page really has ink.
    const std::vector<int> box = letterOnSecondPage(label, &index);
    ASSERT_EQ(box.size(), 4u);
    const auto before = drawAndRead(label, 0, 0, 640, 960);
    const auto letter = [&](const std::vector<std::uint8_t>& screen)
    {
        int count = 0;
        for (int y = box[1]; y < box[1] + box[3]; ++y)
            for (int x = box[0]; x < box[0] + box[2]; ++x)
                count += lit(screen[(static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4],
                             screen[(static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4 + 1],
                             screen[(static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4 + 2]);
        return count;
    };
    EXPECT_GT(letter(before), 20) << "a letter of the second page";

    // Off stage the purge notice is missed: the next visit lays the text out again.
    FontAtlasCache::purgeCachedData();
    const auto after = drawAndRead(label, 0, 0, 640, 960);
    EXPECT_EQ(after, before);
    // Page 0 is left out of the comparison. A node still holding a texture from before the purge
    // would fail here even if the picture looked right.
    for (size_t page = 1; page < label->getPageBatchNodes().size(); ++page)
        EXPECT_EQ(label->getPageBatchNodes()[page]->getTexture(),
                  label->getFontAtlas()->getTexture(static_cast<int>(page)));

    label->enableOutline(Color4B::RED, 1);
    // The outline needs other glyphs, so the text is laid out again and the letter is looked up
    // afresh: the earlier box and index belong to the old layout.
    label->getContentSize();
    ASSERT_GE(label->getPageBatchNodes().size(), 2u);
    const std::vector<int> outlinedBox = letterOnSecondPage(label, &index);
    ASSERT_EQ(outlinedBox.size(), 4u);
    const auto outlined = drawAndRead(label, 0, 0, 640, 960);
    int count = 0;
    for (int y = outlinedBox[1]; y < outlinedBox[1] + outlinedBox[3]; ++y)
        for (int x = outlinedBox[0]; x < outlinedBox[0] + outlinedBox[2]; ++x)
        {
            const size_t i = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4;
            count += lit(outlined[i], outlined[i + 1], outlined[i + 2]);
        }
    EXPECT_GT(count, 20) << "an outlined letter of the second page";
}

TEST_F(LabelDrawingTest, APurgeOfAnotherAtlasChangesNothingAndAStagedLabelHearsItsOwn)
{
    Label* small = ttf("Hi", 20);
    small->retain(); // the frame loop drains the pool
    const auto before = draw(small);
    Label* paged = pagedLabel();
    ASSERT_GE(paged->getPageBatchNodes().size(), 2u);
    // Read once both labels are laid out, so that only the purge below could change it.
    const unsigned int purges = small->getFontAtlas()->getPurgeCount();

    Scene* scene = Scene::create();
    scene->addChild(paged);
    director->runWithScene(scene);
    pass();
    pass();
    // A label gets the purge notice only while it is on stage, so this has to hold before the
    // purge.
    ASSERT_TRUE(paged->isRunning());
    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(small->getFontAtlas()->getPurgeCount(), purges);
    EXPECT_EQ(draw(small), before);
    // The staged label heard the notice and laid its text out again at once.
    ASSERT_GE(paged->getFontAtlas()->getTextures().size(), 2u);
    // Nothing has visited or measured the staged label since the purge, so matching textures mean
    // that it renewed them itself.
    for (size_t page = 1; page < paged->getPageBatchNodes().size(); ++page)
        EXPECT_EQ(paged->getPageBatchNodes()[page]->getTexture(),
                  paged->getFontAtlas()->getTexture(static_cast<int>(page)));
    small->release();
}

TEST_F(LabelDrawingTest, LettersAreSpritesThatMoveOnlyTheirOwnPixels)
{
    // Letter i covers x from 10 * i to 10 * i + 10. Its box lies one pixel below the top of a 12
    // high line, so y runs from 1 to 11; "e" is therefore at (20, 1).
    Label* label = Label::createWithBMFont(fntFile, "cde");
    label->setAnchorPoint(Vec2::ZERO);
    Sprite* letter = label->getLetter(2);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(label->getLetter(2), letter) << "one sprite per letter";
    EXPECT_EQ(label->getLetter(-1), nullptr);
    EXPECT_EQ(label->getLetter(3), nullptr);
    // A system-font label has no single letters to hand out.
    EXPECT_EQ(Label::createWithSystemFont("cde", "x", 20)->getLetter(0), nullptr);

    // The sprite's position overrides the layout: 40 higher, the box moves from y = 1 to y = 41.
    letter->setPosition(letter->getPosition() + Vec2(0, 40));
    EXPECT_EQ(countPixels(drawAndRead(label, 20, 1, 10, 10), lit), 0) << "its old place is empty";
    EXPECT_EQ(countPixels(drawAndRead(label, 20, 41, 10, 10), lit), 100) << "it is drawn where it went";
    EXPECT_EQ(countPixels(drawAndRead(label, 0, 1, 20, 10), lit), 200) << "the others stay";

    label->setString("cdf");
    // The sprite belongs to the index, not to the character. It now shows "f" and keeps the place
    // it was moved to.
    EXPECT_EQ(label->getLetter(2), letter);
    EXPECT_EQ(countPixels(drawAndRead(label, 20, 41, 10, 10), lit), 100) << "also after setString";
    EXPECT_EQ(countPixels(drawAndRead(label, 20, 1, 10, 10), lit), 0);

    // Kept alive so that its parent can still be asked for after the label has let it go.
    letter->retain();
    label->setString("c");
    EXPECT_EQ(countPixels(draw(label), lit), 100);
    EXPECT_EQ(letter->getParent(), nullptr) << "a letter whose record is gone leaves";
    letter->release();
}

TEST_F(LabelDrawingTest, ALetterOnTheSecondPageIsFoundAgainAndMovesAlone)
{
    Label* label = pagedLabel();
    int index = -1;
    const std::vector<int> box = letterOnSecondPage(label, &index);
    ASSERT_EQ(box.size(), 4u);
    Sprite* letter = label->getLetter(index);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->getParent(), label->getPageBatchNodes()[1]);
    EXPECT_EQ(label->getLetter(index), letter);

    const auto before = drawAndRead(label, box[0], box[1], box[2], box[3]);
    // 2000 points up is above the 960 high screen, so the letter leaves the picture altogether.
    letter->setPosition(letter->getPosition() + Vec2(0, 2000));
    const auto after = drawAndRead(label, box[0], box[1], box[2], box[3]);
    // The drop is measured rather than an empty box, since ink of neighbouring letters may reach
    // into it.
    EXPECT_GT(countPixels(before, lit), countPixels(after, lit) + 20);
}

TEST_F(LabelDrawingTest, ALetterOnAnyPageTakesNoChildrenSoTheTextDrawsAsBefore)
{
    Label* bitmap = Label::createWithBMFont(fntFile, "cde");
    bitmap->setAnchorPoint(Vec2::ZERO);
    Label* paged = pagedLabel();
    int secondPageLetter = -1;
    ASSERT_EQ(letterOnSecondPage(paged, &secondPageLetter).size(), 4u);
    // One letter from the first page and one from a later page, because their sprites hang under
    // different page nodes.
    const struct
    {
        Label* label;
        int letter;
    } cases[] = {{bitmap, 1}, {paged, secondPageLetter}};
    for (const auto& c : cases)
    {
        Sprite* letter = c.label->getLetter(c.letter);
        ASSERT_NE(letter, nullptr);
        const auto before = drawAndRead(c.label, 0, 0, 640, 960);
        Sprite* nested = Sprite::create();
        nested->addChild(Sprite::create());
        // Both forms of addChild are tried, by tag and by name, with a node that has a child of
        // its own. Each must leave it without a parent.
        letter->addChild(nested);
        letter->addChild(nested, 0, std::string("name"));
        EXPECT_EQ(letter->getChildrenCount(), 0) << c.letter;
        EXPECT_EQ(nested->getParent(), nullptr);
        // Nor does the page the letter lies on.
        Node* page = letter->getParent();
        // The letter itself is a child of the page, so the count is compared with the one before
        // instead of with zero.
        const ssize_t pageChildren = page->getChildrenCount();
        page->addChild(nested);
        EXPECT_EQ(page->getChildrenCount(), pageChildren) << c.letter;
        EXPECT_EQ(drawAndRead(c.label, 0, 0, 640, 960), before) << c.letter;
    }
}

TEST_F(LabelDrawingTest, ChildRemovalsLeaveNoFreedNodeAndTheTextDrawsAgain)
{
    Label* bitmap = Label::createWithBMFont(fntFile, "cd");
    bitmap->setAnchorPoint(Vec2::ZERO);
    // Makes a letter sprite first, so that removeAllChildren has one to take away. The 200 pixels
    // below show both letters drawn from the layout again.
    ASSERT_NE(bitmap->getLetter(0), nullptr);
    bitmap->removeAllChildren();
    EXPECT_EQ(countPixels(draw(bitmap), lit), 200);

    Label* system = Label::createWithSystemFont("Hi", "DejaVu Sans", 30);
    system->setAnchorPoint(Vec2::ZERO);
    system->getContentSize();
    // -1 is the tag of a node that was given none, so this can reach the sprite the label made for
    // itself. The size was asked for above so that this sprite exists.
    system->removeChildByTag(-1);
    EXPECT_GT(countPixels(draw(system), lit), 50);
    system->getTextSprite()->removeFromParent();
    EXPECT_GT(countPixels(draw(system), lit), 50);

    Label* paged = pagedLabel();
    // Takes away a page node the label still relies on. The next draw has to bring the number of
    // pages back to at least two.
    paged->getPageBatchNodes()[1]->removeFromParent();
    EXPECT_GE(countPixels(drawAndRead(paged, 0, 0, 640, 960), lit), 100);
    EXPECT_GE(paged->getPageBatchNodes().size(), 2u);
    paged->removeAllChildren();
    EXPECT_GE(countPixels(drawAndRead(paged, 0, 0, 640, 960), lit), 100);

    const ssize_t children = bitmap->getChildrenCount();
    bitmap->addChild(Sprite::create());
    EXPECT_EQ(bitmap->getChildrenCount(), children) << "nobody else adds children";
}

TEST_F(LabelDrawingTest, ALabelSwitchedToAnotherFontBlendsAsOneMadeWithIt)
{
    // An image loaded through the cache has its alpha multiplied in and the plain texture doesn't,
    // so the two need different blend functions.
    Texture2D* premultiplied = director->getTextureCache()->addImage(writePng("cells.png", 64, 64));
    Texture2D* plain = plainTexture(64, 64);
    ASSERT_TRUE(premultiplied->hasPremultipliedAlpha());
    ASSERT_FALSE(plain->hasPremultipliedAlpha());
    struct Case
    {
        const char* name;
        Texture2D* first;
        Texture2D* second;
        BlendFunc expected;
    };
    const Case cases[] = {
        {"to plain", premultiplied, plain, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"to premultiplied", plain, premultiplied, BlendFunc::ALPHA_PREMULTIPLIED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The label made with the second texture is the yardstick. The other starts with the first
        // texture, so a blend function left over from it would show.
        Label* made = Label::createWithCharMap(c.second, 16, 16, 65);
        Label* switched = Label::createWithCharMap(c.first, 16, 16, 65);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(switched, nullptr);
        ASSERT_TRUE(switched->setCharMap(c.second, 16, 16, 65));
        EXPECT_EQ(made->getBlendFunc(), c.expected);
        EXPECT_EQ(switched->getBlendFunc(), c.expected);
        EXPECT_EQ(switched->getTexture(), c.second);
    }
}

} // namespace
} // namespace tesmo::test
