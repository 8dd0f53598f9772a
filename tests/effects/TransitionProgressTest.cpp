// Progress transitions: a picture of one scene wiped over the other, read back half way.

#include "effects/TransitionFixtures.h"
#include "effects/TransitionProgress.h"
#include "effects/TransitionProgressHorizontal.h"
#include "effects/TransitionProgressInOut.h"
#include "effects/TransitionProgressOutIn.h"
#include "effects/TransitionProgressRadialCCW.h"
#include "effects/TransitionProgressRadialCW.h"
#include "effects/TransitionProgressVertical.h"
#include "renderer/ProgressTimer.h"

#include <gtest/gtest.h>

#include <functional>

namespace tesmo::test
{
namespace
{

// Keeps the scenes of the latest wipe at hand, so that a test can run several wipes and look
// inside the transition.
class TransitionProgressTest : public TransitionViewTest
{
protected:
    // Runs a red out scene, begins the wipe towards a blue in scene and draws at t = 0.5.
    void wipeHalfWay(const std::function<TransitionScene*(Scene*)>& make)
    {
        // Puts a fresh red scene up each time, so a second wipe in the same test does not depend
        // on what the first one left behind.
        runOutScene();
        _in = colourScene(kBlue);
        _transition = make(_in);
        begin(_transition);
        passAfter(0.5f);
    }

    // Looks the timer up by tag at each call, so it gives null when the transition has no progress
    // node. The cast is unchecked and relies on that tag being used for a ProgressTimer.
    ProgressTimer* timer() const
    {
        return static_cast<ProgressTimer*>(_transition->getChildByTag(TransitionProgress::kProgressNodeTag));
    }

    Scene* _in = nullptr;
    // A plain pointer without a reference: it can be used only while the director shows the
    // transition or the test has retained it.
    TransitionScene* _transition = nullptr;
};

TEST_F(TransitionProgressTest, RadialWipesKeepOppositeHalves)
{
    wipeHalfWay([](Scene* in) { return TransitionProgressRadialCCW::create(1.0f, in); });
    // The test does not say which half is which colour. It notes both halves of the first wipe and
    // expects the other direction to show them swapped.
    const Pixel ccwLeft = pixel(160, 480);
    const Pixel ccwRight = pixel(480, 480);
    EXPECT_FALSE(colourNear(ccwLeft, ccwRight));
    wipeHalfWay([](Scene* in) { return TransitionProgressRadialCW::create(1.0f, in); });
    EXPECT_TRUE(colourNear(ccwRight, pixel(160, 480)));
    EXPECT_TRUE(colourNear(ccwLeft, pixel(480, 480)));
    // Each half has to be one of the two scenes, pure; a blend of red and blue would pass the
    // comparisons above.
    for (const Pixel& seen : {ccwLeft, ccwRight})
        EXPECT_TRUE(colourNear(kRed, seen) || colourNear(kBlue, seen)) << pixelText(seen);
}

TEST_F(TransitionProgressTest, BarWipesShrinkTowardsTheirEdge)
{
    wipeHalfWay([](Scene* in) { return TransitionProgressHorizontal::create(1.0f, in); });
    // The shrinking picture of the red out scene has already left x = 100 but still covers x =
    // 540.
    EXPECT_TRUE(colourNear(kBlue, pixel(100, 480)));
    EXPECT_TRUE(colourNear(kRed, pixel(540, 480)));
    wipeHalfWay([](Scene* in) { return TransitionProgressVertical::create(1.0f, in); });
    EXPECT_TRUE(colourNear(kBlue, pixel(320, 800)));
    EXPECT_TRUE(colourNear(kRed, pixel(320, 160)));
    wipeHalfWay([](Scene* in) { return TransitionProgressOutIn::create(1.0f, in); });
    // Here the picture shrinks towards the middle, so red remains at the centre and blue shows at
    // the corner.
    EXPECT_TRUE(colourNear(kRed, pixel(320, 480)));
    EXPECT_TRUE(colourNear(kBlue, pixel(10, 10)));
}

TEST_F(TransitionProgressTest, OnlyInOutStartsEmptyOverTheVisibleOutScene)
{
    struct Start
    {
        const char* name;
        std::function<TransitionScene*(Scene*)> make;
        float percentage;
        bool outVisible;
    };
    // A wipe that starts at 100 shows a full picture of the out scene, which is itself hidden.
    // InOut starts at 0 with the out scene visible, as its picture is of the in scene and has yet
    // to grow.
    const Start starts[] = {
        {"RadialCCW", [](Scene* s) { return TransitionProgressRadialCCW::create(1.0f, s); }, 100.0f, false},
        {"RadialCW", [](Scene* s) { return TransitionProgressRadialCW::create(1.0f, s); }, 100.0f, false},
        {"Horizontal", [](Scene* s) { return TransitionProgressHorizontal::create(1.0f, s); }, 100.0f, false},
        {"Vertical", [](Scene* s) { return TransitionProgressVertical::create(1.0f, s); }, 100.0f, false},
        {"OutIn", [](Scene* s) { return TransitionProgressOutIn::create(1.0f, s); }, 100.0f, false},
        {"InOut", [](Scene* s) { return TransitionProgressInOut::create(1.0f, s); }, 0.0f, true},
    };
    for (const Start& start : starts)
    {
        SCOPED_TRACE(start.name);
        Scene* out = runOutScene();
        _in = colourScene(kBlue);
        _transition = start.make(_in);
        ASSERT_NE(nullptr, _transition);
        // The transition is replaced in the middle of its run below, and its children are counted
        // afterwards.
        _transition->retain();
        begin(_transition);
        ASSERT_NE(nullptr, timer());
        EXPECT_FLOAT_EQ(start.percentage, timer()->getPercentage());
        EXPECT_EQ(start.outVisible, out->isVisible());
        // Either the out scene itself or its picture.
        EXPECT_TRUE(colourNear(kRed, pixel(320, 480)));
        const ssize_t children = _transition->getChildrenCount();
        director->replaceScene(colourScene(kGreen));
        pass();
        // Leaving early has to remove the progress node as well: one child fewer than during the
        // run.
        EXPECT_EQ(children - 1, _transition->getChildrenCount());
        _transition->release();
    }
}

TEST_F(TransitionProgressTest, ABareProgressTransitionHandsOverAtOnce)
{
    Scene* out = runOutScene();
    Scene* in = colourScene(kBlue);
    auto* bare = TransitionProgress::create(1.0f, in);
    ASSERT_NE(nullptr, bare);
    // No run time is let pass in this test. Without a progress node there is nothing to animate,
    // so the first pass already shows the in scene.
    director->replaceScene(bare);
    pass();
    EXPECT_TRUE(in->isVisible());
    EXPECT_FALSE(out->isVisible());
    EXPECT_EQ(nullptr, bare->getChildByTag(TransitionProgress::kProgressNodeTag));
    runToHandOver(3);
    EXPECT_EQ(in, director->getRunningScene());
}

} // namespace
} // namespace tesmo::test
