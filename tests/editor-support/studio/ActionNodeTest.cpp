/*
 * Checks how key frame lists become widget motion, stage by stage: a frame makes one action and
 * wraps it in its easing, and an action node sorts frames into tracks by kind, then plays them
 * together or places the widget at a given time. Frames are built by hand or read from JSON and
 * binary lists, whose results must match. Nodes and frames belong to the autorelease pool but
 * widgets to an ActionWidgetTree, so a node can outlive its widget. Playing needs the scheduler
 * stepped frame by frame, while placing takes effect at once.
 */
#include "editor-support/studio/ActionNode.h"

#include "actions/EaseBezierAction.h"
#include "actions/EaseBounceInOut.h"
#include "actions/EaseQuarticActionOut.h"
#include "actions/EaseSineIn.h"
#include "actions/MoveTo.h"
#include "actions/RotateBy.h"
#include "actions/Spawn.h"
#include "core/AutoreleasePool.h"
#include "editor-support/studio/ActionFadeFrame.h"
#include "editor-support/studio/ActionMoveFrame.h"
#include "editor-support/studio/ActionRotationFrame.h"
#include "editor-support/studio/ActionScaleFrame.h"
#include "editor-support/studio/ActionTintFrame.h"
#include "editor-support/studio/ActionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace tesmo::test
{
namespace
{

using studio::ActionFrameType;

// Works for a frame class that has a default constructor and these three setters. The frame
// belongs to the autorelease pool, so a test can create it inside an expression and forget it. The
// default easing 0 leaves the action unwrapped.
template<class Frame>
Frame* frameAt(int index, int easing = 0, std::vector<float> parameters = {})
{
    auto* frame = new Frame();
    frame->autorelease();
    frame->setFrameIndex(index);
    frame->setEasingType(easing);
    frame->setEasingParameter(parameters);
    return frame;
}

studio::ActionMoveFrame* moveAt(int index, float x, float y)
{
    auto* frame = frameAt<studio::ActionMoveFrame>(index);
    frame->setPosition(Vec2(x, y));
    return frame;
}

studio::ActionRotationFrame* rotationAt(int index, float degrees)
{
    auto* frame = frameAt<studio::ActionRotationFrame>(index);
    frame->setRotation(degrees);
    return frame;
}

// Binds the widget directly, where the reading functions look it up by action tag. The unit time
// stays at the node's default, under which ten frame indexes last one second in these tests.
studio::ActionNode* nodeOn(ui::Widget* widget)
{
    auto* node = new studio::ActionNode();
    node->autorelease();
    node->setObject(widget);
    return node;
}

TEST(ActionFrameEasing, EasingTypesChooseTheirEase)
{
    struct Case
    {
        int easing;
        std::vector<float> parameters;
        // Judges the action by its dynamic type, so an ease must be the outermost object and a
        // plain result must be the move itself.
        std::function<bool(ActionInterval*)> is;
        const char* expected;
    };
    auto plain = [](ActionInterval* action) { return dynamic_cast<MoveTo*>(action) != nullptr; };
    // Types 0 and 30 lie inside the table, 31 and -2 just outside it, and -1 stands apart for a
    // curve given by four values. Unknown types and a curve with three values fall back to the
    // bare move, not to null, so the widget still reaches its position.
    const Case cases[] = {
        {0, {}, plain, "the plain action"},
        {1, {}, [](ActionInterval* a) { return dynamic_cast<EaseSineIn*>(a) != nullptr; }, "EaseSineIn"},
        {11, {}, [](ActionInterval* a) { return dynamic_cast<EaseQuarticActionOut*>(a) != nullptr; },
         "EaseQuarticActionOut"},
        {30, {}, [](ActionInterval* a) { return dynamic_cast<EaseBounceInOut*>(a) != nullptr; }, "EaseBounceInOut"},
        {31, {}, plain, "the plain action past the table"},
        {-2, {}, plain, "the plain action below it"},
        {-1, {0.1f, 0.2f, 0.3f, 0.4f}, [](ActionInterval* a) { return dynamic_cast<EaseBezierAction*>(a) != nullptr; },
         "EaseBezierAction"},
        {-1, {0.1f, 0.2f, 0.3f}, plain, "the plain action for a curve without its four values"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.easing);
        auto* frame = frameAt<studio::ActionMoveFrame>(0, c.easing, c.parameters);
        ActionInterval* action = frame->getAction(1.0f);
        // Must end the test on null, because the duration is read through this pointer below.
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(c.is(action)) << "expected " << c.expected;
        EXPECT_FLOAT_EQ(action->getDuration(), 1.0f);
    }
    // With no action to wrap, null is passed through.
    EXPECT_EQ(frameAt<studio::ActionFrame>(0)->getEasingAction(nullptr), nullptr);
}

TEST(ActionFrameKinds, EachKindTakesTheWidgetToItsValue)
{
    ActionWidgetTree tree({1});
    ui::Widget* widget = tree.child(0);
    // Drives an action by hand, without the scheduler: update takes the progress from 0 to 1, so 1
    // jumps straight to the end and the duration does not matter. The assertion returns from this
    // lambda only; the test itself goes on.
    auto apply = [&](ActionInterval* action)
    {
        ASSERT_NE(action, nullptr);
        action->startWithTarget(widget);
        action->update(1.0f);
        action->stop();
    };
    apply(moveAt(0, 30, 40)->getAction(0.5f));
    EXPECT_EQ(widget->getPosition(), Vec2(30, 40));
    auto* scale = frameAt<studio::ActionScaleFrame>(0);
    scale->setScaleX(2);
    scale->setScaleY(3);
    apply(scale->getAction(0.5f));
    EXPECT_FLOAT_EQ(widget->getScaleX(), 2);
    EXPECT_FLOAT_EQ(widget->getScaleY(), 3);
    auto* fade = frameAt<studio::ActionFadeFrame>(0);
    // 300 does not fit in a byte. The frame keeps it as set, and the widget ends up with 300 - 256
    // = 44.
    fade->setOpacity(300);
    EXPECT_EQ(fade->getOpacity(), 300);
    apply(fade->getAction(0.5f));
    EXPECT_EQ(widget->getOpacity(), 44) << "the opacity is handed on as its low byte";
    auto* tint = frameAt<studio::ActionTintFrame>(0);
    tint->setColor(Color3B(10, 20, 30));
    apply(tint->getAction(0.5f));
    EXPECT_EQ(widget->getColor(), Color3B(10, 20, 30));
    apply(rotationAt(0, 90)->getAction(0.5f));
    EXPECT_FLOAT_EQ(widget->getRotation(), 90);

    // The step before left the widget at 90. With a source frame the turn is relative, 90 - 30 =
    // 60, which gives 150; a turn to an absolute angle would have stayed at 90. The order of these
    // steps therefore matters.
    auto* turn = rotationAt(10, 90)->getAction(1.0f, rotationAt(0, 30));
    EXPECT_NE(dynamic_cast<RotateBy*>(turn), nullptr) << "from a source frame the rotation turns by the difference";
    apply(turn);
    EXPECT_FLOAT_EQ(widget->getRotation(), 150);
    EXPECT_EQ(dynamic_cast<RotateBy*>(rotationAt(10, 90)->getAction(1.0f, moveAt(0, 0, 0))), nullptr)
        << "a source of another kind is not taken for a rotation";

    auto* plainFrame = frameAt<studio::ActionFrame>(0);
    // The base frame has no kind and so no action of its own, with or without a source frame.
    EXPECT_EQ(plainFrame->getAction(1.0f), nullptr);
    EXPECT_EQ(plainFrame->getAction(1.0f, moveAt(0, 0, 0)), nullptr);
}

TEST(ActionNodeTimeline, SpawnsPlayAndPlacement)
{
    ActionWidgetTree tree({1});
    ui::Widget* widget = tree.child(0);
    studio::ActionNode* node = nodeOn(widget);
    node->addFrame(moveAt(0, 0, 0));
    node->addFrame(moveAt(10, 100, 50));
    Spawn* spawn = node->refreshActionProperty();
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f) << "frames 0 and 10 at 0.1 s give one second";
    node->playAction();
    EXPECT_FALSE(node->isActionDoneOnce());
    // A frame of no length goes first, so that starting the run uses up no time. The five frames
    // after it then cover 0.5 s of the one second, and x is half of 100.
    stepFrames(1, 0.0f);
    stepFrames(5);
    EXPECT_NEAR(widget->getPositionX(), 50, 0.01);
    // Makes 1.1 s in all, one frame more than the run needs, so rounding in the summed steps
    // cannot leave it unfinished.
    stepFrames(6);
    EXPECT_TRUE(node->isActionDoneOnce());
    EXPECT_EQ(widget->getPosition(), Vec2(100, 50));

    // Two frames, but of different kinds, so each track holds one and has no pair to move between.
    studio::ActionNode* single = nodeOn(widget);
    single->addFrame(moveAt(0, 7, 7));
    single->addFrame(rotationAt(3, 45));
    EXPECT_EQ(single->refreshActionProperty(), nullptr) << "a track of one frame adds nothing";
    single->playAction();
    // Counts the actions on the widget whichever node started them, so it also relies on the first
    // node's run having ended.
    EXPECT_EQ(widget->getNumberOfRunningActions(), 0u);
    // A node with nothing to play counts as done, so a caller waiting for its end is not held up.
    EXPECT_TRUE(single->isActionDoneOnce());
}

TEST(ActionNodeTimeline, PlacingAtATime)
{
    ActionWidgetTree tree({1});
    ui::Widget* widget = tree.child(0);
    studio::ActionNode* node = nodeOn(widget);
    node->addFrame(moveAt(10, 100, 0));
    node->addFrame(moveAt(20, 200, 0));
    // 10 × 0.02 and 20 × 0.02 in float differ from 0.2 and 0.4 in their last bit.
    node->setUnitTime(0.02f);
    struct Case
    {
        float time;
        // True when the time falls on a key frame or between two of them, false before the first
        // and after the last.
        bool placedOnOrAfterAFrame;
        float x;
    };
    // The rows share one widget and must keep their order. Frames 10 and 20 lie at 0.2 s and 0.4
    // s, so 0.3 s is halfway between 100 and 200; the row for 1.0 s then expects the 150 left by
    // the row above it.
    const Case cases[] = {
        {0.2f, true, 100},  // at a key frame
        {0.1f, false, 100}, // before the track's first frame
        {0.3f, true, 150},  // between two frames
        {1.0f, false, 150}, // after every frame: nothing changes
        {0.4f, true, 200},  // at the last key frame
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(node->updateActionToTimeLine(c.time), c.placedOnOrAfterAFrame);
        EXPECT_NEAR(widget->getPositionX(), c.x, 0.01);
    }

    studio::ActionNode* turning = nodeOn(widget);
    turning->addFrame(rotationAt(0, 0));
    turning->addFrame(rotationAt(10, 90));
    // Starts from an angle that belongs to neither frame. Half the turn added to the current angle
    // would give 65; 45 shows that the first frame's 0 is set before the turn is applied.
    widget->setRotation(20);
    EXPECT_TRUE(turning->updateActionToTimeLine(0.5f));
    EXPECT_FLOAT_EQ(widget->getRotation(), 45) << "the first frame, then half the turn by 90";
    EXPECT_EQ(widget->getNumberOfRunningActions(), 0u) << "placing runs no action";
}

// Key frames at the ends of the float range, whose steps from one to the next would not be finite.
TEST(ActionNodeTimeline, ValuesAtTheEndsOfTheFloatRangeKeepTheWidgetFinite)
{
    ActionWidgetTree tree({1});
    ui::Widget* widget = tree.child(0);
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38. Even between the
    // two float limits the difference is twice that maximum, which overflows to infinity, so a
    // plain "end minus start" cannot be used here.
    auto document = parsedJson(R"({"ActionTag": 1, "actionframelist": [
        {"frameid": 0, "positionx": -1e39, "positiony": 1e39, "scalex": -1e39, "scaley": 1e39, "rotation": -1e39},
        {"frameid": 10, "tweenType": 26, "positionx": 1e39, "positiony": -1e39, "scalex": 1e39, "scaley": -1e39,
         "rotation": 1e39}]})");
    auto* node = new studio::ActionNode();
    node->autorelease();
    node->initWithDictionary(*document, tree.root());
    node->setUnitTime(0.1f);
    // Looks at position, scale and rotation together, since each comes from a track of its own and
    // could overflow separately.
    auto expectFinite = [widget](const std::string& when)
    {
        for (const float value : {widget->getPositionX(), widget->getPositionY(), widget->getScaleX(),
                                  widget->getScaleY(), widget->getRotation()})
            EXPECT_TRUE(std::isfinite(value)) << when;
    };
    // The first key frame, the middle of the step and the last key frame, with frame 10 at 1 s.
    for (const float time : {0.0f, 0.5f, 1.0f})
    {
        node->updateActionToTimeLine(time);
        expectFinite("placed at " + std::to_string(time));
    }
    // Puts the widget back on the first key frame, so that the run does not start from the last
    // one.
    node->updateActionToTimeLine(0.0f);
    node->playAction();
    // Twelve frames of 0.1 s reach past the one-second track. The check follows each frame because
    // a value could overflow midway and still end finite.
    for (int frame = 0; frame < 12; ++frame)
    {
        stepFrames(1);
        expectFinite("played " + std::to_string(frame));
    }
}

TEST(ActionNodeTimeline, ExtremeCurveValuesKeepTheWidgetFinite)
{
    // The four values shape the curve, so they can drive the progress far outside 0 to 1; 1e39 and
    // -1e39 do not even fit a float.
    for (const char* curve : {"[0, 1e30, -1e30, 1]", "[1e38, -1e38, 1e38, -1e38]", "[0, 1e39, 0, 1]", "[-1e39, 0, 1, 1e39]"})
    {
        SCOPED_TRACE(curve);
        // A new tree for each curve, so a value spoiled by one cannot show up under the next.
        ActionWidgetTree tree({1});
        ui::Widget* widget = tree.child(0);
        // The step from -1e38 to 1e38 is 2e38 and still fits a float. What can overflow here is
        // that step multiplied by the curve's progress.
        auto document = parsedJson(std::string(R"({"ActionTag": 1, "actionframelist": [
            {"frameid": 0, "positionx": -1e38, "scalex": -1e38, "rotation": -1e38},
            {"frameid": 10, "positionx": 1e38, "scalex": 1e38, "rotation": 1e38, "tweenType": -1,
             "tweenParameter": )") + curve + "}]}");
        auto* node = new studio::ActionNode();
        node->autorelease();
        node->initWithDictionary(*document, tree.root());
        node->setUnitTime(0.1f);
        node->playAction();
        for (int frame = 0; frame < 12; ++frame)
        {
            stepFrames(1);
            for (const float value : {widget->getPositionX(), widget->getScaleX(), widget->getRotation()})
                EXPECT_TRUE(std::isfinite(value)) << "played " << frame;
        }
    }
}

TEST(ActionNodeTimeline, ADeadWidgetIsNeitherPlayedNorPlacedAndReportsDone)
{
    // Held by pointer so that the widgets can be destroyed in the middle of the test while the
    // node lives on.
    auto* tree = new ActionWidgetTree({1});
    studio::ActionNode* node = nodeOn(tree->child(0));
    node->addFrame(moveAt(0, 0, 0));
    node->addFrame(moveAt(10, 100, 0));
    node->refreshActionProperty();
    {
        // The run's actions drain with the frame that started them.
        AutoreleasePool pool("frame");
        // The pool closes right after this call, so objects the run left in it are released before
        // the tree goes. Left in an outer pool, they could keep the widget alive past the deletion
        // below.
        node->playAction();
    }
    EXPECT_FALSE(node->isActionDoneOnce());
    delete tree;
    // The node must notice the widget's death and give null, not a dangling pointer.
    EXPECT_EQ(node->getActionNode(), nullptr);
    // The run was unfinished a moment ago, yet it now counts as done, because without a widget it
    // can never reach its end.
    EXPECT_TRUE(node->isActionDoneOnce());
    // From here each call meets a dead widget and must do nothing: stopping and playing return
    // quietly, placing gives false and refreshing gives null.
    node->stopAction();
    node->playAction();
    EXPECT_FALSE(node->updateActionToTimeLine(0.5f));
    EXPECT_EQ(node->refreshActionProperty(), nullptr);
    // Steps the scheduler afterwards, since an action left behind by the run would touch the dead
    // widget only now.
    stepFrames(3);
}

// One key frame element holding every kind, and its binary twin.
const char* const kEveryKindNode = R"({"ActionTag": 7, "actionframelist": [
    {"frameid": 2, "tweenType": 1, "tweenParameter": [0.5, 1.5], "positionx": 3, "positiony": 4, "opacity": 300},
    {"frameid": 9, "tweenType": -1, "tweenParameter": [0.1, 0.2, 0.3, 0.4], "scalex": 2, "scaley": 3,
     "rotation": 45, "colorr": 10, "colorg": 20, "colorb": 30}]})";

// Must stay in step with the JSON text above, as both are compared with one expected string. The
// colour keys come as blue, green, red here and as red, green, blue in the JSON, yet the frames
// have to be equal.
CsbNode everyKindBinaryNode()
{
    // The parameters are a list of bare values without keys, so they need a different builder from
    // the keyed numbers around them.
    auto parameters = [](std::vector<std::string> values)
    {
        std::vector<CsbNode> list;
        for (const std::string& value : values)
            list.push_back(CsbNode::freeValue("", 6, value));
        return csbList("tweenParameter", list);
    };
    return csbObject({csbNumber("ActionTag", "7"),
                      csbList("actionframelist",
                              {csbObject({csbNumber("frameid", "2"), csbNumber("tweenType", "1"),
                                          parameters({"0.5", "1.5"}), csbNumber("positionx", "3"),
                                          csbNumber("positiony", "4"), csbNumber("opacity", "300")},
                                         "KeyA"),
                               csbObject({csbNumber("frameid", "9"), csbNumber("tweenType", "-1"),
                                          parameters({"0.1", "0.2", "0.3", "0.4"}), csbNumber("scalex", "2"),
                                          csbNumber("scaley", "3"), csbNumber("rotation", "45"),
                                          csbNumber("colorb", "30"), csbNumber("colorg", "20"),
                                          csbNumber("colorr", "10")},
                                         "KeyB")})},
                     "ActionNode");
}

// Writes a node as one line of text, so that a failed comparison shows the whole difference at
// once. Tracks appear in the order of their type numbers, and an empty one still gets its bar, so
// a frame filed under the wrong kind changes the text.
std::string describeFrames(const studio::ActionNode& node)
{
    std::string text = "tag " + std::to_string(node.getActionTag());
    for (int type = 0; type < studio::kActionFrameTypeCount; ++type)
    {
        text += " |";
        for (studio::ActionFrame* frame : node.getFrames(static_cast<ActionFrameType>(type)))
        {
            // "e" marks the easing type and the parameters follow it. std::to_string prints floats
            // with six decimals, so 0.1f reads 0.100000 despite its rounding error.
            text += " [" + std::to_string(frame->getFrameIndex()) + " e" + std::to_string(frame->getEasingType());
            for (const float p : frame->getEasingParameter())
                text += " " + std::to_string(p);
            // The values come from the frame's real class and not from the track it was found in,
            // so a mismatch between the two becomes visible.
            if (auto* move = dynamic_cast<studio::ActionMoveFrame*>(frame))
                text += " pos " + std::to_string(move->getPosition().x) + "," + std::to_string(move->getPosition().y);
            if (auto* scale = dynamic_cast<studio::ActionScaleFrame*>(frame))
                text += " scale " + std::to_string(scale->getScaleX()) + "," + std::to_string(scale->getScaleY());
            if (auto* rotation = dynamic_cast<studio::ActionRotationFrame*>(frame))
                text += " rot " + std::to_string(rotation->getRotation());
            if (auto* fade = dynamic_cast<studio::ActionFadeFrame*>(frame))
                text += " alpha " + std::to_string(fade->getOpacity());
            if (auto* tint = dynamic_cast<studio::ActionTintFrame*>(frame))
                text += " rgb " + std::to_string(tint->getColor().r) + "," + std::to_string(tint->getColor().g) + "," +
                        std::to_string(tint->getColor().b);
            text += "]";
        }
    }
    return text;
}

TEST(ActionNodeReading, JsonAndBinaryFormsGiveEqualFrames)
{
    // The matching tag 7 is on the second child, so binding to the first widget found would fail.
    ActionWidgetTree tree({3, 7});
    auto document = parsedJson(kEveryKindNode);
    auto* fromJson = new studio::ActionNode();
    fromJson->autorelease();
    fromJson->initWithDictionary(*document, tree.root());
    // One element can feed several tracks: index 2 gives a move and a fade, index 9 a scale, a
    // rotation and a tint, each with its own copy of the easing type and parameters.
    const std::string expected = "tag 7"
                                 " | [2 e1 0.500000 1.500000 pos 3.000000,4.000000]"
                                 " | [9 e-1 0.100000 0.200000 0.300000 0.400000 scale 2.000000,3.000000]"
                                 " | [9 e-1 0.100000 0.200000 0.300000 0.400000 rot 45.000000]"
                                 " | [9 e-1 0.100000 0.200000 0.300000 0.400000 rgb 10,20,30]"
                                 " | [2 e1 0.500000 1.500000 alpha 300]";
    EXPECT_EQ(describeFrames(*fromJson), expected);
    EXPECT_EQ(fromJson->getActionNode(), tree.child(1)) << "bound to the widget of its action tag";

    // Owns the bytes as well as the loader, so it has to stay in scope while the node reads from
    // it.
    LoadedCsb binary(everyKindBinaryNode());
    auto* fromBinary = new studio::ActionNode();
    fromBinary->autorelease();
    fromBinary->initWithBinary(binary.loader(), binary.root(), tree.root());
    EXPECT_EQ(describeFrames(*fromBinary), expected);
    EXPECT_EQ(fromBinary->getActionNode(), tree.child(1));
    // The first and last index are taken over all tracks: 2 comes from the move and the fade, 9
    // from the other three.
    EXPECT_EQ(fromBinary->getFirstFrameIndex(), 2);
    EXPECT_EQ(fromBinary->getLastFrameIndex(), 9);
}

TEST(ActionNodeReading, BinaryKeysCarryOverAndDefault)
{
    // "frameid" and "tweenType" stay for later key frames; "colorr" alone tints with 255s; a
    // "positiony" without its x takes 0; numbers that are not finite count as missing; no frame
    // list reads as empty.
    const CsbNode tree = csbObject(
        {csbNumber("ActionTag", "1"),
         csbList("actionframelist",
                 {csbObject({csbNumber("frameid", "4"), csbNumber("tweenType", "2"), csbNumber("colorr", "10")}, "K1"),
                  csbObject({csbNumber("colorg", "5"), csbNumber("colorr", "11")}, "K2"),
                  csbObject({csbNumber("positiony", "6")}, "K3"),
                  csbObject({csbList("tweenParameter", {CsbNode::freeValue("", 6, "nan")}), csbNumber("positionx", "inf"),
                             csbNumber("positiony", "nan"), csbNumber("scalex", "-inf"), csbNumber("scaley", "nan"),
                             csbNumber("rotation", "inf")},
                            "K4")})},
        "ActionNode");
    LoadedCsb binary(tree);
    auto* node = new studio::ActionNode();
    node->autorelease();
    node->initWithBinary(binary.loader(), binary.root(), nullptr);
    // K2 to K4 give neither index nor easing, and "4 e2" comes from K1. The colours do not carry
    // over in the same way: K2 names no blue and gets 255. K4 still adds a move, a scale and a
    // rotation, with 0 for each number that is not finite, its one parameter included.
    EXPECT_EQ(describeFrames(*node), "tag 1 | [4 e2 pos 0.000000,6.000000] [4 e2 0.000000 pos 0.000000,0.000000]"
                                     " | [4 e2 0.000000 scale 0.000000,0.000000] | [4 e2 0.000000 rot 0.000000]"
                                     " | [4 e2 rgb 10,255,255] [4 e2 rgb 11,5,255] |");

    // 99999999999 is more than an int can hold and is cut to the largest one, 2147483647. Without
    // a frame list the five tracks stay empty.
    LoadedCsb bare(csbObject({csbNumber("ActionTag", "99999999999")}, "ActionNode"));
    auto* empty = new studio::ActionNode();
    empty->autorelease();
    empty->initWithBinary(bare.loader(), bare.root(), nullptr);
    EXPECT_EQ(describeFrames(*empty), "tag 2147483647 | | | | |") << "values saturate";
    // Without frames both indexes are 0, the same answer as for a single frame at index 0.
    EXPECT_EQ(empty->getFirstFrameIndex(), 0);
    EXPECT_EQ(empty->getLastFrameIndex(), 0);
}

TEST(ActionNodeReading, AnElementWithSeveralGroupsAddsAFramePerGroup)
{
    auto document = parsedJson(R"({"actionframelist": [{"frameid": 3, "positionx": 1, "positiony": 2, "opacity": 9}]})");
    auto* node = new studio::ActionNode();
    node->autorelease();
    node->initWithDictionary(*document, nullptr);
    // The text has no action tag and no easing type, and both read as 0. Position and opacity
    // share one element, so index 3 appears in the first and the last track.
    EXPECT_EQ(describeFrames(*node), "tag 0 | [3 e0 pos 1.000000,2.000000] | | | | [3 e0 alpha 9]");
    EXPECT_EQ(node->getActionNode(), nullptr) << "no root binds nothing";
}

} // namespace
} // namespace tesmo::test
