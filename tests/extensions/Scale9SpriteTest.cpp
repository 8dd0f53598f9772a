/*
 * Checks how Scale9Sprite cuts an image into nine slices, places and stretches them, and reacts to
 * changed insets, sources and sizes. A test writes a PNG or builds a texture, makes a sprite from
 * it, then reads the slices' texture rects, positions and scales. Texture rects are read straight
 * after a slicing, but positions and scales only after layOut() or show(), because the placing
 * happens during a visit. Texture rects count y down from the image's top, while node positions
 * and pixel reads count y up from the bottom. The last test draws a whole frame and reads its
 * colours back.
 */
#include "extensions/Scale9Sprite.h"

#include "renderer/Renderer.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteBatchNode.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tesmo::test
{
namespace
{

using extension::Scale9Sprite;

class Scale9SpriteTest : public SpriteResources
{
protected:
    // Lays the slices out as the next visit would, leaving no draw queued for objects that may
    // be gone before a frame renders.
    static void layOut(Scale9Sprite* sprite)
    {
        Renderer scratch;
        sprite->visit(&scratch, Mat4::IDENTITY, 0);
    }

    static SpriteBatchNode* batchOf(int width, int height)
    {
        return SpriteBatchNode::createWithTexture(plainTexture(width, height), 9);
    }

    // Runs `action`, returning what it logged.
    template<typename Action>
    static std::string loggedBy(Action action)
    {
        ::testing::internal::CaptureStdout();
        // A fatal assertion inside `action` returns from the lambda alone, so the capture is still
        // ended on the next line. The caller then runs on after the failure.
        action();
        return ::testing::internal::GetCapturedStdout();
    }
};

void expectSize(const Node* node, float width, float height)
{
    EXPECT_FLOAT_EQ(node->getContentSize().width, width);
    EXPECT_FLOAT_EQ(node->getContentSize().height, height);
}

void expectPosition(const Node* node, float x, float y)
{
    EXPECT_FLOAT_EQ(node->getPosition().x, x);
    EXPECT_FLOAT_EQ(node->getPosition().y, y);
}

TEST_F(Scale9SpriteTest, AnEmptySpriteIgnoresEverythingButItsSize)
{
    // From create() and from a script's new(), which runs no initialiser.
    Scale9Sprite* made = Scale9Sprite::create();
    // Built without any init call, so the setters below meet nothing but what the constructor
    // left. It is handed to the autorelease pool because no parent will own it.
    auto* bare = new Scale9Sprite();
    bare->autorelease();
    for (Scale9Sprite* sprite : {made, bare})
    {
        sprite->setColor(Color3B(1, 2, 3));
        sprite->setOpacity(7);
        sprite->setOpacityModifyRGB(true);
        sprite->setCapInsets(Rect(1, 1, 1, 1));
        // The one inset that must survive: it is read back as 4 at the end of the loop, while the
        // colour, opacity and opacity flag set above are dropped.
        sprite->setInsetLeft(4);
        sprite->setSpriteFrame(nullptr);
        sprite->setPreferredSize(Size(40, 30));
        // Even an empty sprite must return a sprite here, not null, since the result is
        // dereferenced at once.
        EXPECT_EQ(sprite->resizableSpriteWithCapInsets(Rect(1, 2, 3, 4))->getBatchNode(), nullptr);
        layOut(sprite);
        EXPECT_EQ(sprite->getBatchNode(), nullptr);
        EXPECT_EQ(sprite->getCentre(), nullptr);
        EXPECT_EQ(sprite->getChildrenCount(), 0);
        EXPECT_EQ(sprite->getColor(), Color3B::WHITE);
        EXPECT_EQ(sprite->getOpacity(), 255);
        EXPECT_FALSE(sprite->isOpacityModifyRGB());
        expectSize(sprite, 40, 30);
        EXPECT_FLOAT_EQ(sprite->getInsetLeft(), 4);
    }
    // Checked for `made` alone, as `bare` never ran the initialiser that centres the anchor.
    EXPECT_EQ(made->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(Scale9SpriteTest, ZeroInsetsCutThirdsThatStretchToThePreferredSize)
{
    // 90 x 60 divides evenly, so each third is 30 x 20. The centre then starts at (30, 20) and the
    // bottom right slice at (60, 40), counted from the image's top.
    writePng("nine.png", 90, 60);
    Scale9Sprite* sprite = Scale9Sprite::create("nine.png");
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getBatchNode(), nullptr);
    expectSize(sprite, 90, 60);
    EXPECT_EQ(sprite->getOriginalSize(), Size(90, 60));
    EXPECT_EQ(sprite->getCentre()->getTextureRect(), Rect(30, 20, 30, 20));
    EXPECT_EQ(sprite->getBottomRight()->getTextureRect(), Rect(60, 40, 30, 20));
    // Nine slices and the image source, which holds none of them.
    EXPECT_EQ(sprite->getChildrenCount(), 10);
    EXPECT_EQ(sprite->getBatchNode()->getParent(), sprite);
    EXPECT_EQ(sprite->getBatchNode()->getChildrenCount(), 0);

    // Corners keep 30 x 20, which leaves 150 - 60 = 90 by 100 - 40 = 60 for the centre: scales of
    // 90 / 30 = 3 and 60 / 20 = 3. The right column then starts at 30 + 90 = 120 and the top row
    // at 20 + 60 = 80.
    sprite->setPreferredSize(Size(150, 100));
    layOut(sprite);
    EXPECT_EQ(sprite->getPreferredSize(), Size(150, 100));
    expectSize(sprite->getTopLeft(), 30, 20);
    EXPECT_FLOAT_EQ(sprite->getCentre()->getScaleX(), 3);
    EXPECT_FLOAT_EQ(sprite->getCentre()->getScaleY(), 3);
    expectPosition(sprite->getBottomRight(), 120, 0);
    expectPosition(sprite->getTopLeft(), 0, 80);
    expectPosition(sprite->getCentre(), 30, 20);
    EXPECT_FLOAT_EQ(sprite->getTop()->getScaleX(), 3);
    EXPECT_FLOAT_EQ(sprite->getLeft()->getScaleY(), 3);
    // The positions above are lower left corners only because the slices are anchored there.
    // Another anchor would shift every expected number.
    EXPECT_EQ(sprite->getCentre()->getAnchorPoint(), Vec2::ZERO);
}

TEST_F(Scale9SpriteTest, InsetsShapeTheSlices)
{
    // Cap insets are relative to `rect`, not to the texture. In the first case the right slice
    // starts at 10 + 20 = 30 and keeps 50 - 30 = 20 in width, and the bottom one starts at 12 + 8
    // = 20 and keeps 40 - 20 = 20 in height. The second case adds the rect's origin (5, 6) to both
    // slices, giving (35, 18) and (15, 26), while getCapInsets() still returns the unshifted
    // insets.
    struct Case
    {
        const char* what;
        Rect rect;
        Rect capInsets;
        Rect right;
        Rect bottom;
    };
    const Case cases[] = {
        {"given insets", Rect(0, 0, 50, 40), Rect(10, 12, 20, 8), Rect(30, 12, 20, 8), Rect(10, 20, 20, 20)},
        {"a rect inside the image", Rect(5, 6, 50, 40), Rect(10, 12, 20, 8), Rect(35, 18, 20, 8),
         Rect(15, 26, 20, 20)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* sprite = new Scale9Sprite();
        sprite->autorelease();
        ASSERT_TRUE(sprite->initWithBatchNode(batchOf(64, 64), c.rect, c.capInsets));
        EXPECT_EQ(sprite->getRight()->getTextureRect(), c.right);
        EXPECT_EQ(sprite->getBottom()->getTextureRect(), c.bottom);
        EXPECT_EQ(sprite->getCapInsets(), c.capInsets);
    }
}

TEST_F(Scale9SpriteTest, SingleInsetsBuildTheCapInsetsOrFallBackToThirds)
{
    writePng("panel.png", 60, 30);
    Scale9Sprite* sprite = Scale9Sprite::create("panel.png");
    // The insets are margins from the edges, turned into a centre rect: x = 5, width = 60 - 5 - 10
    // = 45. Top and bottom stay 0, so the centre takes the full height of 30.
    sprite->setInsetLeft(5);
    sprite->setInsetRight(10);
    EXPECT_EQ(sprite->getCapInsets(), Rect(5, 0, 45, 30));
    EXPECT_EQ(sprite->getCentre()->getTextureRect(), Rect(5, 0, 45, 30));
    // With all four margins back at 0 the cap insets become Rect::ZERO, which means thirds, not a
    // centre over the whole image: 60 x 30 gives a centre of 20 x 10 at (20, 10).
    sprite->setInsetRight(0);
    sprite->setInsetLeft(0);
    EXPECT_EQ(sprite->getCapInsets(), Rect::ZERO);
    EXPECT_EQ(sprite->getCentre()->getTextureRect(), Rect(20, 10, 20, 10));
}

TEST_F(Scale9SpriteTest, NewCapInsetsKeepTheSizeAndTheColourButNotThePreferredSize)
{
    writePng("panel.png", 60, 30);
    Scale9Sprite* sprite = Scale9Sprite::create("panel.png");
    sprite->setPreferredSize(Size(200, 100));
    sprite->setColor(Color3B(10, 20, 30));
    sprite->setOpacity(99);
    // The content size stays at 200 x 100, but the preferred size falls back to the image's own 60
    // x 30, so the two getters disagree from here on. Code that needs the drawn size after new
    // insets has to read the content size.
    sprite->setCapInsets(Rect(10, 10, 10, 10));
    expectSize(sprite, 200, 100);
    EXPECT_EQ(sprite->getPreferredSize(), Size(60, 30));
    // Colour and opacity are read from slices, not from the sprite, to show that the slices in
    // place after the new insets received them too.
    EXPECT_EQ(sprite->getCentre()->getDisplayedColor(), Color3B(10, 20, 30));
    EXPECT_EQ(sprite->getTopRight()->getDisplayedOpacity(), 99);
}

TEST_F(Scale9SpriteTest, ARotatedFrameCarriesEachRegionIntoTheTurnedSheet)
{
    // The frame's rect holds its upright size, 40 wide and 60 high. The `true` marks it as turned
    // in the sheet, where it covers 60 x 40 from (100, 50).
    SpriteFrame* frame = SpriteFrame::createWithTexture(plainTexture(256, 256), Rect(100, 50, 40, 60), true,
                                                        Vec2::ZERO, Size(60, 40));
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(frame, Rect(10, 20, 20, 20));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isSpriteFrameRotated());
    // A region (x, y, w, h) lands at (X + H - y - h, Y + x), keeping its own size.
    const Rect topLeft = sprite->getTopLeft()->getTextureRect();
    // In the formula X = 100, Y = 50 and H = 60. The top left region (0, 0, 10, 20) lands at (100
    // + 60 - 0 - 20, 50 + 0) = (140, 50), and the centre (10, 20, 20, 20) at (100 + 60 - 20 - 20,
    // 50 + 10) = (120, 60).
    EXPECT_NEAR(topLeft.origin.x, 140, 1e-3);
    EXPECT_NEAR(topLeft.origin.y, 50, 1e-3);
    EXPECT_EQ(topLeft.size, Size(10, 20));
    EXPECT_TRUE(sprite->getTopLeft()->isTextureRectRotated());
    const Rect centre = sprite->getCentre()->getTextureRect();
    EXPECT_NEAR(centre.origin.x, 120, 1e-3);
    EXPECT_NEAR(centre.origin.y, 60, 1e-3);
}

TEST_F(Scale9SpriteTest, AnInitialiserSlicesAnExistingSpriteAnew)
{
    writePng("small.png", 30, 30);
    writePng("large.png", 90, 60);
    Scale9Sprite* sprite = Scale9Sprite::create("small.png");
    // Moved away from the middle so that the reset by the second initialiser shows.
    sprite->setAnchorPoint(Vec2(0, 1));
    auto* scripted = Sprite::create();
    sprite->addChild(scripted);
    // Initialising again replaces everything: the old slices, the image source, the size and the
    // anchor. The ten children counted below are therefore the new set, not additions to the first
    // ten.
    ASSERT_TRUE(sprite->initWithFile("large.png"));
    expectSize(sprite, 90, 60);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Every child goes, also one added from outside.
    EXPECT_EQ(scripted->getParent(), nullptr);
    EXPECT_EQ(sprite->getChildrenCount(), 10);
}

TEST_F(Scale9SpriteTest, MissingSourcesLeaveAnEmptySpriteOrNone)
{
    // A missing file and a missing frame end differently. create() with an unknown file still
    // returns a sprite, an empty one, and logs the name, whereas the frame factories below return
    // null. Callers that load by file name have to test getBatchNode(), not the pointer.
    std::string logged = loggedBy([] {
        Scale9Sprite* sprite = Scale9Sprite::create("missing.png");
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getBatchNode(), nullptr);
        EXPECT_EQ(sprite->getChildrenCount(), 0);
    });
    EXPECT_NE(logged.find("missing.png"), std::string::npos) << logged;

    // Made with `new` to call the initialisers directly and see their false result, which the
    // factories turn into null.
    auto* sprite = new Scale9Sprite();
    sprite->autorelease();
    EXPECT_FALSE(sprite->initWithSpriteFrame(nullptr));
    EXPECT_FALSE(sprite->initWithSpriteFrame(nullptr, Rect(1, 1, 1, 1)));
    EXPECT_FALSE(sprite->initWithSpriteFrameName("unknown frame"));
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("unknown frame", Rect(1, 1, 1, 1)), nullptr);
    logged = loggedBy([] { EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("unknown frame"), nullptr); });
    EXPECT_NE(logged.find("Could not allocate Scale9Sprite()"), std::string::npos) << logged;
    // A slicing without image source empties a sliced sprite.
    writePng("panel.png", 60, 30);
    Scale9Sprite* sliced = Scale9Sprite::create("panel.png");
    // The false result does not mean the sprite was left as it was: the old slices and their image
    // source are gone afterwards.
    EXPECT_FALSE(sliced->updateWithBatchNode(nullptr, Rect::ZERO, false, Rect::ZERO));
    EXPECT_EQ(sliced->getBatchNode(), nullptr);
    EXPECT_EQ(sliced->getTopLeft(), nullptr);
    EXPECT_EQ(sliced->getChildrenCount(), 0);
}

TEST_F(Scale9SpriteTest, ACopyWithOtherInsetsSharesTheImageSourceQuietly)
{
    writePng("panel.png", 60, 30);
    Scale9Sprite* original = Scale9Sprite::create("panel.png");
    Scale9Sprite* copy = nullptr;
    // A node has one parent, so the copy must use the original's batch node without adding it as a
    // child. The empty log shows that no complaint was raised on the way.
    const std::string logged = loggedBy([&] { copy = original->resizableSpriteWithCapInsets(Rect(5, 5, 5, 5)); });
    EXPECT_EQ(logged, "");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getBatchNode(), original->getBatchNode());
    EXPECT_EQ(original->getBatchNode()->getParent(), original);
    // Nine slices alone. The image source that makes it ten elsewhere remains a child of the
    // original.
    EXPECT_EQ(copy->getChildrenCount(), 9);
    EXPECT_EQ(copy->getCentre()->getTextureRect(), Rect(5, 5, 5, 5));
    EXPECT_EQ(copy->getSpriteRect(), original->getSpriteRect());
}

TEST_F(Scale9SpriteTest, DegenerateSizesGiveFiniteOrNegativeScales)
{
    writePng("nine.png", 90, 60);
    struct Case
    {
        const char* what;
        Rect capInsets;
        Size preferred;
        float scaleX;
        float scaleY;
    };
    // The scale is (preferred - both corners) / centre. With thirds, 30 x 20 gives (30 - 60) / 30
    // = -1 and (20 - 40) / 20 = -1. For the zero width case the corners take 45 + 45 = 90, and the
    // remaining 60 would be divided by 0, so the scale is set to 0 instead.
    const Case cases[] = {
        // A centre without width or height is not stretched, rather than by infinity.
        {"zero centre width", Rect(45, 20, 0, 20), Size(150, 100), 0, 3},
        {"zero centre height", Rect(30, 30, 30, 0), Size(150, 100), 3, 0},
        // Smaller than the corners: drawn with negative scales, as specified.
        {"smaller than its corners", Rect::ZERO, Size(30, 20), -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Scale9Sprite* sprite = Scale9Sprite::create("nine.png", Rect::ZERO, c.capInsets);
        sprite->setPreferredSize(c.preferred);
        layOut(sprite);
        EXPECT_FLOAT_EQ(sprite->getCentre()->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(sprite->getCentre()->getScaleY(), c.scaleY);
    }
    // Numbers from scripts may be anything; nothing breaks.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    Scale9Sprite* sprite = Scale9Sprite::create("nine.png");
    sprite->setCapInsets(Rect(nan, huge, -huge, nan));
    sprite->setPreferredSize(Size(nan, huge));
    sprite->setInsetBottom(-huge);
    // Drawn as a full frame, so the odd numbers pass through rendering as well as layout. No
    // position is checked, only that the ten children are still there.
    show(sprite);
    EXPECT_EQ(sprite->getChildrenCount(), 10);
}

TEST_F(Scale9SpriteTest, NineColoursLandInTheirPlaces)
{
    // A 90 x 60 image of nine 30 x 20 blocks, rows from the image's top.
    const Rgba colours[3][3] = {
        {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
        {{255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}},
        {{255, 255, 255, 255}, {128, 0, 0, 255}, {0, 128, 0, 255}},
    };
    Bytes rgba;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
        {
            // Integer division picks the block: pixel (65, 45) gives row 45 / 20 = 2 and column 65
            // / 30 = 2.
            const Rgba& colour = colours[y / 20][x / 30];
            rgba.insert(rgba.end(), colour.begin(), colour.end());
        }
    writePngPixels("colours.png", rgba, 90, 60);
    Scale9Sprite* sprite = Scale9Sprite::create("colours.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPreferredSize(Size(150, 100));
    // With the anchor in the middle, half of 150 x 100 puts the lower left corner at (0, 0), so
    // view points equal points within the sprite.
    sprite->setPosition(75, 50);
    show(sprite);
    // Columns 0-30, 30-120, 120-150; rows from the top 100-80, 80-20, 20-0 in view points.
    const int columns[3] = {15, 75, 135};
    // Samples are taken mid-slice, away from the edges where filtering could blend neighbours. Row
    // 0 is the image's top and is therefore read at the highest y, 90.
    const int rows[3] = {90, 50, 10};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
            EXPECT_EQ(HeadlessGL::readPixel(columns[column], rows[row]), colours[row][column]);
        }
    // Ten points right of the sprite's edge at 150, the background must still show, so the slices
    // do not spill over.
    EXPECT_EQ(HeadlessGL::readPixel(160, 50), (Rgba{0, 0, 0, 255}));
}

} // namespace
} // namespace tesmo::test
