// Armatures and batch nodes: building from the registry, bounds, hit tests, drawing (pixels read
// back from the offscreen surface) and what callbacks, scripts and unloading may do to them.

#include "editor-support/studio/ArmatureRuntimeFixtures.h"

#include "core/EventDispatcher.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/EventTouch.h"
#include "core/KeepAlive.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "editor-support/studio/armature/ArmatureNesting.h"
#include "editor-support/studio/armature/BatchNode.h"
#include "editor-support/studio/armature/ColliderBody.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/ContourData.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/Skin.h"
#include "editor-support/studio/armature/TextureData.h"
#include "editor-support/studio/armature/Tween.h"
#include "effects/ParticleSystemQuad.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/Renderer.h"
#include "support/HeadlessGL.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using studio::Armature;
using studio::ArmatureAnimation;
using studio::ArmatureDataManager;
using studio::BatchNode;
using studio::Bone;

// Starts each test with three sprite frames and the armature "three" registered, but builds no
// armature: the tests differ in how they create, hold and free theirs. Armatures come from
// create() and live in the autorelease pool, so tests that drain the pool retain what they still
// need.
class ArmatureTest : public ArmatureTestBase
{
protected:
    void SetUp() override
    {
        ArmatureTestBase::SetUp();
        addFrames({"root.png", "arm.png", "hand.png"});
        registerThree();
    }

    // Separate from SetUp so that a test which empties the registry can fill it again. "walk"
    // starts without a blend and has an event on the hand alone; "wave" blends for two frames and
    // has an event on the first key of two bones, so one step can queue both.
    static void registerThree()
    {
        registerArmature("three", threeBones(),
                         {movement({.name = "walk", .duration = 10, .loop = true,
                                    .tracks = {track("root", {{.frame = 0}, {.frame = 9, .x = 9.0f}}),
                                               track("hand", {{.frame = 0, .event = "step"}, {.frame = 9}})}}),
                          movement({.name = "wave", .duration = 10, .loop = true, .durationTo = 2,
                                    .tracks = {track("root", {{.frame = 0, .event = "lead"}, {.frame = 9}}),
                                               track("hand", {{.frame = 0, .event = "step"}, {.frame = 9}})}})});
    }
};

TEST_F(ArmatureTest, ABlankArmatureRegistersEmptyDataUnderItsName)
{
    Armature* armature = Armature::create();
    ASSERT_NE(nullptr, armature);
    EXPECT_EQ("new_armature", armature->getName());
    auto* manager = ArmatureDataManager::getInstance();
    ASSERT_NE(nullptr, manager->getArmatureData("new_armature"));
    EXPECT_TRUE(manager->getArmatureData("new_armature")->boneDataDic.empty());
    // The same object, not an equal one: the blank armature plays the animation data that it put
    // into the registry.
    EXPECT_EQ(manager->getAnimationData("new_armature"), armature->getAnimation()->getAnimationData());
    EXPECT_EQ(0.0f, armature->getVersion());
    // A name that is not registered gives null. The blank armature is what create() without a name
    // makes, not a fallback for a failed lookup.
    EXPECT_EQ(nullptr, Armature::create("nothing registered"));
}

TEST_F(ArmatureTest, BonesComeAfterTheirParentsAndHangBelowThem)
{
    // The children are listed before their parents, so building has to make "root" and "arm" on
    // the way to "hand". "orphan" names a parent that does not exist and must end up as a top bone
    // instead of failing the build.
    registerArmature("reversed", {{"hand", "arm", {}}, {"arm", "root", {}}, {"root", "", {}}, {"orphan", "gone", {}}},
                     {});
    Armature* armature = Armature::create("reversed");
    Bone* root = armature->getBone("root");
    Bone* arm = armature->getBone("arm");
    Bone* hand = armature->getBone("hand");
    EXPECT_EQ(nullptr, root->getParentBone());
    EXPECT_EQ(root, arm->getParentBone());
    EXPECT_EQ(arm, hand->getParentBone());
    ASSERT_EQ(1, arm->getChildrenCount());
    EXPECT_EQ(hand, arm->getChildren().at(0));
    EXPECT_EQ(nullptr, armature->getBone("orphan")->getParentBone());
    // All four bones are node children of the armature, whatever their place in the bone tree.
    // Bone parents and node parents are two separate relations.
    EXPECT_EQ(4, armature->getChildrenCount());

    // An empty parent name makes a child bone a top bone; a bone never goes below itself.
    armature->changeBoneParent(hand, "");
    EXPECT_EQ(nullptr, hand->getParentBone());
    EXPECT_EQ(0, arm->getChildrenCount());
    // "arm" hangs below "root", so this request would close a loop. It is refused and "root" stays
    // a top bone.
    armature->changeBoneParent(root, "arm");
    EXPECT_EQ(nullptr, root->getParentBone());

    // A removed bone that dies leaves its child bones to the armature, their node parent.
    armature->retain();
    // With false the bones below the removed one stay. Nothing but the pool may still hold "root",
    // so draining it frees the bone and "arm" must have lost its parent link by then.
    armature->removeBone(root, false);
    drainPool();
    EXPECT_EQ(nullptr, arm->getParentBone());
    EXPECT_EQ(armature, arm->getParent());
    EXPECT_EQ(3, armature->getChildrenCount());
    // The update walks the remaining bones; a link still leading to the dead "root" would be
    // followed here.
    armature->update(1.0f / 60.0f);
    armature->release();
}

TEST_F(ArmatureTest, BoneDataWhoseParentsLoopEndInATopBone)
{
    registerArmature("loop", {{"a", "b", {}}, {"b", "a", {}}}, {});
    Armature* armature = Armature::create("loop");
    ASSERT_NE(nullptr, armature);
    Bone* a = armature->getBone("a");
    Bone* b = armature->getBone("b");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // Exactly one of the two must be a top bone. Which one depends on where the build breaks the
    // loop, so the test accepts either.
    EXPECT_TRUE((a->getParentBone() == nullptr) != (b->getParentBone() == nullptr));
    // The update goes from parents to children, and would not come to an end if the loop were
    // still closed.
    armature->update(1.0f / 60.0f);
}

TEST_F(ArmatureTest, BoneChainsAsDeepAsAFileOrScriptMakesThemBuildUpdateAndFree)
{
    // Deep enough that a build, update or release making a nested call per bone would be likely to
    // run out of stack.
    constexpr int kDepth = 20000;
    std::vector<BoneSpec> chain;
    // Each bone lies 1 to the right of its parent, so the chain adds up its own length and a
    // skipped bone would show as a wrong total.
    for (int i = 0; i < kDepth; ++i)
        chain.push_back({"b" + std::to_string(i), i > 0 ? "b" + std::to_string(i - 1) : "", {}, 1.0f});
    // The deepest bone first: its parents are made before it.
    std::reverse(chain.begin(), chain.end());
    registerArmature("chain", chain, {});
    Armature* armature = Armature::create("chain");
    ASSERT_NE(nullptr, armature);
    Bone* deepest = armature->getBone("b" + std::to_string(kDepth - 1));
    ASSERT_NE(nullptr, deepest);
    EXPECT_EQ(armature->getBone("b" + std::to_string(kDepth - 2)), deepest->getParentBone());
    // Element 12 of the matrix is the x translation. The 20000 bones of offset 1 give 20000, a
    // whole number that a float holds exactly.
    EXPECT_FLOAT_EQ(static_cast<float>(kDepth), deepest->getNodeToArmatureTransform().m[12]);
    // A loop closed by the file's own chain still ends in a top bone.
    armature->getBone("b0")->setParentBone(deepest);
    EXPECT_EQ(nullptr, armature->getBone("b0")->getParentBone());
    armature->setPosition(5.0f, 0.0f);
    armature->update(0.0f);
    // With true the bones below go as well: all but "b0" leave the armature. The pool still holds
    // them until the drain, so "deepest" may be asked for its parent here.
    armature->removeBone(armature->getBone("b1"), true);
    EXPECT_EQ(nullptr, deepest->getParentBone());
    drainPool();

    // Bones chained by hand free one another when the last reference goes.
    Bone* top = Bone::create("top");
    // Only the top bone is retained. Once the pool is drained, the others live by the reference
    // their parent bone holds, so releasing the top sets off the release of all 20000.
    top->retain();
    Bone* below = top;
    for (int i = 0; i < kDepth; ++i)
    {
        Bone* next = Bone::create("n");
        below->addChildBone(next);
        below = next;
    }
    drainPool();
    top->getTweenData()->x = 1.0f;
    top->update(0.0f);
    // The tween value of the top bone has to travel the full length of the chain. The bones below
    // add no offset, so the last one also stands at 1.
    EXPECT_FLOAT_EQ(1.0f, below->getWorldInfo()->x);
    top->release();
}

TEST_F(ArmatureTest, ArmaturesNestedByAFileStopAtTheNestingBound)
{
    constexpr int kLevels = 200;
    // Each armature has one bone that shows the next level by name, 200 levels in all, well past
    // the bound.
    for (int i = 0; i < kLevels; ++i)
        registerArmature("n" + std::to_string(i), {{"b", "", {"n" + std::to_string(i + 1)}, 0.0f, studio::CS_DISPLAY_ARMATURE}}, {});
    Armature* armature = Armature::create("n0");
    ASSERT_NE(nullptr, armature);
    int levels = 1;
    for (Armature* walk = armature; walk != nullptr; ++levels)
    {
        Bone* bone = walk->getBone("b");
        // The child armature can be asked for once its display is the current one, so each level
        // is switched to before the walk goes down. Where building stopped there is none, and the
        // walk ends.
        bone->changeDisplayWithIndex(0, false);
        walk = bone->getChildArmature();
    }
    // levels starts at 1 and grows by one for each armature walked, so kMaxDepth + 1 means that
    // exactly kMaxDepth armatures were nested.
    EXPECT_EQ(studio::ArmatureNesting::kMaxDepth + 1, levels);
    armature->update(0.0f);
}

// Lines saying colouring went past the nesting bound while `depth` colouring levels are open.
int nestingLinesAtDepth(int depth)
{
    ::testing::internal::CaptureStdout();
    {
        // A level is open for as long as its ArmatureNesting object lives. The vector sits in an
        // inner block, so all levels are closed again before the output is read and a second call
        // starts from none.
        std::vector<std::unique_ptr<studio::ArmatureNesting>> levels;
        for (int i = 0; i < depth; ++i)
            levels.push_back(std::make_unique<studio::ArmatureNesting>(studio::ArmatureNesting::Colouring));
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    int lines = 0;
    // Counts how often the text occurs by searching on from one character past the last find, so a
    // line logged twice would be counted twice.
    for (size_t at = out.find("nested more than 64 deep are not coloured"); at != std::string::npos;
         at = out.find("nested more than 64 deep are not coloured", at + 1))
        ++lines;
    return lines;
}

// The line is logged once a process, so each count runs in a fresh one.
TEST(ArmatureNestingTest, OnlyALevelPastTheBoundIsLoggedAndOnlyOnce)
{
    // The threadsafe style starts the test program afresh for each EXPECT_EXIT. A plain fork would
    // inherit a line already marked as logged by an earlier test in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process reports its count as the exit code. At the bound itself nothing is logged,
    // so the code is 0.
    EXPECT_EXIT(std::_Exit(nestingLinesAtDepth(studio::ArmatureNesting::kMaxDepth)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::_Exit(nestingLinesAtDepth(studio::ArmatureNesting::kMaxDepth + 1)), ::testing::ExitedWithCode(1),
                "");
    // Two calls in one process, with three levels past the bound between them, still add up to one
    // line. The order in which the two calls run does not change the sum.
    EXPECT_EXIT(std::_Exit(nestingLinesAtDepth(studio::ArmatureNesting::kMaxDepth + 2) +
                          nestingLinesAtDepth(studio::ArmatureNesting::kMaxDepth + 1)),
                ::testing::ExitedWithCode(1), "");
}

TEST_F(ArmatureTest, ABoneChainJoinsARunningSceneAndTakesTouchesOnAPhonesStack)
{
    constexpr int kDepth = 20000;
    std::vector<BoneSpec> chain;
    // The condition tests i and then lowers it, so the loop runs from kDepth - 1 down to 0 and
    // registers the deepest bone first.
    for (int i = kDepth; i-- > 0;)
        chain.push_back({"b" + std::to_string(i), i > 0 ? "b" + std::to_string(i - 1) : "", {}});
    registerArmature("chain", chain, {});
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    // The scene is taken up in a pass and not by runWithScene itself. The assertion below makes
    // sure it runs before the armature joins, as a scene that is not running would not send the
    // bones onto the stage.
    pass();
    pass();
    ASSERT_EQ(scene, director->getRunningScene());
    Armature* armature = Armature::create("chain");
    ASSERT_NE(nullptr, armature);
    int began = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*)
    {
        ++began;
        // Declining the touch ends its way here: no moved or ended callback is needed, and the
        // counter shows how often the listener was asked.
        return false;
    };
    EventDispatcher* dispatcher = director->getEventDispatcher();
    // The listener hangs on the deepest bone, the worst case for sorting by scene order, and is
    // added before the bone is in a scene. It can hear touches once the armature has entered.
    dispatcher->addEventListenerWithSceneGraphPriority(listener, armature->getBone("b" + std::to_string(kDepth - 1)));
    // Each bone entering the stage marks the bones below it, and a touch sorts the listeners by
    // a walk of the scene: neither may recurse or repeat along the chain.
    runOnSmallStack(1024 * 1024,
                    [&]
                    {
                        scene->addChild(armature);
                        Touch touch;
                        touch.setTouchInfo(0, 1.0f, 1.0f);
                        std::vector<Touch*> touches{&touch};
                        EventTouch event;
                        event.setEventCode(EventTouch::EventCode::BEGAN);
                        event.setTouches(touches);
                        dispatcher->dispatchEvent(&event);
                        // Leaving the stage also runs down the chain, so it is done on the small
                        // stack as well.
                        armature->removeFromParent();
                    });
    EXPECT_EQ(1, began);
}

TEST_F(ArmatureTest, ArmaturesShownOnEveryBoneStopAtTheBoundOfOneBuild)
{
    // Eight bones, each showing the next level's armature, four levels down: 4,681 armatures.
    constexpr int kLevels = 5;
    // Levels of 8 make 1 + 8 + 64 + 512 + 4096 = 4681 armatures. The nesting is just five deep, so
    // the depth bound does not stop this build and the bound on armatures has to.
    constexpr int kBones = 8;
    for (int level = 0; level < kLevels; ++level)
    {
        std::vector<BoneSpec> bones;
        for (int bone = 0; bone < kBones; ++bone)
        {
            std::vector<std::string> shown;
            // The last level shows nothing, which ends the fan.
            if (level + 1 < kLevels)
                shown.push_back("fan" + std::to_string(level + 1));
            bones.push_back({"b" + std::to_string(bone), "", shown, 0.0f, studio::CS_DISPLAY_ARMATURE});
        }
        registerArmature("fan" + std::to_string(level), bones, {});
    }
    Armature* armature = Armature::create("fan0");
    ASSERT_NE(nullptr, armature);
    int built = 0;
    std::vector<Armature*> pending{armature};
    // Walks with a list instead of recursion and looks at all displays of a bone, not just the
    // current one, since a display that is not shown was built too.
    while (!pending.empty())
    {
        Armature* next = pending.back();
        pending.pop_back();
        ++built;
        for (const auto& entry : next->getBoneDic())
        {
            for (studio::DecorativeDisplay* display : entry.second->getDisplayManager()->getDecorativeDisplayList())
            {
                // The cast gives null for a display that was not built because the bound was
                // reached, so the count covers real armatures.
                if (auto* shown = dynamic_cast<Armature*>(display->getDisplay()))
                    pending.push_back(shown);
            }
        }
    }
    // An exact match: building stops at the bound, and also uses it up before it stops.
    EXPECT_EQ(studio::ArmatureNesting::kMaxBuilt, built);
    // The bound is one build's: the next build makes its armatures afresh.
    EXPECT_NE(nullptr, Armature::create("fan3"));
}

TEST_F(ArmatureTest, BonesAndDisplaysOfArmaturesShownOnBonesStopAtTheBoundOfOneBuild)
{
    // Within the armature bound, parts multiply level by level: B bones each showing an armature of
    // B bones make B + B + B² of them (bones and displays), and an armature of one bone with D
    // displays shown on B bones makes B × D displays.
    const struct
    {
        int levels;
        int bones;
        int lastDisplays;
        // How many bones and displays the case would make without a bound: 66563, 270464 and
        // 128192, all above the 65536 of the log line.
        size_t unbounded;
    } cases[] = {{2, 257, 0, 257 + 257 + 257 * 257},
                 {3, 64, 0, 2 * 64 + 2 * 64 * 64 + 64 * 64 * 64},
                 {2, 64, 2000, 64 + 64 + 64 * 2001}};
    for (const auto& c : cases)
    {
        // The registry is not emptied between cases, so the case's numbers go into the names to
        // keep one case from finding another's armatures.
        const std::string prefix =
            "square" + std::to_string(c.levels) + "x" + std::to_string(c.bones) + "x" + std::to_string(c.lastDisplays) + "_";
        for (int level = 0; level < c.levels; ++level)
        {
            const bool last = level + 1 == c.levels;
            std::vector<BoneSpec> bones;
            // A case with lastDisplays has a single bone on its last level, and that bone carries
            // all the displays. The other cases keep the full number of bones and show nothing
            // there.
            for (int bone = 0; bone < (last && c.lastDisplays > 0 ? 1 : c.bones); ++bone)
            {
                std::vector<std::string> shown;
                if (!last)
                    shown.push_back(prefix + std::to_string(level + 1));
                for (int display = 0; last && display < c.lastDisplays; ++display)
                    shown.push_back("d" + std::to_string(display) + ".png");
                bones.push_back({"b" + std::to_string(bone), "", shown, 0.0f,
                                 last ? studio::CS_DISPLAY_SPRITE : studio::CS_DISPLAY_ARMATURE});
            }
            registerArmature(prefix + std::to_string(level), bones, {});
        }
        // Checks the case itself: if the bound were raised above this number, the test would pass
        // through without reaching it.
        ASSERT_GT(c.unbounded, studio::ArmatureNesting::kMaxParts);
        ::testing::internal::CaptureStdout();
        Armature* armature = Armature::create(prefix + "0");
        const std::string log = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, armature);
        size_t parts = 0;
        std::vector<Armature*> pending{armature};
        while (!pending.empty())
        {
            Armature* next = pending.back();
            pending.pop_back();
            for (const auto& entry : next->getBoneDic())
            {
                // Bones and displays count alike. A display entry counts even when the armature it
                // stands for has no node, so the sum can be compared with the number of parts the
                // build was allowed.
                ++parts;
                for (studio::DecorativeDisplay* display : entry.second->getDisplayManager()->getDecorativeDisplayList())
                {
                    ++parts;
                    if (auto* shown = dynamic_cast<Armature*>(display->getDisplay()))
                        pending.push_back(shown);
                }
            }
        }
        EXPECT_EQ(studio::ArmatureNesting::kMaxParts, parts) << prefix;
        const std::string line = "one build makes at most 65536 bones and displays";
        const size_t first = log.find(line);
        // The first search proves that the line is there, the second, starting one character
        // later, that it does not come again. Thousands of refused parts must not mean thousands
        // of lines.
        EXPECT_NE(std::string::npos, first) << prefix;
        EXPECT_EQ(std::string::npos, log.find(line, first + 1)) << prefix << ": one line a build";
        // A build cut short in the middle still has to be a working armature, with no bone or
        // display half made.
        armature->update(1.0f / 60.0f);
        drainPool();
        // The bound is one build's: the next build makes its parts afresh.
        Armature* inner = Armature::create(prefix + std::to_string(c.levels - 1));
        ASSERT_NE(nullptr, inner);
        // Built alone, the innermost armature is far below the bound and must have all its bones:
        // 257, 64 and 1. Fewer would mean that the count of the build before was carried over.
        EXPECT_EQ(static_cast<size_t>(c.lastDisplays > 0 ? 1 : c.bones), inner->getBoneDic().size()) << prefix;
    }
}

TEST_F(ArmatureTest, AnArmatureShowingItselfGetsNoNode)
{
    registerArmature("self", {{"b", "", {"self"}, 0.0f, studio::CS_DISPLAY_ARMATURE}}, {});
    Armature* armature = Armature::create("self");
    ASSERT_NE(nullptr, armature);
    Bone* bone = armature->getBone("b");
    bone->changeDisplayWithIndex(0, false);
    // Building the display would need the armature that is being built, and so on without end. The
    // bone keeps the display entry but has no node to show.
    EXPECT_EQ(nullptr, bone->getDisplayRenderNode());
    // Nor can it be added by hand, as itself or from above.
    bone->addDisplay(armature, 0);
    bone->changeDisplayWithIndex(0, false);
    EXPECT_EQ(nullptr, bone->getChildArmature());
    // Update and visit both go down into shown armatures, so either would run without end if the
    // armature had become its own display.
    armature->update(1.0f / 60.0f);
    armature->visit();
}

TEST_F(ArmatureTest, ADisplayHoldingItsBoneIsRefusedAndOneThatCameToHoldItIsSkipped)
{
    struct Case
    {
        const char* what;
        // The node offered to the root bone of the armature, which the holder holds.
        Node* (*offered)(Armature* armature, Node* holder);
    };
    const Case cases[] = {
        {"the bone itself", [](Armature* armature, Node*) -> Node* { return armature->getBone("root"); }},
        {"the armature", [](Armature* armature, Node*) -> Node* { return armature; }},
        {"a node above the armature", [](Armature*, Node* holder) -> Node* { return holder->getParent(); }},
        {"the batch node holding the armature", [](Armature*, Node* holder) { return holder; }},
    };
    Node* top = Node::create();
    show(top);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Armature* armature = Armature::create("three");
        BatchNode* holder = BatchNode::create();
        Node* above = Node::create();
        // Builds top > above > holder > armature > root bone, so each offered node is the bone
        // itself or lies above it. Showing it would make the tree contain itself.
        top->addChild(above);
        above->addChild(holder);
        holder->addChild(armature);
        Bone* root = armature->getBone("root");
        Node* offered = c.offered(armature, holder);
        root->addDisplay(offered, 0);
        root->changeDisplayWithIndex(0, false);
        EXPECT_NE(offered, root->getDisplayRenderNode());
        // A colour change is passed on to children and shown nodes, and the pass updates and
        // draws. Both would go round without end if the display had been accepted.
        above->setColor(Color3B(200, 100, 50));
        pass();
        top->removeChild(above);
    }

    // Shown first, then made to hold the bone: the child link is refused, as nothing would free
    // the two; a parent link set alone is skipped when the display changes.
    Armature* armature = Armature::create("three");
    // The armature is refused as a child below and so has no parent to hold it. This keeps it
    // alive through the passes.
    KeepAlive keep(armature);
    Node* holder = Node::create();
    Bone* root = armature->getBone("root");
    root->addDisplay(holder, 0);
    root->changeDisplayWithIndex(0, false);
    ASSERT_EQ(holder, root->getDisplayRenderNode());
    // The holder is already held by the bone's display. Taking the armature as a child would make
    // the two hold each other, so the call leaves the armature without a parent.
    holder->addChild(armature);
    EXPECT_EQ(nullptr, armature->getParent());
    // Sets the upward link alone: the holder has no such child and takes no reference. This is how
    // a shown node can come to lie above its bone without passing the check in addDisplay.
    armature->setParent(holder);
    top->addChild(holder);
    holder->setColor(Color3B(200, 100, 50));
    pass();
    // The display stays current, as nothing has asked for another one yet, and the pass above
    // still came to an end.
    EXPECT_EQ(holder, root->getDisplayRenderNode());
    // A later change of display no longer shows it.
    root->changeDisplayWithIndex(-1, false);
    root->changeDisplayWithIndex(0, false);
    EXPECT_EQ(nullptr, root->getDisplayRenderNode());
    pass();
    // Takes back the link set by hand, which would otherwise point to the holder after its death.
    armature->setParent(nullptr);
}

TEST_F(ArmatureTest, TheBoneDrawnLastIsHit)
{
    Armature* armature = Armature::create("three");
    for (const char* name : {"root", "arm", "hand"})
        armature->getBone(name)->changeDisplayWithIndex(0, false);
    // The three skins lie on top of one another at the origin. "hand" was made last and would be
    // on top, so the raised z order of "arm" is what decides the hit.
    armature->getBone("arm")->setLocalZOrder(5);
    armature->update(0.0f);
    // Setting a z order does not move the child at once. Sorting puts the bones into drawing
    // order, which the hit test goes by.
    armature->sortAllChildren();
    EXPECT_EQ(armature->getBone("arm"), armature->getBoneAtPoint(0.0f, 0.0f));
    EXPECT_EQ(nullptr, armature->getBoneAtPoint(100.0f, 100.0f));
}

TEST_F(ArmatureTest, WithoutDisplaysTheBoxIsEmptyAndTheAnchorStays)
{
    registerArmature("bare", {{"b", "", {}}}, {});
    Armature* armature = Armature::create("bare");
    armature->setPosition(30.0f, 40.0f);
    const Vec2 anchor = armature->getAnchorPoint();
    // Nothing is shown, so the box shrinks to a point at the armature's position instead of
    // keeping some starting value.
    EXPECT_EQ(Rect(30.0f, 40.0f, 0.0f, 0.0f), armature->getBoundingBox());
    // The anchor is worked out from the size of the box. Here that size is 0, and a division by it
    // would make the anchor NaN or infinite.
    armature->updateOffsetPoint();
    EXPECT_EQ(anchor, armature->getAnchorPoint());
}

// Two 8 x 8 skins centred on their bones, one left and low, one right and high: the box runs from
// the left edge of the one to the right edge of the other, so neither axis is symmetric about zero.
TEST_F(ArmatureTest, TheBoxSpansTheSkinsOfEveryBone)
{
    registerArmature("spread", {{"left", "", {"root.png"}, -10.0f, studio::CS_DISPLAY_SPRITE, 0.0f},
                                {"right", "", {"arm.png"}, 30.0f, studio::CS_DISPLAY_SPRITE, 5.0f}},
                     {});
    Armature* armature = Armature::create("spread");
    for (const char* name : {"left", "right"})
        armature->getBone(name)->changeDisplayWithIndex(0, false);
    armature->update(0.0f);
    // The left skin covers x -14 to -6 and y -4 to 4, the right one x 26 to 34 and y 1 to 9.
    // Together they span -14 to 34 and -4 to 9, which is 48 wide and 13 high.
    EXPECT_EQ(Rect(-14.0f, -4.0f, 48.0f, 13.0f), armature->getBoundingBox());
}

TEST_F(ArmatureTest, ABatchNodeGivesEachRunOfArmaturesOneGroup)
{
    struct Case
    {
        std::vector<bool> armatures;
        size_t groups;
    };
    // Neighbouring armatures share a group, and a plain node between them ends it: three in a row
    // need one, two with a node between them need two, and a lone plain node needs none.
    for (const Case& c : {Case{{true, true, true}, 1}, Case{{true, false, true}, 2}, Case{{false}, 0}})
    {
        BatchNode* batch = BatchNode::create();
        for (bool isArmature : c.armatures)
            batch->addChild(isArmature ? static_cast<Node*>(Armature::create("three")) : Node::create());
        batch->visit();
        EXPECT_EQ(c.groups, batch->getGroupCount());
        for (Node* child : batch->getChildren())
        {
            if (auto* armature = dynamic_cast<Armature*>(child))
            {
                EXPECT_EQ(batch, armature->getBatchNode());
            }
        }
        // Carries out the commands queued by the visit before a child is removed, so the queue
        // does not outlive what it draws.
        director->getRenderer()->render();
        Armature* leaving = dynamic_cast<Armature*>(batch->getChildren().at(0));
        if (leaving != nullptr)
        {
            batch->removeChild(leaving, true);
            // The armature is no longer in the batch but still in the pool, so it can be read. A
            // batch link left standing would lead to the wrong node when the armature is next
            // drawn alone.
            EXPECT_EQ(nullptr, leaving->getBatchNode());
        }
    }
}

TEST_F(ArmatureTest, VisitKeepsTheOrderOfArrival)
{
    Armature* armature = Armature::create("three");
    BatchNode* batch = BatchNode::create();
    Node* parent = Node::create();
    parent->addChild(armature);
    parent->addChild(batch);
    // Siblings of the same z order are drawn by arrival. If a visit gave out new numbers, two
    // children could change places from one frame to the next.
    const int armatureArrival = armature->getOrderOfArrival();
    const int batchArrival = batch->getOrderOfArrival();
    parent->visit();
    director->getRenderer()->render();
    EXPECT_EQ(armatureArrival, armature->getOrderOfArrival());
    EXPECT_EQ(batchArrival, batch->getOrderOfArrival());
}

TEST_F(ArmatureTest, ArmaturesHoldTheirDataWhenTheRegistryLetsGo)
{
    // Three ways in which the registry may change under a playing armature: removal by file,
    // destruction of the manager, and the making of a blank armature.
    for (int way = 0; way < 3; ++way)
    {
        Armature* armature = Armature::create("three");
        armature->retain();
        armature->getAnimation()->play("walk");
        armature->update(1.0f / 60.0f);
        // Leaves the armature with the test's own reference, so the data it plays is held by the
        // registry and by the armature, and by nothing in the pool.
        drainPool();
        if (way == 0)
            ArmatureDataManager::getInstance()->removeArmatureFileInfo("");
        else if (way == 1)
            ArmatureDataManager::destroyInstance();
        else
            Armature::create();
        drainPool();
        // Twenty steps take the ten-frame loop through its end twice, so its keys are read again
        // from the start after the registry has let go.
        for (int frame = 0; frame < 20; ++frame)
            armature->update(1.0f / 60.0f);
        // Playing again looks the movement up by name, which needs the animation data itself and
        // not just the tracks already in the tweens.
        armature->getAnimation()->play("walk");
        armature->update(1.0f / 60.0f);
        armature->release();
        // The first two ways drop "three", which the next round needs. The third leaves it
        // registered.
        if (way < 2)
            registerThree();
    }
    // A second blank armature replaces the first one's data, which it keeps.
    Armature* first = Armature::create();
    first->retain();
    Armature::create();
    drainPool();
    // The registry now has the second armature's data under this name and the pool is empty, so
    // the object read here lives by the first armature's own reference.
    EXPECT_EQ("new_armature", first->getArmatureData()->name);
    first->release();
}

TEST_F(ArmatureTest, AnAnimationSetByHandIsHeldOnce)
{
    Armature* armature = Armature::create("three");
    armature->retain();
    ArmatureAnimation* animation = ArmatureAnimation::create(armature);
    animation->setAnimationData(armature->getAnimation()->getAnimationData());
    // The armature takes its own reference, and the drain below then drops the one of the pool. A
    // missing reference would show as a dead animation in the lines after it.
    armature->setAnimation(animation);
    drainPool();
    EXPECT_EQ(animation, armature->getAnimation());
    armature->getAnimation()->play("walk");
    armature->update(1.0f / 60.0f);
    armature->setAnimation(nullptr);
    // Null is ignored and the animation in use stays, so the other methods may count on having
    // one.
    EXPECT_EQ(animation, armature->getAnimation());
    armature->release();
}

TEST_F(ArmatureTest, CallbacksMayRemoveTheArmatureOrReplaceThemselves)
{
    Node* parent = Node::create();
    parent->retain();
    Armature* armature = Armature::create("three");
    parent->addChild(armature);
    ArmatureAnimation* animation = armature->getAnimation();
    // Two frames of blending: the next step ends it and passes both bones' first key frames.
    animation->play("wave");
    // Uses up the first of the two blend frames. The next update ends the blend, which raises the
    // start event, and reaches the first keys of "root" and "hand", which raises "lead" and "step"
    // in that same update.
    armature->update(1.0f / 60.0f);
    // A frame later: the armature alone holds its bones.
    drainPool();
    std::vector<std::string> heard;
    // The first frame function rebuilds the armature, which lets go of this animation and of the
    // bone of the event still queued, then replaces itself; the next function reads that bone.
    animation->setFrameEventCallFunc(
        [&, tag = std::string("a frame function replaced while it runs")](Bone* bone, const std::string&, int, int)
        {
            // Rebuilding drops the old bones and the old animation while that animation is still
            // handing out events. It and the bone of the next event have to be held until the
            // update is over.
            armature->init("three");
            animation->setFrameEventCallFunc([&](Bone* later, const std::string& name, int, int)
                                             { heard.push_back(name + " " + later->getName()); });
            // tag lives in the closure that was replaced a line above. Reading it shows that the
            // running function was kept until its return, and the string is long enough to be
            // stored on the heap.
            heard.push_back(tag + ": " + bone->getName());
        });
    animation->setMovementEventCallFunc(
        [&](Armature* which, studio::MovementEventType type, const std::string& id)
        {
            // The parent holds the last lasting reference to the armature, so removal could free
            // it in the middle of its own callback.
            which->removeFromParent();
            animation->setMovementEventCallFunc(nullptr);
            heard.push_back(std::to_string(type) + ":" + id);
        });
    // As a script may call it: no armature update holds the animation.
    animation->update(1.0f / 60.0f);
    // The bones' events come in the order of the tween list.
    const std::vector<std::string> rootFirst{"a frame function replaced while it runs: root", "step hand", "0:wave"};
    const std::vector<std::string> handFirst{"a frame function replaced while it runs: hand", "lead root", "0:wave"};
    // Frame events are handed out before the movement event. Which bone comes first is not fixed,
    // so both orders pass, but the replacing function has to hear exactly one of them.
    EXPECT_TRUE(heard == rootFirst || heard == handFirst) << ::testing::PrintToString(heard);
    EXPECT_EQ(0, parent->getChildrenCount());
    // The three bones are those of the rebuild. The armature is read before the pool is drained,
    // as its parent has already let go of it.
    EXPECT_EQ(3, armature->getChildrenCount());
    drainPool();
    parent->release();
}

// Under AddressSanitizer: a bone updated by hand (as a script may) outlives a handler of the
// armature it shows that removes the bone from its own armature.
TEST_F(ArmatureTest, AShownArmaturesHandlerMayFreeTheBoneUpdatedByHand)
{
    Armature* outer = Armature::create("three");
    outer->retain();
    Bone* hand = outer->getBone("hand");
    Armature* shown = Armature::create("three");
    hand->addDisplay(shown, 1);
    hand->changeDisplayWithIndex(1, true);
    ASSERT_EQ(shown, hand->getDisplayRenderNode());
    shown->getAnimation()->play("walk");
    // From here on "hand" is held by its armature alone and "shown" by the display of "hand".
    // Removing the bone would free both in the middle of the update, unless the update holds them.
    drainPool();
    int drops = 0;
    auto drop = [&]
    {
        // Counts each call but removes the bone once, because the pointer must not be used after
        // the first removal. The count also ends the loop below, so "hand" is not updated again.
        if (drops++ == 0)
            outer->removeBone(hand, false);
    };
    shown->getAnimation()->setFrameEventCallFunc([&](Bone*, const std::string&, int, int) { drop(); });
    shown->getAnimation()->setMovementEventCallFunc(
        [&](Armature*, studio::MovementEventType, const std::string&) { drop(); });
    // Updated until the walk's events come; the first of them removes the bone.
    for (int i = 0; i < 60 && drops == 0; ++i)
        hand->update(1.0f / 60.0f);
    EXPECT_EQ(1, drops);
    EXPECT_EQ(nullptr, outer->getBone("hand"));
    outer->release();
}

// Made with new and without init, these objects lack the parts that create() would give them. The
// calls have to get by without those parts, and no pool is involved: each object starts with one
// reference, which the test gives back itself.
TEST_F(ArmatureTest, ObjectsNeverInitialisedTakeEveryCall)
{
    auto* armature = new Armature();
    auto* bone = new Bone();
    auto* animation = new ArmatureAnimation();
    auto* tween = new studio::Tween();
    auto* displays = new studio::DisplayManager();
    armature->update(1.0f / 60.0f);
    armature->visit();
    armature->addBone(bone, "");
    armature->getBoundingBox();
    bone->update(1.0f / 60.0f);
    // A bare nullptr would not say which kind of display is meant; the cast picks the overload
    // that takes a node.
    bone->addDisplay(static_cast<Node*>(nullptr), 0);
    bone->changeDisplayWithIndex(0, true);
    animation->play("x");
    animation->gotoAndPlay(0);
    animation->update(1.0f / 60.0f);
    animation->setSpeedScale(2.0f);
    tween->gotoAndPlay(3);
    tween->update(1.0f / 60.0f);
    tween->play(nullptr, 0, 0, 0, 0);
    displays->changeDisplayWithIndex(0, false);
    displays->containPoint(0.0f, 0.0f);
    displays->release();
    tween->release();
    animation->release();
    bone->release();
    armature->release();
    // Runs whatever the visit may have queued, after the objects are gone, so a command still
    // pointing to one of them would be noticed.
    director->getRenderer()->render();
}

TEST_F(ArmatureTest, AParticleDisplayForgetsTheArmatureItNeverJoined)
{
    Armature* armature = Armature::create("three");
    Bone* hand = armature->getBone("hand");
    ParticleSystemQuad* particles = ParticleSystemQuad::createWithTotalParticles(5);
    particles->retain();
    hand->addDisplay(particles, 1);
    // The particle system gets the armature as its parent but does not become one of its children,
    // as the count of three below shows. The link has to be cleared by hand when the display
    // changes, since no removal of a child will do it.
    EXPECT_EQ(armature, particles->getParent());
    hand->changeDisplayWithIndex(1, false);
    armature->update(1.0f / 60.0f);
    hand->changeDisplayWithIndex(0, false);
    EXPECT_EQ(nullptr, particles->getParent());
    EXPECT_EQ(3, armature->getChildrenCount());
    // Taken out while another display is shown: the parent link was already cleared by the change
    // and must not come back.
    hand->removeDisplay(1);
    EXPECT_EQ(nullptr, particles->getParent());
    particles->release();
}

// Skins of a test-written sheet read back their colours where their bones put them.
class ArmaturePixelsTest : public ArmatureTestBase
{
protected:
    void SetUp() override
    {
        ArmatureTestBase::SetUp();
        Bytes pixels;
        for (int y = 0; y < 16; ++y)
        {
            for (int x = 0; x < 32; ++x)
            {
                // The left 16 columns are red, the right 16 blue. A skin showing the full sheet
                // can then tell left from right, which makes flips and turns visible.
                const Rgba colour = x < 16 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
                pixels.insert(pixels.end(), colour.begin(), colour.end());
            }
        }
        writePngPixels("body.png", pixels, 32, 16);
        writePlist("body.plist", sheetOf(2, {{"red.png", format2Frame("{{0,0},{16,16}}")},
                                             {"blue.png", format2Frame("{{16,0},{16,16}}")},
                                             {"pair.png", format2Frame("{{0,0},{32,16}}")}}));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("body.plist");
        // The head hangs on the torso. The movement takes the torso 100 to the right and keeps the
        // head 50 above it, so the head has to follow through its parent, as its own x does not
        // change.
        registerArmature("body", {{"torso", "", {"red.png"}}, {"head", "torso", {"blue.png"}}},
                         {movement({.name = "move", .duration = 11,
                                    .tracks = {track("torso", {{.frame = 0}, {.frame = 10, .x = 100.0f}}),
                                               track("head", {{.frame = 0, .y = 50.0f}, {.frame = 10, .y = 50.0f}})}})});
    }

    Rgba at(int x, int y) { return HeadlessGL::readPixel(x, y); }
    Rgba at(const Vec2& point)
    {
        // Rounds down to the pixel that contains the point, also for negative values, which a
        // plain cast would round towards zero.
        return at(static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y)));
    }
    void drawsAndFollows(bool batched);
};

// Runs the same armature alone or inside a batch node and expects the same pixels, so the two ways
// of drawing cannot drift apart.
void ArmaturePixelsTest::drawsAndFollows(bool batched)
{
    Armature* armature = Armature::create("body");
    ASSERT_NE(nullptr, armature);
    armature->setPosition(100.0f, 100.0f);
    armature->getAnimation()->play("move");
    Node* root = armature;
    if (batched)
    {
        root = BatchNode::create();
        root->addChild(armature);
    }
    show(root);
    EXPECT_EQ(Rgba({255, 0, 0, 255}), at(100, 100));
    EXPECT_EQ(Rgba({0, 0, 255, 255}), at(100, 150));
    // Twelve passes are more than the eleven frames of the movement, so it has ended and the torso
    // rests on its last key: 100 + 100 = 200. The head is 50 higher, at 150.
    for (int frame = 0; frame < 12; ++frame)
        pass();
    EXPECT_EQ(Rgba({255, 0, 0, 255}), at(200, 100));
    EXPECT_EQ(Rgba({0, 0, 255, 255}), at(200, 150));
    EXPECT_NE(Rgba({255, 0, 0, 255}), at(100, 100));
}

TEST_F(ArmaturePixelsTest, SkinsDrawWhereTheirBonesAreAndFollowAMovement)
{
    drawsAndFollows(false);
}

TEST_F(ArmaturePixelsTest, ABatchNodeDrawsTheSamePixels)
{
    drawsAndFollows(true);
}

TEST_F(ArmaturePixelsTest, ContoursAreDrawnWhereTheColliderBodiesLie)
{
    // A square contour of side 40 around the red picture, and a triangle.
    auto contourOf = [](std::initializer_list<Vec2> vertices) {
        auto* contour = studio::ContourData::create();
        for (const Vec2& vertex : vertices)
            contour->addVertex(vertex);
        return contour;
    };
    auto* texture = studio::TextureData::create();
    texture->addContourData(contourOf({Vec2(-12, -12), Vec2(28, -12), Vec2(28, 28), Vec2(-12, 28)}));
    texture->addContourData(contourOf({Vec2(60, 0), Vec2(100, 0), Vec2(80, 30)}));
    // Stored as "red" while the bone's display is "red.png": contours are found by the picture's
    // name without its extension.
    ArmatureDataManager::getInstance()->addTextureData("red", texture);
    registerArmature("boxed", {{"box", "", {"red.png"}, 20.0f}, {"bare", "", {"blue.png"}}}, {});
    Armature* armature = Armature::create("boxed");
    ASSERT_NE(nullptr, armature);
    armature->setPosition(200.0f, 300.0f);
    armature->setScale(2.0f);
    Bone* box = armature->getBone("box");
    box->changeDisplayWithIndex(0, false);
    armature->getBone("bare")->changeDisplayWithIndex(0, false);
    show(armature);
    // One frame more: the armature's own update has then carried the contours to its place.
    pass();
    ASSERT_NE(nullptr, box->getColliderDetector());
    const auto& bodies = box->getColliderDetector()->getColliderBodyList();
    ASSERT_EQ(2u, bodies.size());

    const Rgba green{0, 255, 0, 255};
    DrawPrimitives::setDrawColor4F(0.0f, 1.0f, 0.0f, 1.0f);
    // Called outside a pass, so the lines land on the picture left by the last one and can be read
    // back before anything clears it.
    armature->drawContour();
    // The draw colour is shared state. White is put back so that later drawing does not come out
    // green.
    DrawPrimitives::setDrawColor4F(1.0f, 1.0f, 1.0f, 1.0f);

    // A line lands on the pixel its midpoint is in or on a neighbour of it.
    auto lineNear = [&](const Vec2& point) {
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                if (at(static_cast<int>(std::floor(point.x)) + dx, static_cast<int>(std::floor(point.y)) + dy) == green)
                    return true;
            }
        }
        return false;
    };
    // The contours follow the bone at x 20, then the armature's scale and place, into the parent's space.
    const std::vector<Vec2> expected[] = {{{216, 276}, {296, 276}, {296, 356}, {216, 356}},
                                          {{360, 300}, {440, 300}, {400, 360}}};
    for (size_t b = 0; b < bodies.size(); ++b)
    {
        const std::vector<Vec2>& vertices = bodies.at(b)->getCalculatedVertexList();
        ASSERT_EQ(expected[b].size(), vertices.size());
        Vec2 centre;
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            EXPECT_NEAR(expected[b][i].x, vertices[i].x, 1e-3) << b << "," << i;
            EXPECT_NEAR(expected[b][i].y, vertices[i].y, 1e-3) << b << "," << i;
            // Adds up each corner divided by their number, which leaves the mean of the corners, a
            // point inside both shapes.
            centre += vertices[i] / static_cast<float>(vertices.size());
        }
        // Every edge, the closing one too, is drawn; inside and outside stay clear of lines.
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            // The remainder takes the last corner back to the first, so the closing edge is tested
            // like the others.
            const Vec2 midpoint = (vertices[i] + vertices[(i + 1) % vertices.size()]) * 0.5f;
            EXPECT_TRUE(lineNear(midpoint)) << "edge " << i << " at " << midpoint.x << "," << midpoint.y;
        }
        // Points on the way from the centre to the first corner, half as far and one and a half
        // times as far. For the square these are (236, 296) and (196, 256), both 20 pixels clear
        // of its lines.
        EXPECT_FALSE(lineNear(centre + (vertices[0] - centre) * 0.5f));
        EXPECT_FALSE(lineNear(centre + (vertices[0] - centre) * 1.5f));
    }
}

TEST_F(ArmaturePixelsTest, BonePointsAndCollidersLieOnTheSkinsUnderScaleRotationAndFlip)
{
    // "root" shows a picture red left of the bone and blue right of it, outlined by its contour;
    // its second display is an armature whose bone shows the same picture.
    auto* outline = studio::ContourData::create();
    // The outline matches the 32 x 16 picture centred on its bone. The corners go round from the
    // lower left, so 0 and 3 form the left edge and 1 and 2 the right one; the colour checks below
    // rely on that order.
    for (Vec2 vertex : {Vec2(-16, -8), Vec2(16, -8), Vec2(16, 8), Vec2(-16, 8)})
        outline->addVertex(vertex);
    auto* texture = studio::TextureData::create();
    texture->addContourData(outline);
    ArmatureDataManager::getInstance()->addTextureData("pair", texture);
    registerArmature("rig", {{.name = "root", .parent = "", .displays = {"pair.png"}, .x = 10.0f, .y = 5.0f}}, {});
    registerArmature("inner", {{.name = "only", .parent = "", .displays = {"pair.png"}, .x = 10.0f}}, {});

    struct Case
    {
        const char* what;
        Vec2 position;
        float scaleX;
        float scaleY;
        float rotation;
        Vec2 root;
        std::vector<Vec2> outline;
        Vec2 innerBone;
    };
    // The bone is at (10, 5) in the armature. Scale 2 gives (220, 160); a clockwise quarter turn
    // maps (x, y) to (y, -x) and gives (205, 140); the flip negates x and gives (90, 305). The
    // inner bone is at 10 in an armature of scale 2 placed at 5, so 25 right of the outer bone:
    // (35, 5) in the armature and (270, 160) in the scaled case.
    const Case cases[] = {
        {"scaled 2", {200, 150}, 2, 2, 0, {220, 160}, {{188, 144}, {252, 144}, {252, 176}, {188, 176}}, {270, 160}},
        {"rotated 90", {200, 150}, 1, 1, 90, {205, 140}, {{197, 156}, {197, 124}, {213, 124}, {213, 156}}, {205, 115}},
        {"flipped", {100, 300}, -1, 1, 0, {90, 305}, {{106, 297}, {74, 297}, {74, 313}, {106, 313}}, {65, 305}},
    };
    // The bone's origin lies at expected, with its skin's red left of it and blue right of it.
    auto expectOnItsSkin = [this](Bone* bone, const Vec2& expected) {
        const Vec2 origin = bone->convertToWorldSpace(Vec2::ZERO);
        EXPECT_NEAR(expected.x, origin.x, 1e-3);
        EXPECT_NEAR(expected.y, origin.y, 1e-3);
        // 8 to either side is the middle of a half of the picture. The points go through the
        // bone's own transform, so they turn and flip with it, and red must still be on the bone's
        // left.
        EXPECT_EQ(Rgba({255, 0, 0, 255}), at(bone->convertToWorldSpace(Vec2(-8, 0))));
        EXPECT_EQ(Rgba({0, 0, 255, 255}), at(bone->convertToWorldSpace(Vec2(8, 0))));
    };
    Node* holder = Node::create();
    show(holder);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Armature* armature = Armature::create("rig");
        ASSERT_NE(nullptr, armature);
        armature->setPosition(c.position);
        armature->setScaleX(c.scaleX);
        armature->setScaleY(c.scaleY);
        armature->setRotation(c.rotation);
        Bone* root = armature->getBone("root");
        root->changeDisplayWithIndex(0, false);
        holder->addChild(armature);
        pass();
        pass();
        expectOnItsSkin(root, c.root);
        // Checks the way back: the expected point has to fall on the bone's own origin. Forward
        // and inverse transforms could otherwise disagree without being noticed.
        EXPECT_NEAR(0.0f, root->convertToNodeSpace(c.root).length(), 1e-3);
        ASSERT_NE(nullptr, root->getColliderDetector());
        const std::vector<Vec2>& vertices = root->getColliderDetector()->getColliderBodyList().at(0)->getCalculatedVertexList();
        ASSERT_EQ(c.outline.size(), vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            EXPECT_NEAR(c.outline[i].x, vertices[i].x, 1e-3) << i;
            EXPECT_NEAR(c.outline[i].y, vertices[i].y, 1e-3) << i;
        }
        // The outline lies on the picture: just inside its left edge red, its right edge blue.
        const Vec2 centre = (vertices[0] + vertices[2]) * 0.5f;
        // Three quarters of the way from the centre to the middle of an edge. In the scaled case
        // the centre is (220, 160) and the left edge's middle (188, 160), so red is read at (196,
        // 160).
        EXPECT_EQ(Rgba({255, 0, 0, 255}), at(centre + ((vertices[0] + vertices[3]) * 0.5f - centre) * 0.75f));
        EXPECT_EQ(Rgba({0, 0, 255, 255}), at(centre + ((vertices[1] + vertices[2]) * 0.5f - centre) * 0.75f));

        Armature* inner = Armature::create("inner");
        ASSERT_NE(nullptr, inner);
        // The inner armature has a place and a scale of its own, which have to be combined with
        // those of the outer bone and the outer armature.
        inner->setPosition(5.0f, 0.0f);
        inner->setScale(2.0f);
        root->addDisplay(inner, 1);
        root->changeDisplayWithIndex(1, false);
        pass();
        // Shown after the armature took its place: the skin still follows its bone.
        Bone* only = inner->getBone("only");
        only->changeDisplayWithIndex(0, false);
        pass();
        pass();
        expectOnItsSkin(only, c.innerBone);
        // The next case draws at much the same place, so this armature has to go, or its pixels
        // could answer for the next one.
        holder->removeChild(armature);
    }
}

} // namespace
} // namespace tesmo::test
