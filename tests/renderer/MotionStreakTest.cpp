#include "renderer/MotionStreak.h"

#include "core/Scene.h"
#include "renderer/Renderer.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

} // namespace
} // namespace tesmo::test
