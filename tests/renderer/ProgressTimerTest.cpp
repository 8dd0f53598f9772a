/*
 * Checks a progress timer, which shows part of a sprite's image as a radial sweep or a bar. Some
 * tests read the vertex list the timer builds and compare it in the sprite's unit square; others
 * show the timer in a scene and read pixels back. Percentage, type, direction, midpoint, bar
 * change rate and sprite together decide the shape. A layout change can discard the list, yet
 * drawing afterwards must give the shape of the current settings. Further tests cover a timer
 * without a sprite, numbers that are not finite and a frame stored rotated.
 */
#include "renderer/ProgressTimer.h"

#include "core/PoolManager.h"
#include "core/Scene.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using Pixel = std::array<std::uint8_t, 4>;
// Side of the red test texture in texels and of its sprite in points. The pixel tests also take it
// as the side in pixels.
constexpr float kSide = 64.0f;

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
// What a pixel reads as where the timer draws nothing.
constexpr Pixel kBlack{0, 0, 0, 255};

// A square texture of side x side texels, all of one opaque colour.
Texture2D* solidTexture(int side, const Pixel& colour)
{
    // Four bytes for each RGBA8888 texel, hence the step of 4 in the loop.
    std::vector<unsigned char> pixels(static_cast<size_t>(side * side) * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::copy(colour.begin(), colour.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i));
    auto* texture = new Texture2D();
    const auto length = static_cast<float>(side);
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, side,
                          side, Size(length, length));
    // Hands the reference from new over to the pool, so the caller gets a texture it does not own.
    texture->autorelease();
    return texture;
}

Texture2D* redTexture()
{
    return solidTexture(static_cast<int>(kSide), kRed);
}

// The vertex list as points of the sprite's unit square (the sprite is kSide wide and high).
std::vector<Vec2> alphaPoints(const ProgressTimer& timer)
{
    std::vector<Vec2> points;
    // A discarded list has a count of 0, so its null data pointer is not read here.
    for (int i = 0; i < timer.getVertexCount(); ++i)
    {
        const Vec2& vertex = timer.getVertexData()[i].vertices;
        // Rounding to thousandths keeps float noise from failing a comparison: x = 48 gives 48 /
        // 64 = 0.75, then 750 / 1000.
        points.emplace_back(std::round(vertex.x / kSide * 1000.0f) / 1000.0f,
                            std::round(vertex.y / kSide * 1000.0f) / 1000.0f);
    }
    return points;
}

class ProgressTimerTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        // The pixel positions in the tests rely on this projection, in which one point is one
        // pixel counted from the lower left corner.
        director->setProjection(Director::Projection::_2D);
    }

    // Makes a timer over a new red sprite. Percentage, direction, midpoint and change rate stay at
    // their defaults, and several expected shapes depend on those.
    ProgressTimer* timerOf(ProgressTimer::Type type)
    {
        ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(redTexture()));
        timer->setType(type);
        return timer;
    }

    // Puts the node in a scene of its own and runs two passes, so pixels and the batch count can
    // be read as soon as this returns.
    void show(Node* node)
    {
        Scene* scene = Scene::create();
        scene->addChild(node);
        // Each call shows only this node, also when a test shows several in turn.
        if (director->getRunningScene() == nullptr)
            director->runWithScene(scene);
        else
            director->replaceScene(scene);
        pass();
        pass();
    }
};

// A radial list is a fan: the midpoint, the start at the top, each corner the sweep passes, then
// its end, so 25 percent clockwise passes (1, 1) and stops at (1, 0.5). At 0 the end falls on the
// start and the triangle has no area. A bar list runs top left, bottom left, top right, bottom
// right, which makes a triangle strip.
TEST_F(ProgressTimerTest, VertexListsOfTheShapes)
{
    using Type = ProgressTimer::Type;
    struct Case
    {
        const char* name;
        Type type;
        // Runs on a new timer after its type is set and before any percentage.
        std::function<void(ProgressTimer*)> setUp;
        float percentage;
        // In units of the sprite and in list order, as alphaPoints returns them.
        std::vector<Vec2> expected;
    };
    const Vec2 mid(0.5f, 0.5f), top(0.5f, 1.0f);
    const auto noSetUp = [](ProgressTimer*) {};
    const auto reverse = [](ProgressTimer* t) { t->setReverseDirection(true); };
    // The width follows the percentage and the height stays full: at 50 about the middle, 0.5 -
    // 0.25 to 0.5 + 0.25 gives x from 0.25 to 0.75.
    const auto horizontal = [](ProgressTimer* t) { t->setBarChangeRate(Vec2(1, 0)); };
    const std::vector<Case> cases = {
        {"radial at 0 shows nothing", Type::RADIAL, noSetUp, 0.0f, {mid, top, top}},
        {"radial at 100 is the whole image", Type::RADIAL, noSetUp, 100.0f,
         {mid, top, Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1), top}},
        {"radial at 25 sweeps clockwise to 3 o'clock", Type::RADIAL, noSetUp, 25.0f,
         {mid, top, Vec2(1, 1), Vec2(1, 0.5f)}},
        {"reverse radial at 25 sweeps to 9 o'clock", Type::RADIAL, reverse, 25.0f,
         {mid, top, Vec2(0, 1), Vec2(0, 0.5f)}},
        {"bar from the left edge at 50", Type::BAR,
         [](ProgressTimer* t) {
             // Half the width centred on 0 would run from -0.25 to 0.25; moved right by 0.25 it
             // runs from 0 to 0.5.
             t->setBarChangeRate(Vec2(1, 0));
             t->setMidpoint(Vec2(0, 0.5f));
         },
         50.0f, {Vec2(0, 1), Vec2(0, 0), Vec2(0.5f, 1), Vec2(0.5f, 0)}},
        {"bar at its defaults (rate 1 both ways, midpoint in the middle) at 50 is the middle half each way",
         Type::BAR, noSetUp, 50.0f,
         {Vec2(0.25f, 0.75f), Vec2(0.25f, 0.25f), Vec2(0.75f, 0.75f), Vec2(0.75f, 0.25f)}},
        {"bar from the middle at 50", Type::BAR, horizontal, 50.0f,
         {Vec2(0.25f, 1), Vec2(0.25f, 0), Vec2(0.75f, 1), Vec2(0.75f, 0)}},
        {"bar near the edge is shifted back keeping its size", Type::BAR,
         [](ProgressTimer* t) {
             // Centred on 0.9, the half bar would run from 0.65 to 1.15; moved back by 0.15 it
             // runs from 0.5 to 1.
             t->setBarChangeRate(Vec2(1, 0));
             t->setMidpoint(Vec2(0.9f, 0.5f));
         },
         50.0f, {Vec2(0.5f, 1), Vec2(0.5f, 0), Vec2(1, 1), Vec2(1, 0)}},
        {"bar near the left edge is shifted back keeping its size", Type::BAR,
         [](ProgressTimer* t) {
             // Here the overshoot is below 0: -0.15 to 0.35 becomes 0 to 0.5.
             t->setBarChangeRate(Vec2(1, 0));
             t->setMidpoint(Vec2(0.1f, 0.5f));
         },
         50.0f, {Vec2(0, 1), Vec2(0, 0), Vec2(0.5f, 1), Vec2(0.5f, 0)}},
        {"upright bar near the bottom edge is shifted back keeping its size", Type::BAR,
         [](ProgressTimer* t) {
             // Rate (0, 1) lets the height follow the percentage while the width stays full, so it
             // is y that would run from -0.15 to 0.35 and is moved to 0 to 0.5.
             t->setBarChangeRate(Vec2(0, 1));
             t->setMidpoint(Vec2(0.5f, 0.1f));
         },
         50.0f, {Vec2(0, 0.5f), Vec2(0, 0), Vec2(1, 0.5f), Vec2(1, 0)}},
        {"upright bar near the top edge is shifted back keeping its size", Type::BAR,
         [](ProgressTimer* t) {
             // The same along y at the other end: 0.65 to 1.15 becomes 0.5 to 1.
             t->setBarChangeRate(Vec2(0, 1));
             t->setMidpoint(Vec2(0.5f, 0.9f));
         },
         50.0f, {Vec2(0, 1), Vec2(0, 0.5f), Vec2(1, 1), Vec2(1, 0.5f)}},
        {"reverse bar keeps the outer quarters", Type::BAR,
         [](ProgressTimer* t) {
             // What would be the bar, 0.25 to 0.75, becomes the gap and leaves 0 to 0.25 and 0.75
             // to 1. That takes two strips of four vertices, hence eight points.
             t->setBarChangeRate(Vec2(1, 0));
             t->setReverseDirection(true);
         },
         50.0f,
         {Vec2(0, 1), Vec2(0, 0), Vec2(0.25f, 1), Vec2(0.25f, 0), Vec2(0.75f, 1), Vec2(0.75f, 0), Vec2(1, 1),
          Vec2(1, 0)}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        ProgressTimer* timer = timerOf(testCase.type);
        testCase.setUp(timer);
        // No case ends at 1 percent, so the next call is a real change for each of them, the one
        // at 0 included.
        timer->setPercentage(1.0f);
        timer->setPercentage(testCase.percentage);
        EXPECT_EQ(alphaPoints(*timer), testCase.expected);
    }
}

// A layout change empties the list at once, while the percentage can be set again to rebuild it.
// The pixel test with setters in both orders checks that drawing after such a change gives the
// right shape.
TEST_F(ProgressTimerTest, PercentageIsClampedAndLayoutChangesDiscardTheList)
{
    ProgressTimer* timer = timerOf(ProgressTimer::Type::RADIAL);
    timer->setPercentage(150.0f);
    EXPECT_EQ(timer->getPercentage(), 100.0f);
    timer->setPercentage(-5.0f);
    EXPECT_EQ(timer->getPercentage(), 0.0f);
    // At 0 there is still a list, of three points: the midpoint and the top point twice.
    EXPECT_EQ(timer->getVertexCount(), 3);

    // The changes pile up on one timer: it is already a bar when its direction is reversed, and a
    // reversed bar when its sprite is replaced.
    const std::vector<std::pair<const char*, std::function<void()>>> discards = {
        {"type", [&] { timer->setType(ProgressTimer::Type::BAR); }},
        {"direction", [&] { timer->setReverseDirection(true); }},
        {"sprite", [&] { timer->setSprite(Sprite::createWithTexture(redTexture())); }},
    };
    for (const auto& [name, change] : discards)
    {
        SCOPED_TRACE(name);
        // Switches between 40 and 60 so that the new value differs from the present one and there
        // is a list again for the next change to discard.
        timer->setPercentage(timer->getPercentage() == 40.0f ? 60.0f : 40.0f);
        ASSERT_NE(timer->getVertexData(), nullptr);
        change();
        EXPECT_EQ(timer->getVertexData(), nullptr);
        EXPECT_EQ(timer->getVertexCount(), 0);
    }
}

TEST_F(ProgressTimerTest, WithoutASpriteNothingIsSizedOrDrawnAndColoursAreItsOwn)
{
    ProgressTimer* timer = ProgressTimer::create(nullptr);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getContentSize(), Size::ZERO);
    timer->setPercentage(50.0f);
    EXPECT_EQ(timer->getVertexData(), nullptr);
    // With no sprite to carry them, the timer has to hold colour and opacity itself.
    timer->setColor(Color3B(1, 2, 3));
    timer->setOpacity(7);
    EXPECT_EQ(timer->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(timer->getOpacity(), 7);

    ProgressTimer* dropped = timerOf(ProgressTimer::Type::RADIAL);
    EXPECT_EQ(dropped->getContentSize(), Size(kSide, kSide));
    dropped->setSprite(nullptr);
    EXPECT_EQ(dropped->getContentSize(), Size::ZERO);
    show(timer);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0);
}

TEST_F(ProgressTimerTest, ColourAndOpacityReachTheVertices)
{
    ProgressTimer* timer = timerOf(ProgressTimer::Type::BAR);
    // The list is built before colour and opacity change, so the alpha of 40 read at the end shows
    // that a later change still reaches the vertices.
    timer->setPercentage(50.0f);
    timer->setColor(Color3B(10, 20, 30));
    timer->setOpacity(40);
    EXPECT_EQ(timer->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(timer->getOpacity(), 40);
    EXPECT_EQ(timer->getSprite()->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(timer->getVertexData()[0].colors.a, 40);
}

TEST_F(ProgressTimerTest, RadialQuarterDrawsOnlyTheTopRightQuarter)
{
    ProgressTimer* timer = timerOf(ProgressTimer::Type::RADIAL);
    // With its anchor at the lower left, the image starts at pixel (0, 0) and its quarters meet at
    // 32.
    timer->setAnchorPoint(Vec2(0, 0));
    timer->setPosition(Vec2(0, 0));
    timer->setPercentage(25.0f);
    show(timer);

    const Pixel red = kRed;
    const Pixel black = kBlack;
    // The y of readPixel counts upward, so (48, 48) lies in the top right quarter and (48, 16) in
    // the bottom right one.
    EXPECT_EQ(HeadlessGL::readPixel(48, 48), red);
    EXPECT_EQ(HeadlessGL::readPixel(16, 48), black);
    EXPECT_EQ(HeadlessGL::readPixel(16, 16), black);
    EXPECT_EQ(HeadlessGL::readPixel(48, 16), black);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
}

TEST_F(ProgressTimerTest, ReverseBarDrawsTwoStripsAroundTheGap)
{
    ProgressTimer* timer = timerOf(ProgressTimer::Type::BAR);
    timer->setAnchorPoint(Vec2(0, 0));
    timer->setBarChangeRate(Vec2(1, 0));
    // At 50 percent the gap covers x from 16 to 48, so x = 4 and x = 60 fall in the two strips and
    // x = 32 in the gap.
    timer->setReverseDirection(true);
    timer->setPercentage(50.0f);
    show(timer);

    const Pixel red = kRed;
    const Pixel black = kBlack;
    EXPECT_EQ(HeadlessGL::readPixel(4, 32), red);
    EXPECT_EQ(HeadlessGL::readPixel(32, 32), black);
    EXPECT_EQ(HeadlessGL::readPixel(60, 32), red);
    // The two strips take a batch each, where the radial quarter is a single one.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2);
}

// A setter that changes the shape, called before or after the percentage, leaves the timer
// drawing what all its settings give. The 100 x 100 red sprite is drawn from the view's origin, so
// the shape is read back at pixels worked out from the unit square; each case's shape differs from
// the one before its setter and from the one a swapped axis or sign would give.
TEST_F(ProgressTimerTest, ASetterAfterThePercentageDrawsTheShapeOfAllTheSettings)
{
    using Type = ProgressTimer::Type;
    // A position counted from the lower left. On a 100 x 100 sprite it is also the place in the
    // unit square in percent, so (25, 75) is (0.25, 0.75).
    struct Sample
    {
        int x;
        int y;
        Pixel colour;
    };
    struct Case
    {
        const char* name;
        // Runs ahead of the percentage in both orders; only the place of the setter changes.
        std::function<void(ProgressTimer*)> before;
        float percentage;
        std::function<void(ProgressTimer*)> setter;
        std::vector<Sample> expected;
    };
    // Does nothing, because a new timer is already radial.
    const auto radial = [](ProgressTimer*) {};
    const auto horizontalBar = [](ProgressTimer* t) {
        t->setType(Type::BAR);
        t->setBarChangeRate(Vec2(1, 0));
    };
    const std::vector<Case> cases = {
        {"bar from the left becomes the left half", radial, 50.0f,
         [](ProgressTimer* t) {
             // At 50 percent these three settings give x from 0 to 50 at full height. The samples
             // at y = 10 and y = 90 tell that from a bar growing along y as well, which would
             // cover only y from 25 to 75.
             t->setMidpoint(Vec2(0, 0.5f));
             t->setBarChangeRate(Vec2(1, 0));
             t->setType(Type::BAR);
         },
         {{25, 50, kRed}, {25, 90, kRed}, {25, 10, kRed}, {75, 50, kBlack}}},
        {"radial quarter becomes the top-right quadrant", horizontalBar, 25.0f,
         [](ProgressTimer* t) { t->setType(Type::RADIAL); },
         {{75, 75, kRed}, {25, 75, kBlack}, {25, 25, kBlack}, {75, 25, kBlack}}},
        {"reverse radial quarter is the top-left quadrant", radial, 25.0f,
         [](ProgressTimer* t) { t->setReverseDirection(true); },
         {{25, 75, kRed}, {75, 75, kBlack}, {25, 25, kBlack}, {75, 25, kBlack}}},
        {"reverse bar keeps the outer quarters", horizontalBar, 50.0f,
         [](ProgressTimer* t) { t->setReverseDirection(true); },
         {{10, 50, kRed}, {50, 50, kBlack}, {90, 50, kRed}}},
        {"radial quarter about (0.25, 0.5) is the top right from x = 25", radial, 25.0f,
         [](ProgressTimer* t) { t->setMidpoint(Vec2(0.25f, 0.5f)); },
         {{35, 75, kRed}, {75, 75, kRed}, {10, 75, kBlack}, {35, 25, kBlack}, {75, 35, kBlack}}},
        {"bar from the left edge is the left half", horizontalBar, 50.0f,
         [](ProgressTimer* t) { t->setMidpoint(Vec2(0, 0.5f)); },
         {{10, 50, kRed}, {60, 50, kBlack}, {90, 50, kBlack}}},
        {"bar from the corner growing along x only is the left half", [](ProgressTimer* t) {
             // With the default rate (1, 1) half of each axis shows, which is the lower left
             // quarter. The setter stretches that to full height, and the sample at (25, 75) turns
             // red.
             t->setType(Type::BAR);
             t->setMidpoint(Vec2(0, 0));
         },
         50.0f, [](ProgressTimer* t) { t->setBarChangeRate(Vec2(1, 0)); },
         {{25, 25, kRed}, {25, 75, kRed}, {75, 25, kBlack}, {75, 75, kBlack}}},
        {"a new sprite shows its own image", radial, 25.0f,
         [](ProgressTimer* t) { t->setSprite(Sprite::createWithTexture(solidTexture(100, kGreen))); },
         {{75, 75, kGreen}, {25, 75, kBlack}, {25, 25, kBlack}, {75, 25, kBlack}}},
    };
    for (const Case& testCase : cases)
    {
        for (const bool setterFirst : {true, false})
        {
            SCOPED_TRACE(std::string(testCase.name) + (setterFirst ? ", setter first" : ", setter after"));
            // A new timer for each order, so no setting or vertex list of the first run carries
            // over into the second.
            ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(solidTexture(100, kRed)));
            timer->setAnchorPoint(Vec2(0, 0));
            testCase.before(timer);
            if (setterFirst)
                testCase.setter(timer);
            timer->setPercentage(testCase.percentage);
            if (!setterFirst)
                testCase.setter(timer);
            show(timer);
            // Samples lie where a wrong shape would differ: for the radial quarter about (0.25,
            // 0.5), pixel (35, 75) is red because the sweep starts at x = 25, while a start at x =
            // 50 would leave it black.
            for (const Sample& sample : testCase.expected)
            {
                SCOPED_TRACE(::testing::Message() << "pixel " << sample.x << ", " << sample.y);
                EXPECT_EQ(HeadlessGL::readPixel(sample.x, sample.y), sample.colour);
            }
        }
    }
}

// Each setting made of numbers, given NaN or an infinity in any of them: one line names it, the
// setting stays and the half-full bar from the left edge still draws its left half.
TEST_F(ProgressTimerTest, ANumberSettingThatIsNotFiniteIsRefusedWithALineAndTheBarStillDraws)
{
    struct Case
    {
        // Goes word for word into the expected refusal line. Settings made of two numbers have two
        // cases, one for each number.
        const char* setting;
        // Puts the bad number in one place and repeats the present value in the other, so that
        // only the bad number could change the setting.
        std::function<void(ProgressTimer*, float)> set;
        std::function<std::vector<float>(const ProgressTimer*)> get;
    };
    const auto pair = [](const Vec2& value) { return std::vector<float>{value.x, value.y}; };
    const std::vector<Case> cases = {
        {"a percentage", [](ProgressTimer* t, float bad) { t->setPercentage(bad); },
         [](const ProgressTimer* t) { return std::vector<float>{t->getPercentage()}; }},
        {"a midpoint", [](ProgressTimer* t, float bad) { t->setMidpoint(Vec2(bad, 0.5f)); },
         [&](const ProgressTimer* t) { return pair(t->getMidpoint()); }},
        {"a midpoint", [](ProgressTimer* t, float bad) { t->setMidpoint(Vec2(0, bad)); },
         [&](const ProgressTimer* t) { return pair(t->getMidpoint()); }},
        {"a bar change rate", [](ProgressTimer* t, float bad) { t->setBarChangeRate(Vec2(bad, 0)); },
         [&](const ProgressTimer* t) { return pair(t->getBarChangeRate()); }},
        {"a bar change rate", [](ProgressTimer* t, float bad) { t->setBarChangeRate(Vec2(1, bad)); },
         [&](const ProgressTimer* t) { return pair(t->getBarChangeRate()); }},
        {"an anchor point", [](ProgressTimer* t, float bad) { t->setAnchorPoint(Vec2(bad, 0)); },
         [&](const ProgressTimer* t) { return pair(t->getAnchorPoint()); }},
        {"an anchor point", [](ProgressTimer* t, float bad) { t->setAnchorPoint(Vec2(0, bad)); },
         [&](const ProgressTimer* t) { return pair(t->getAnchorPoint()); }},
    };
    const float infinity = std::numeric_limits<float>::infinity();
    for (const Case& testCase : cases)
    {
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), infinity, -infinity})
        {
            SCOPED_TRACE(::testing::Message() << testCase.setting << " given " << bad);
            ProgressTimer* timer = timerOf(ProgressTimer::Type::BAR);
            // Together these settings give a bar over x from 0 to 32, half of the 64 pixels, which
            // is the state that the refused call must leave alone.
            timer->setAnchorPoint(Vec2(0, 0));
            timer->setMidpoint(Vec2(0, 0.5f));
            timer->setBarChangeRate(Vec2(1, 0));
            timer->setPercentage(50.0f);
            const std::vector<float> before = testCase.get(timer);
            // The whole captured text must equal this, so a missing line fails and so does a
            // second one.
            const std::string refusal =
                std::string("tesmo: ProgressTimer: ") + testCase.setting + " that is not finite is refused\n";
            ::testing::internal::CaptureStdout();
            testCase.set(timer, bad);
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), refusal);
            // NaN is not equal to itself, so a NaN that had been stored would fail this comparison
            // too.
            EXPECT_EQ(testCase.get(timer), before);
            show(timer);
            EXPECT_EQ(HeadlessGL::readPixel(16, 32), kRed);
            EXPECT_EQ(HeadlessGL::readPixel(48, 32), kBlack);
        }
    }
}

// A frame stored rotated in its texture: the left half of the 64 x 32 region is red, the right
// half green. Shown upright, the 32 x 64 sprite has one colour in its top half and the other in
// its bottom half; a full timer over it must show the same, so its texture coordinates swap
// the alpha point's x and y as the sprite does.
TEST_F(ProgressTimerTest, AFullTimerOverARotatedFrameLooksLikeItsSprite)
{
    std::vector<unsigned char> pixels(64 * 32 * 4, 0);
    for (size_t y = 0; y < 32; ++y)
    {
        for (size_t x = 0; x < 64; ++x)
        {
            unsigned char* pixel = &pixels[(y * 64 + x) * 4];
            // Byte 0 of a texel is red and byte 1 green: x = 31 is the last red texel of a row and
            // x = 32 the first green one.
            pixel[x < 32 ? 0 : 1] = 0xFF;
            pixel[3] = 0xFF;
        }
    }
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                      Texture2D::PixelFormat::RGBA8888, 64, 32, Size(64, 32)));
    texture->autorelease();
    const auto rotatedSprite = [texture] {
        // The rectangle gives the upright size, 32 x 64; the last argument says that the texture
        // holds the frame turned, so it takes up the whole 64 x 32 image.
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 32, 64), true);
        sprite->setPosition(Vec2(16, 32));
        return sprite;
    };

    show(rotatedSprite());
    // The sprite itself supplies the expected colours, so the test does not fix which colour ends
    // up on top.
    const Pixel spriteBottom = HeadlessGL::readPixel(16, 16);
    const Pixel spriteTop = HeadlessGL::readPixel(16, 48);
    // If both halves had the same colour, a timer with its coordinates not swapped would pass as
    // well.
    ASSERT_NE(spriteBottom, spriteTop);

    for (const ProgressTimer::Type type : {ProgressTimer::Type::RADIAL, ProgressTimer::Type::BAR})
    {
        SCOPED_TRACE(type == ProgressTimer::Type::RADIAL ? "radial" : "bar");
        ProgressTimer* timer = ProgressTimer::create(rotatedSprite());
        timer->setType(type);
        timer->setMidpoint(Vec2(0.5f, 0.5f));
        timer->setBarChangeRate(Vec2(1, 0));
        timer->setPosition(Vec2(16, 32));
        // At 100 percent both types cover the whole sprite, so the two halves can be compared with
        // what the sprite showed.
        timer->setPercentage(100.0f);
        show(timer);
        EXPECT_EQ(HeadlessGL::readPixel(16, 16), spriteBottom);
        EXPECT_EQ(HeadlessGL::readPixel(16, 48), spriteTop);
    }
}

} // namespace
} // namespace tesmo::test
