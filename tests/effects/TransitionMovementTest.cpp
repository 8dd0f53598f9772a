// Transitions that move, scale and flip the scenes, at chosen times of a one-second run.

#include "effects/TransitionFixtures.h"
#include "effects/TransitionFlipAngular.h"
#include "effects/TransitionFlipX.h"
#include "effects/TransitionFlipY.h"
#include "effects/TransitionJumpZoom.h"
#include "effects/TransitionMoveInB.h"
#include "effects/TransitionMoveInL.h"
#include "effects/TransitionMoveInR.h"
#include "effects/TransitionMoveInT.h"
#include "effects/TransitionRotoZoom.h"
#include "effects/TransitionShrinkGrow.h"
#include "effects/TransitionSlideInB.h"
#include "effects/TransitionSlideInL.h"
#include "effects/TransitionSlideInR.h"
#include "effects/TransitionSlideInT.h"
#include "effects/TransitionZoomFlipAngular.h"
#include "effects/TransitionZoomFlipX.h"
#include "effects/TransitionZoomFlipY.h"

#include <gtest/gtest.h>

#include <functional>

namespace tesmo::test
{
namespace
{

using MovementMaker = std::function<TransitionScene*(Scene*)>;

// Pairs a transition with the name that failure traces print. The maker takes the in scene and
// gives back a transition that has not been shown yet; the test that called it decides when to
// begin it.
struct NamedMovement
{
    const char* name;
    MovementMaker make;
};

// The order is part of the contract, because tests below pick entries by index. Entries 2 to 5 are
// the move-ins in the order L, R, T, B, and entries 11 to 16 are the six flips. An entry put in
// the middle shifts both ranges, and one added at the end is run by the flip test as well.
const NamedMovement kMovements[] = {
    {"RotoZoom", [](Scene* s) -> TransitionScene* { return TransitionRotoZoom::create(1.0f, s); }},
    {"JumpZoom", [](Scene* s) -> TransitionScene* { return TransitionJumpZoom::create(1.0f, s); }},
    {"MoveInL", [](Scene* s) -> TransitionScene* { return TransitionMoveInL::create(1.0f, s); }},
    {"MoveInR", [](Scene* s) -> TransitionScene* { return TransitionMoveInR::create(1.0f, s); }},
    {"MoveInT", [](Scene* s) -> TransitionScene* { return TransitionMoveInT::create(1.0f, s); }},
    {"MoveInB", [](Scene* s) -> TransitionScene* { return TransitionMoveInB::create(1.0f, s); }},
    {"SlideInL", [](Scene* s) -> TransitionScene* { return TransitionSlideInL::create(1.0f, s); }},
    {"SlideInR", [](Scene* s) -> TransitionScene* { return TransitionSlideInR::create(1.0f, s); }},
    {"SlideInT", [](Scene* s) -> TransitionScene* { return TransitionSlideInT::create(1.0f, s); }},
    {"SlideInB", [](Scene* s) -> TransitionScene* { return TransitionSlideInB::create(1.0f, s); }},
    {"ShrinkGrow", [](Scene* s) -> TransitionScene* { return TransitionShrinkGrow::create(1.0f, s); }},
    {"FlipX", [](Scene* s) -> TransitionScene* { return TransitionFlipX::create(1.0f, s); }},
    {"FlipY", [](Scene* s) -> TransitionScene* { return TransitionFlipY::create(1.0f, s); }},
    {"FlipAngular", [](Scene* s) -> TransitionScene* { return TransitionFlipAngular::create(1.0f, s); }},
    {"ZoomFlipX", [](Scene* s) -> TransitionScene* { return TransitionZoomFlipX::create(1.0f, s); }},
    {"ZoomFlipY", [](Scene* s) -> TransitionScene* { return TransitionZoomFlipY::create(1.0f, s); }},
    {"ZoomFlipAngular", [](Scene* s) -> TransitionScene* { return TransitionZoomFlipAngular::create(1.0f, s); }},
};

using TransitionMovementTest = TransitionViewTest;

// Checks that nothing of the movement is left on a scene: origin, scale 1 on both axes, no
// rotation. Visibility is a parameter because the two scenes differ in it at the end of a run,
// where the in scene shows and the out scene is hidden.
void expectReset(Scene* scene, bool visible)
{
    EXPECT_EQ(visible, scene->isVisible());
    EXPECT_FLOAT_EQ(0.0f, scene->getPosition().x);
    EXPECT_FLOAT_EQ(0.0f, scene->getPosition().y);
    EXPECT_FLOAT_EQ(1.0f, scene->getScaleX());
    EXPECT_FLOAT_EQ(1.0f, scene->getScaleY());
    EXPECT_FLOAT_EQ(0.0f, scene->getRotation());
}

TEST_F(TransitionMovementTest, EveryClassEndsWithBothScenesResetAndTheInSceneRunning)
{
    for (const NamedMovement& movement : kMovements)
    {
        SCOPED_TRACE(movement.name);
        Scene* out = runOutScene();
        // The out scene is read again after the hand-over, when the director no longer runs it, so
        // the test holds its own reference until the end of the round.
        out->retain();
        Scene* in = colourScene(kBlue);
        TransitionScene* transition = movement.make(in);
        begin(transition);
        // Input stays off for as long as the transition runs and must be back once the in scene
        // has taken over.
        EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
        passAfter(1.0f);
        // Read between the end of the run and the hand-over. The reset therefore has to come from
        // the transition finishing, not from the director changing scenes.
        expectReset(in, true);
        expectReset(out, false);
        runToHandOver();
        EXPECT_EQ(in, director->getRunningScene());
        // The out scene was hidden a moment ago. It has to be visible again after the hand-over,
        // or an owner who kept it would later show an invisible scene.
        EXPECT_TRUE(out->isVisible());
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        EXPECT_TRUE(colourNear(kBlue, pixel(320, 480)));
        out->release();
    }
}

TEST_F(TransitionMovementTest, TheHandedOverTransitionHasRunItsOwnExit)
{
    runOutScene();
    TransitionScene* transition = TransitionMoveInL::create(1.0f, colourScene(kBlue));
    // The hand-over replaces the transition with the in scene; this reference lets its state be
    // read afterwards.
    transition->retain();
    int exits = 0;
    transition->setOnExitCallback([&exits] { ++exits; });
    begin(transition);
    EXPECT_TRUE(transition->isRunning());
    passAfter(1.0f);
    runToHandOver();
    // Exactly one exit: zero would mean the transition was dropped while still running, two that
    // it was taken down twice.
    EXPECT_EQ(1, exits);
    EXPECT_FALSE(transition->isRunning());
    // The callback holds a reference to the local counter, so it is removed before the counter
    // goes out of scope.
    transition->setOnExitCallback(nullptr);
    transition->release();
}

TEST_F(TransitionMovementTest, APoppedSceneComesBackIntactAfterAPushedTransitionOrDuringOne)
{
    for (bool popMidRun : {false, true})
    {
        SCOPED_TRACE(popMidRun ? "popped mid-run" : "popped after the hand-over");
        Scene* out = runOutScene();
        // Pushing keeps the out scene on the director's stack, which gives the later pop something
        // to return to. The two passes after it bring the transition up by hand.
        director->pushScene(TransitionSlideInR::create(1.0f, colourScene(kBlue)));
        pass();
        pass();
        // At 0.5 the slide is under way and has not finished, so the pop itself has to lead to the
        // reset. At 1.0 the run is complete and the pop meets the in scene instead.
        passAfter(popMidRun ? 0.5f : 1.0f);
        if (!popMidRun)
            runToHandOver();
        director->popScene();
        pass();
        pass();
        EXPECT_EQ(out, director->getRunningScene());
        expectReset(out, true);
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        // The samples lie near both sides and in the middle, so a sideways offset left on the
        // scene would uncover one of the edges.
        for (int x : {5, 320, 635})
            EXPECT_TRUE(colourNear(kRed, pixel(x, 480))) << x;
    }
}

TEST_F(TransitionMovementTest, MoveInsStartAtTheirSideAndTheOutSceneStays)
{
    struct Start
    {
        const char* name;
        MovementMaker make;
        Vec2 start;
    };
    // Each start is one whole window away from the origin: 640 across or 960 up or down, with y
    // growing upwards. The makers come from the table by index, so the names here must follow its
    // order.
    const Start starts[] = {
        {"L", kMovements[2].make, Vec2(-640.0f, 0.0f)},
        {"R", kMovements[3].make, Vec2(640.0f, 0.0f)},
        {"T", kMovements[4].make, Vec2(0.0f, 960.0f)},
        {"B", kMovements[5].make, Vec2(0.0f, -960.0f)},
    };
    for (const Start& start : starts)
    {
        SCOPED_TRACE(start.name);
        Scene* out = runOutScene();
        Scene* in = colourScene(kBlue);
        begin(start.make(in));
        EXPECT_FLOAT_EQ(start.start.x, in->getPosition().x);
        EXPECT_FLOAT_EQ(start.start.y, in->getPosition().y);
        passAfter(0.5f);
        // A move-in covers the out scene, while a slide pushes it away, so the out scene must
        // still be at the origin half way through.
        EXPECT_EQ(Vec2::ZERO, out->getPosition());
    }
}

TEST_F(TransitionMovementTest, MoveInFromTheLeftCoversTheLeftPartOfTheScreenHalfWay)
{
    runOutScene();
    begin(TransitionMoveInL::create(1.0f, colourScene(kBlue)));
    passAfter(0.5f);
    // Eased out with rate 2: sqrt(0.5) of the way, so the incoming edge is near x = 452.
    EXPECT_TRUE(colourNear(kBlue, pixel(100, 480)));
    // The scene starts at x = -640 and has covered 0.7071 of 640, about 452.5, which is where its
    // right edge stands. The samples at 440 and 470 lie on either side of that edge.
    EXPECT_TRUE(colourNear(kBlue, pixel(440, 480)));
    EXPECT_TRUE(colourNear(kRed, pixel(470, 480)));
    EXPECT_TRUE(colourNear(kRed, pixel(630, 480)));
}

TEST_F(TransitionMovementTest, ZoomsAndSlidesAtChosenTimes)
{
    Scene* out = runOutScene();
    Scene* in = colourScene(kBlue);
    begin(TransitionRotoZoom::create(1.0f, in));
    passAfter(0.5f);
    // Half way is the turning point: the out scene has shrunk to 0.001 after two full turns, and
    // the in scene is still at that size, about to grow.
    EXPECT_NEAR(0.001f, out->getScale(), 1e-5f);
    EXPECT_FLOAT_EQ(720.0f, out->getRotation());
    EXPECT_NEAR(0.001f, in->getScale(), 1e-5f);
    EXPECT_EQ(Vec2(0.5f, 0.5f), in->getAnchorPoint());

    out = runOutScene();
    in = colourScene(kBlue);
    begin(TransitionJumpZoom::create(1.0f, in));
    passAfter(0.25f);
    EXPECT_EQ(Vec2(640.0f, 0.0f), in->getPosition());
    EXPECT_FLOAT_EQ(0.5f, in->getScale());
    // passAfter adds to the time already run, so this is t = 0.49. The in scene still waits one
    // window width to the right, because its jump belongs to the second half.
    passAfter(0.24f);
    EXPECT_EQ(Vec2(640.0f, 0.0f), in->getPosition());

    out = runOutScene();
    begin(TransitionSlideInL::create(1.0f, colourScene(kBlue)));
    // Stops just short of the end, since finishing would put the position back to 0. By now the
    // out scene has been pushed right by almost the whole width of 640.
    passAfter(0.999f);
    EXPECT_NEAR(639.5f, out->getPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(0.0f, out->getPosition().y);

    out = runOutScene();
    in = colourScene(kBlue);
    begin(TransitionShrinkGrow::create(1.0f, in));
    // The scenes scale about different points, the in scene about two thirds of the width and the
    // out scene about one third. Both anchors are set at the very start.
    EXPECT_EQ(Vec2(2.0f / 3.0f, 0.5f), in->getAnchorPoint());
    EXPECT_EQ(Vec2(1.0f / 3.0f, 0.5f), out->getAnchorPoint());
    EXPECT_NEAR(0.001f, in->getScale(), 1e-5f);
}

TEST_F(TransitionMovementTest, FlipsShowOnlyTheOutSceneThenOnlyTheInScene)
{
    // These transitions are never begun; they are made only to read the orientation that a call
    // without one picks. FlipY differs from the other two because it turns over vertically.
    EXPECT_EQ(TransitionScene::Orientation::UP_OVER,
              TransitionFlipY::create(1.0f, colourScene(kBlue))->getOrientation());
    EXPECT_EQ(TransitionScene::Orientation::RIGHT_OVER,
              TransitionFlipX::create(1.0f, colourScene(kBlue))->getOrientation());
    EXPECT_EQ(TransitionScene::Orientation::RIGHT_OVER,
              TransitionFlipAngular::create(1.0f, colourScene(kBlue))->getOrientation());
    for (size_t index = 11; index < std::size(kMovements); ++index)
    {
        SCOPED_TRACE(kMovements[index].name);
        Scene* out = runOutScene();
        Scene* in = colourScene(kBlue);
        begin(kMovements[index].make(in));
        // The checks fall at t = 0.25 and, after 0.5 more, at t = 0.75. Both are well clear of the
        // moment in between when the scenes change places.
        passAfter(0.25f);
        EXPECT_TRUE(out->isVisible());
        EXPECT_FALSE(in->isVisible());
        passAfter(0.5f);
        EXPECT_FALSE(out->isVisible());
        EXPECT_TRUE(in->isVisible());
    }
}

} // namespace
} // namespace tesmo::test
