/*
 * Checks key frame curves on their own, then the actions that play them on a sprite's bones. The
 * action tests write model bundles to files, get animations from them through the caching
 * getOrCreate and start actions on a target. An update hands weighted states to the bones, and
 * updateLocalMat then blends them into the local matrix, so that call must come before a position
 * is checked. Expected positions follow from the fixture model, whose arm slides from x 0 to x 4
 * in 2 seconds.
 */
#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/AnimationCurve.h"
#include "3d/Bone.h"
#include "3d/MeshSkin.h"
#include "3d/Sprite3D.h"
#include "ModelFixtures.h"
#include "ModelTest.h"
#include "core/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tesmo::test
{
namespace
{

// Time 0.25 is halfway from (0, 0, 0) to (2, 4, 6) and gives (1, 2, 3). Nearest at 0.75 is a tie
// between the keys at 0.5 and 1, which goes to the earlier one.
TEST(AnimationCurveTest, EvaluationAlwaysWritesAValue)
{
    const float times[] = {0.0f, 0.5f, 1.0f};
    const float values[] = {0, 0, 0, 2, 4, 6, 4, 8, 12};
    const AnimationCurve<3>* curve = AnimationCurve<3>::create(times, values, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float time;
        EvaluateType type;
        float expected[3];
    };
    const Case cases[] = {
        {"before the first key", -1.0f, EvaluateType::INT_LINEAR, {0, 0, 0}},
        {"after the last key", 2.0f, EvaluateType::INT_LINEAR, {4, 8, 12}},
        {"linear inside a segment", 0.25f, EvaluateType::INT_LINEAR, {1, 2, 3}},
        {"nearest at exactly halfway is the earlier key", 0.75f, EvaluateType::INT_NEAR, {2, 4, 6}},
        {"nearest past halfway is the later key", 0.8f, EvaluateType::INT_NEAR, {4, 8, 12}},
        {"NaN gives the first key", nan, EvaluateType::INT_LINEAR, {0, 0, 0}},
        {"no user function gives the first key", 0.25f, EvaluateType::INT_USER_FUNCTION, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No key holds -7, so an evaluate that returns without writing shows up as a wrong value.
        float out[3] = {-7, -7, -7};
        curve->evaluate(c.time, out, c.type);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.expected[i], out[i], 1e-5f);
    }

    // A single key leaves no segment to interpolate in; its value must hold at other times too.
    const float single[] = {9, 8, 7};
    float out[3];
    AnimationCurve<3>::create(times, single, 1)->evaluate(0.7f, out, EvaluateType::INT_LINEAR);
    EXPECT_EQ(9.0f, out[0]);

    // With times out of order only the fact that something was written is checked, not which
    // value.
    const float shuffled[] = {0.0f, 0.9f, 0.2f, 1.0f};
    const float shuffledValues[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    float written[3] = {-7, -7, -7};
    AnimationCurve<3>::create(shuffled, shuffledValues, 4)->evaluate(0.95f, written, EvaluateType::INT_LINEAR);
    EXPECT_NE(-7.0f, written[0]) << "key times out of order still give a value";
}

// Quaternions are stored x, y, z, w. The second key is 90 degrees about y, so halfway is 45
// degrees, with sin and cos of 22.5 degrees: 0.383 and 0.924. Averaging the components without
// normalising would give 0.354 and 0.854 and fail.
TEST(AnimationCurveTest, SlerpHalfwayBetweenIdentityAndAQuarterTurnIsAnEighth)
{
    const float times[] = {0.0f, 1.0f};
    const float s = std::sin(float(M_PI) / 4.0f);
    const float values[] = {0, 0, 0, 1, 0, s, 0, std::cos(float(M_PI) / 4.0f)};
    float out[4];
    AnimationCurve<4>::create(times, values, 2)->evaluate(0.5f, out, EvaluateType::INT_QUAT_SLERP);
    EXPECT_NEAR(std::sin(float(M_PI) / 8.0f), out[1], 1e-5f);
    EXPECT_NEAR(std::cos(float(M_PI) / 8.0f), out[3], 1e-5f);
}

class Animate3DTest : public ModelTest
{
protected:
    // Writes each bundle under a new name, since getOrCreate caches by file and would hand back
    // the animation of an earlier length.
    Animation3D* animationOf(float length)
    {
        TestModel model = skinnedQuad();
        model.length = length;
        const std::string path = write("a" + std::to_string(++files) + ".c3b", c3b(model));
        return Animation3D::getOrCreate(path);
    }

    int files = 0;
};

TEST_F(Animate3DTest, CreationAndPlayedRange)
{
    Animation3D* animation = animationOf(4.0f);
    ASSERT_NE(nullptr, animation);
    EXPECT_EQ(4.0f, animation->getDuration());

    Animate3D* whole = Animate3D::create(animation);
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(4.0f, whole->getDuration());

    // Asking for 5 seconds from second 1 is cut to the 3 that are left of 4.
    Animate3D* part = Animate3D::create(animation, 1.0f, 5.0f);
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(3.0f, part->getDuration());

    struct Case
    {
        const char* name;
        Animation3D* animation;
        float from, duration;
    };
    // Each of these leaves nothing to play, so create must return null rather than an action of
    // zero length.
    const Case refused[] = {
        {"start at the end", animation, 4.0f, 1.0f},
        {"start past the end", animation, 5.0f, 1.0f},
        {"no time to play", animation, 1.0f, 0.0f},
        {"no animation", nullptr, 0.0f, 1.0f},
        {"an animation of no length", animationOf(0.0f), 0.0f, 1.0f},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nullptr, Animate3D::create(c.animation, c.from, c.duration));
    }
    EXPECT_EQ(nullptr, Animate3D::create(nullptr));
    EXPECT_EQ(nullptr, Animate3D::create(animationOf(0.0f)));
}

TEST_F(Animate3DTest, GetOrCreateCachesByFileAndName)
{
    const std::string path = write("cached.c3b", c3b(skinnedQuad()));
    Animation3D* first = Animation3D::getOrCreate(path);
    EXPECT_EQ(first, Animation3D::getOrCreate(path));
    EXPECT_EQ(nullptr, Animation3D::getOrCreate(write("none.c3b", assembleC3b({{"m", kRecordMesh, ""}}))));
    ASSERT_NE(nullptr, first->getBoneCurveByName("arm"));
    EXPECT_EQ(nullptr, first->getBoneCurveByName("hip"));
}

TEST_F(Animate3DTest, StepsHandEveryAnimatedBoneItsWeightedState)
{
    const std::string path = write("walk.c3b", c3b(skinnedQuad()));
    Sprite3D* sprite = Sprite3D::create(path);
    ASSERT_NE(nullptr, sprite);
    ASSERT_NE(nullptr, sprite->getSkin());
    Bone* arm = sprite->getSkin()->getBoneByName("arm");
    Bone* hip = sprite->getSkin()->getBoneByName("hip");
    Animation3D* animation = Animation3D::getOrCreate(path);

    struct Case
    {
        const char* name;
        float from, duration;
        bool reversed;
        float progress;
        float x;
    };
    // The arm moves from x 0 at fraction 0 to x 4 at fraction 1; the animation is 2 s long.
    const Case cases[] = {
        {"start", 0, 2, false, 0.0f, 0.0f},
        {"halfway", 0, 2, false, 0.5f, 2.0f},
        {"a part from 0.5 s for 1 s, halfway", 0.5f, 1.0f, false, 0.5f, 2.0f},
        {"reversed, at its start", 0, 2, true, 0.0f, 4.0f},
        {"reversed part plays from start + last back to start", 0.5f, 1.0f, true, 0.0f, 3.0f},
    };
    // All cases play on one sprite and each expects a single state on the arm, so states must not
    // pile up between cases. The reversed part starts at 0.5 + 1 = 1.5 s, fraction 0.75 of 2 s,
    // which puts the arm at x 3.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Animate3D* action = Animate3D::create(animation, c.from, c.duration);
        ASSERT_NE(nullptr, action);
        Animate3D* played = c.reversed ? action->reverse() : action;
        played->startWithTarget(sprite);
        played->update(c.progress);
        EXPECT_EQ(1u, arm->getBlendStateCount());
        EXPECT_EQ(0u, hip->getBlendStateCount()) << "a bone without curves is left alone";
        arm->updateLocalMat();
        EXPECT_NEAR(c.x, arm->getLocalMat().m[12], 1e-4f);
    }
}

TEST_F(Animate3DTest, SpeedScalesTimeNotTheFractionPlayed)
{
    Animation3D* animation = animationOf(2.0f);
    Animate3D* action = Animate3D::create(animation);
    action->setSpeed(2.0f);
    Node* node = Node::create();
    action->startWithTarget(node);
    // The step of 0 adds no time, so only the half seconds count: 0.5 at speed 2 is 1 elapsed, and
    // the next one reaches the length of 2.
    action->step(0.0f);
    action->step(0.5f);
    EXPECT_FLOAT_EQ(1.0f, action->getElapsed());
    action->step(0.5f);
    EXPECT_TRUE(action->isDone()) << "a plain node is no target for bones, but the action still ends";
}

TEST_F(Animate3DTest, TwoActionsOfEqualWeightAverage)
{
    TestModel model = skinnedQuad();
    model.boneAnimations[0].keys[0].translation[0] = 2.0f;
    model.boneAnimations[0].keys[1].translation[0] = 2.0f;
    const std::string still = write("still.c3b", c3b(model));
    const std::string moving = write("moving.c3b", c3b(skinnedQuad()));
    Sprite3D* sprite = Sprite3D::create(moving);
    ASSERT_NE(nullptr, sprite);
    Animate3D* first = Animate3D::create(Animation3D::getOrCreate(moving));
    Animate3D* second = Animate3D::create(Animation3D::getOrCreate(still));
    first->startWithTarget(sprite);
    second->startWithTarget(sprite);
    first->update(1.0f);
    second->update(1.0f);
    Bone* arm = sprite->getSkin()->getBoneByName("arm");
    arm->updateLocalMat();
    // One action is at its end, x 4, the other holds x 2 at both keys; equal weights give (4 + 2)
    // / 2 = 3. If the later action simply won, x would be 2.
    EXPECT_NEAR(3.0f, arm->getLocalMat().m[12], 1e-5f);
}

} // namespace
} // namespace tesmo::test
