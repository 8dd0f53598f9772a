#include "renderer/MotionStreak.h"

#include "core/Scene.h"
#include "platform/ImageFixtures.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/ViewDriving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

namespace tesmo::test
{
namespace
{

class MotionStreakTest : public HeadlessView
{
protected:
    static MotionStreak* streak(float fade = 1.0f, float minSeg = 2.0f, float stroke = 10.0f)
    {
        return MotionStreak::create(fade, minSeg, stroke, Color3B(255, 0, 0), static_cast<Texture2D*>(nullptr));
    }
};

TEST_F(MotionStreakTest, CreationRefusesUnusableFades)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    for (float fade : {0.0f, -1.0f, nan, infinity, 1.0e9f})
    {
        SCOPED_TRACE(fade);
        EXPECT_EQ(streak(fade), nullptr);
    }
    MotionStreak* halfSecond = streak(0.5f, -1.0f, 10.0f);
    ASSERT_NE(halfSecond, nullptr);
    EXPECT_EQ(halfSecond->getMaxPoints(), 32u);
    EXPECT_EQ(halfSecond->getMinSegmentSquared(), 4.0f);
}

TEST_F(MotionStreakTest, PositionMovesTheHeadAndOpacityIsIgnored)
{
    MotionStreak* trail = streak();
    trail->setPosition(Vec2(30, 40));
    EXPECT_EQ(trail->getPosition(), Vec2(30, 40));
    EXPECT_EQ(trail->Node::getPosition(), Vec2(0, 0));
    EXPECT_TRUE(trail->isStartingPositionInitialized());
    trail->setOpacity(200);
    EXPECT_EQ(trail->getOpacity(), 0);
}

TEST_F(MotionStreakTest, PointsJoinPastTheMinimumSegmentAndFadeOut)
{
    MotionStreak* trail = streak(1.0f, 2.0f);
    trail->update(0.0f);
    EXPECT_EQ(trail->getPointCount(), 0u);

    trail->setPosition(Vec2(0, 0));
    trail->update(0.0f);
    EXPECT_EQ(trail->getPointCount(), 1u);
    trail->setPosition(Vec2(1, 0));
    trail->update(0.0f);
    EXPECT_EQ(trail->getPointCount(), 1u);
    trail->setPosition(Vec2(2, 0));
    trail->update(0.0f);
    EXPECT_EQ(trail->getPointCount(), 2u);

    trail->update(0.25f);
    EXPECT_EQ(trail->getColorPointer()[3], static_cast<unsigned char>(0.75f * 255.0f));
    trail->tintWithColor(Color3B(0, 0, 255));
    EXPECT_EQ(trail->getColorPointer()[0], 0);
    EXPECT_EQ(trail->getColorPointer()[2], 255);
    EXPECT_EQ(trail->getColorPointer()[3], static_cast<unsigned char>(0.75f * 255.0f));
    trail->update(0.75f);
    EXPECT_EQ(trail->getPointCount(), 1u); // Both expired; the unmoved head joined again.
    trail->reset();
    EXPECT_EQ(trail->getPointCount(), 0u);
}

TEST_F(MotionStreakTest, AHeadDoublingBackJoinsOnlyTwiceTheMinimumSegmentFromTheSecondNewestPoint)
{
    // Minimum segment 2: squared 4 from the newest point (2, 0), squared 8 from (0, 0) before it.
    struct Case
    {
        Vec2 head;
        unsigned int points;
    };
    const Case cases[] = {
        {Vec2(0, 2), 2u},   // 8 from the newest, 4 from the one before
        {Vec2(0, 2.8f), 2u}, // 7.84 from the one before
        {Vec2(2, 2), 3u},   // exactly 4 and exactly 8
        {Vec2(0, 3), 3u},   // 13 and 9
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.head.x << "," << c.head.y);
        MotionStreak* trail = streak(1.0f, 2.0f);
        for (const Vec2& point : {Vec2(0, 0), Vec2(2, 0), c.head})
        {
            trail->setPosition(point);
            trail->update(0.0f);
        }
        EXPECT_EQ(trail->getPointCount(), c.points);
    }
}

TEST_F(MotionStreakTest, DrawsOnlyFromTwoPoints)
{
    director->setProjection(Director::Projection::_2D);
    MotionStreak* trail = streak(1.0f, 1.0f, 20.0f);
    Scene* scene = Scene::create();
    scene->addChild(trail);
    director->runWithScene(scene);
    trail->setPosition(Vec2(50, 50));
    // The scene starts on the first pass and its schedules on the next.
    pass();
    pass();
    pass();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0);
    EXPECT_EQ(trail->getPointCount(), 1u);
    trail->setPosition(Vec2(150, 50));
    pass();
    EXPECT_EQ(trail->getPointCount(), 2u);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
}

// A streak initialised by hand, as a subclass would.
class BareStreak : public MotionStreak
{
public:
    static BareStreak* make()
    {
        auto* streak = new BareStreak();
        streak->autorelease();
        return streak;
    }
};

// Writes RGBA pixels as a PNG file in the temporary folder; its path.
std::string writePicture(const char* name, const Bytes& rgba, int width, int height)
{
    const Bytes png = rgbaPng(rgba, width, height);
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return path;
}

// The file's texture colours the strip, whichever way the streak was made from the file: a white
// streak over a green picture draws green, where a streak without its texture would sample
// nothing and leave the cleared black.
TEST_F(MotionStreakTest, AStreakMadeFromAFileDrawsWithItsTexture)
{
    Bytes green;
    for (int i = 0; i < 4 * 4; ++i)
        green.insert(green.end(), {0, 255, 0, 255});
    const std::string path = writePicture("tesmo-streak-green.png", green, 4, 4);
    const Color3B white(255, 255, 255);
    const struct
    {
        const char* name;
        std::function<MotionStreak*(const std::string& file)> make;
    } ways[] = {
        {"created", [&](const std::string& file) { return MotionStreak::create(10.0f, 1.0f, 40.0f, white, file); }},
        {"initialised",
         [&](const std::string& file) -> MotionStreak*
         {
             BareStreak* streak = BareStreak::make();
             return streak->initWithFade(10.0f, 1.0f, 40.0f, white, file) ? streak : nullptr;
         }},
    };
    director->setProjection(Director::Projection::_2D);
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        MotionStreak* trail = way.make(path);
        ASSERT_NE(trail, nullptr);
        EXPECT_NE(trail->getTexture(), nullptr);
        EXPECT_EQ(trail->getTexture(), director->getTextureCache()->getTextureForKey(path));
        showInNewScene(director, trail);
        trail->setPosition(Vec2(100, 100));
        pass();
        trail->setPosition(Vec2(300, 100));
        pass();
        const auto middle = HeadlessGL::readPixel(200, 100);
        EXPECT_LT(middle[0], 16);
        EXPECT_GT(middle[1], 200);
        EXPECT_LT(middle[2], 16);
        MotionStreak* plain = way.make(std::string());
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->getTexture(), nullptr) << "no file, no texture";
    }
    std::filesystem::remove(path);
}

// The texture runs across the strip: a streak drawn to the right from (100, 100), 40 wide, has the
// texture's left column on its lower edge (y 80) and its right column on its upper edge (y 120),
// worked out from the strip's corners.
TEST_F(MotionStreakTest, TheTextureRunsAcrossTheStripFromItsLowerEdgeToItsUpper)
{
    const std::string path =
        writePicture("tesmo-streak-red-blue.png", {255, 0, 0, 255, 0, 0, 255, 255}, 2, 1);
    director->setProjection(Director::Projection::_2D);
    MotionStreak* trail = MotionStreak::create(10.0f, 1.0f, 40.0f, Color3B(255, 255, 255), path);
    ASSERT_NE(trail, nullptr);
    showInNewScene(director, trail);
    trail->setPosition(Vec2(100, 100));
    pass();
    trail->setPosition(Vec2(300, 100));
    pass();
    const auto lower = HeadlessGL::readPixel(200, 85);
    const auto upper = HeadlessGL::readPixel(200, 115);
    EXPECT_GT(lower[0], 200);
    EXPECT_LT(lower[2], 16);
    EXPECT_LT(upper[0], 16);
    EXPECT_GT(upper[2], 200);
    std::filesystem::remove(path);
}

} // namespace
} // namespace tesmo::test
