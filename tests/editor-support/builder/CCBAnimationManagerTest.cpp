// Playing document timelines: first frames, delays and easing, chaining and delegates, base values,
// keyframe callbacks, and a manager that outlives the nodes it animates.

#include "editor-support/builder/BuilderFixtures.h"

#include "actions/CallFunc.h"
#include "actions/DelayTime.h"
#include "actions/Sequence.h"
#include "actions/MoveTo.h"
#include "audio/ios/SimpleAudioEngine.h"
#include "audio/ios/native/CDSoundEngine.h"
#include "audio/ios/native/SimpleAudioEngine.h"
#include "core/Layer.h"
#include "core/Node.h"
#include "core/WeakRef.h"
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "editor-support/builder/CCBEaseInstant.h"
#include "editor-support/builder/CCBAnimationManager.h"
#include "editor-support/builder/CCBFile.h"
#include "editor-support/builder/CCBKeyframe.h"
#include "editor-support/builder/CCBReader.h"
#include "editor-support/builder/CCBRotateTo.h"
#include "editor-support/builder/CCBRotateXTo.h"
#include "editor-support/builder/CCBSequence.h"
#include "editor-support/builder/CCBSetSpriteFrame.h"
#include "editor-support/builder/CCBSoundEffect.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "support/KeptWhenSetAgain.h"

#include <AL/al.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Builds small documents in memory, runs their sequences on the nodes read from them and compares
// the nodes with values worked out by hand. The timeline tests share one path: read() turns a
// CcbiDocument into a root node, enter() puts it on stage, managerOf(root) starts a sequence by
// name, advance() moves time on and leave() takes the root off. Tests about lifetimes call
// drainPool() before the critical step, so that pending autoreleases no longer keep an object
// alive and its last reference goes exactly where the test wants it. The remaining tests drive
// actions by hand with startWithTarget() and update(), or check how holders count references.
class RecordingDelegate : public Ref, public builder::CCBAnimationManagerDelegate
{
public:
    // The name is copied into a std::string, so the record can still be compared after the
    // sequences have been replaced or the manager freed during the run.
    void onSequenceCompleted(const char* name) override { completed.emplace_back(name); }
    std::vector<std::string> completed;
};

// A root with one child "mover" animated in sequence 0 ("A") and not in sequence 1 ("B").
CcbiDocument moverDocument(std::vector<CcbiKeyframe> keyframes, int easing = 1)
{
    // Overwrites the easing of each keyframe in the list with the one argument, so an easing
    // written inside the list has no effect here. The list is taken by value, which leaves the
    // caller's keyframes alone.
    for (CcbiKeyframe& keyframe : keyframes)
        keyframe.easing = easing;
    CcbiNode mover = ccbiNode("CCNode", {{ccbi::Position, "position", ccbi::position(5, 5)}});
    // The index is the sequence id. Only id 0 gets keyframes, so running "B" (id 1) has nothing to
    // play on the mover and puts it back to the base position (5, 5) from the line above.
    mover.animated[0] = {{"position", ccbi::Position, keyframes}};
    CcbiDocument document;
    document.sequences = {CcbiSequence{2.0f, "A", 0}, CcbiSequence{1.0f, "B", 1}};
    document.root = ccbiNode("CCNode", {}, {mover});
    return document;
}

// Sequence "A" moves the mover for 0.5 s, then chains to "B".
CcbiDocument chainedMoverDocument()
{
    CcbiDocument document = moverDocument({{0.0f, ccbi::pair(0, 0)}, {0.5f, ccbi::pair(10, 0)}});
    // Cut from 2 s to 0.5 s so that the sequence ends at its last keyframe. The chained value
    // below is the id that moverDocument() gives "B", so "B" starts once "A" is over.
    document.sequences[0].duration = 0.5f;
    document.sequences[0].chained = 1;
    return document;
}

class CCBAnimationManagerTest : public BuilderTest
{
};

// Runs `whenDropped` when the action is freed: a stand-in for a script handler whose bound objects
// go when the node's actions are stopped.
Action* actionDroppingWith(std::function<void()> whenDropped)
{
    struct Dropper
    {
        std::function<void()> whenDropped;
        ~Dropper() { whenDropped(); }
    };
    // The CallFunc's lambda captures this shared pointer, so however often the lambda is copied
    // there is one Dropper, and its destructor runs whenDropped once, when the last copy goes. The
    // lambda body is empty because only its destruction matters.
    auto dropper = std::make_shared<Dropper>();
    dropper->whenDropped = std::move(whenDropped);
    // The delay of 100 s is far longer than the time that the tests here advance, so the action
    // cannot finish by itself. It is freed by being stopped, which is the moment the tests are
    // after.
    return Sequence::createWithTwoActions(DelayTime::create(100.0f), CallFunc::create([dropper] {}));
}

// A run stops the root's actions first; what they free must not be read after.
struct DroppedDuringARun
{
    const char* what;
    // True when the drop gives up the test's own reference to the root. The loop that uses the
    // table must then not release the root a second time.
    bool takesTheRoot;
    // Builds the callback for one root and manager. The lambdas in the table capture nothing
    // themselves, which is what lets them convert to a plain function pointer; the callbacks they
    // return hold raw pointers and so add no reference.
    std::function<void()> (*drop)(Node* root, builder::CCBAnimationManager* manager);
};

// Each entry destroys one thing a starting run is about to use: the manager by clearing the user
// object that holds it, the sequence by emptying the manager's list, and the root by releasing its
// last reference.
const DroppedDuringARun droppedDuringARun[] = {
    {"the manager", false, [](Node* root, builder::CCBAnimationManager*) -> std::function<void()>
     { return [root] { root->setUserObject(nullptr); }; }},
    {"the sequence", false, [](Node*, builder::CCBAnimationManager* manager) -> std::function<void()>
     { return [manager] { manager->setSequences({}); }; }},
    {"the root", true, [](Node* root, builder::CCBAnimationManager*) -> std::function<void()>
     { return [root] { root->release(); }; }},
};

TEST_F(CCBAnimationManagerTest, KeyframesSetTheFirstFrameWaitAndAnimate)
{
    // The first keyframe lies at 0.5 s, not at 0, so the run has three phases to check: a wait
    // until 0.5 s, a linear move until 1.5 s, and rest until the sequence ends at 2 s.
    Node* root = read(moverDocument({{0.5f, ccbi::pair(0, 0)}, {1.5f, ccbi::pair(100, 0)}}));
    ASSERT_NE(nullptr, root);
    enter(root);
    Node* mover = root->getChildren().at(0);
    managerOf(root)->runAnimationsForSequenceNamed("A");
    EXPECT_EQ(Vec2(0, 0), mover->getPosition()) << "set at once to the first keyframe";
    advance(0.5f);
    EXPECT_NEAR(0.0f, mover->getPosition().x, 0.01f);
    // One second into the run the mover is halfway, at x = 50. The extra frame of 1/60 s puts it
    // near 51.7, which the tolerance of 2.5 covers.
    advance(0.5f + 1.0f / 60.0f);
    EXPECT_NEAR(50.0f, mover->getPosition().x, 2.5f);
    // The total is now about 1.62 s, past the last keyframe at 1.5 s, so the end value must be met
    // exactly and no tolerance is given.
    advance(0.6f);
    EXPECT_EQ(Vec2(100, 0), mover->getPosition());

    // B does not animate the mover: it returns to its base value, (5, 5).
    managerOf(root)->runAnimationsForSequenceNamed("B");
    EXPECT_EQ(Vec2(5, 5), mover->getPosition());
    // A name no sequence has changes nothing.
    mover->setPosition(Vec2(1, 1));
    managerOf(root)->runAnimationsForSequenceNamed("Nothing");
    EXPECT_EQ(Vec2(1, 1), mover->getPosition());
    // No time has passed since "B" was started, so it is still the running sequence. A failed
    // lookup must not clear or replace that name.
    EXPECT_STREQ("B", managerOf(root)->getRunningSequenceName());
    leave(root);
}

// Easing 0 puts the end value in place as soon as the segment starts. With linear easing, one
// frame of 1/60 s in a segment of 2 s would have moved the node only to about x = 0.83.
TEST_F(CCBAnimationManagerTest, InstantEasingJumpsToTheSegmentsEnd)
{
    Node* root = read(moverDocument({{0.0f, ccbi::pair(0, 0)}, {2.0f, ccbi::pair(100, 0)}}, 0));
    ASSERT_NE(nullptr, root);
    enter(root);
    managerOf(root)->runAnimationsForSequenceNamed("A");
    advance(1.0f / 60.0f);
    EXPECT_EQ(Vec2(100, 0), root->getChildren().at(0)->getPosition());
    leave(root);
}

TEST_F(CCBAnimationManagerTest, VisibilityChangesWithoutEasingAtItsKeyframe)
{
    CcbiNode blinker = ccbiNode("CCNode", {{ccbi::Check, "visible", ccbi::check(true)}});
    // Both keyframes carry easing 5, which has no meaning for a value that is either true or
    // false. The node must stay hidden for the whole first second and appear at the second
    // keyframe: hidden at 0.95 s, visible at 1.05 s.
    blinker.animated[0] = {
        {"visible", ccbi::Check, {{0.0f, ccbi::check(false), 5}, {1.0f, ccbi::check(true), 5}}}};
    CcbiDocument document;
    document.sequences = {CcbiSequence{2.0f, "A", 0}};
    document.root = ccbiNode("CCNode", {}, {blinker});
    Node* root = read(document);
    ASSERT_NE(nullptr, root);
    enter(root);
    Node* node = root->getChildren().at(0);
    managerOf(root)->runAnimationsForSequenceNamed("A");
    EXPECT_FALSE(node->isVisible());
    advance(0.95f);
    EXPECT_FALSE(node->isVisible());
    advance(0.1f);
    EXPECT_TRUE(node->isVisible());
    leave(root);
}

TEST_F(CCBAnimationManagerTest, ChainedSequencesStartBeforeTheDelegateHears)
{
    Node* root = read(chainedMoverDocument());
    ASSERT_NE(nullptr, root);
    enter(root);
    builder::CCBAnimationManager* manager = managerOf(root);
    auto* delegate = new RecordingDelegate();
    manager->setDelegate(delegate);
    // Gives up the test's reference, so from here the manager keeps the delegate alive. Reading
    // delegate->completed further down depends on the manager, and with it the root, still being
    // there.
    delegate->release();
    manager->runAnimationsForSequenceNamed("A");
    // "A" ends at 0.5 s, so "B" is about 0.1 s into its 1 s. That is why "A" is the last completed
    // sequence, "B" the running one, and the delegate has heard a single name.
    advance(0.6f);
    ASSERT_EQ(std::vector<std::string>{"A"}, delegate->completed);
    EXPECT_EQ("A", manager->getLastCompletedSequenceName());
    EXPECT_STREQ("B", manager->getRunningSequenceName());
    leave(root);
}

TEST_F(CCBAnimationManagerTest, KeyframeCallbacksOfScriptControlledDocumentsRunTheirCallFunctions)
{
    CcbiDocument document;
    document.jsControlled = true;
    // After the duration, name and id come -1 for no chained sequence and the callback keyframes,
    // each a time, a name and a target number. The key "1:onDone" used below joins that number and
    // the name.
    document.sequences = {CcbiSequence{2.0f, "A", 0, -1, {{0.5f, "onDone", 1}, {1.0f, "unbound", 1}}}};
    document.root = ccbiNode("CCNode");
    Node* root = read(document);
    ASSERT_NE(nullptr, root);
    enter(root);
    int calls = 0;
    managerOf(root)->setCallFunc(CallFunc::create([&calls] { ++calls; }), "1:onDone");
    managerOf(root)->runAnimationsForSequenceNamed("A");
    advance(0.45f);
    EXPECT_EQ(0, calls);
    advance(0.1f);
    EXPECT_EQ(1, calls);
    // Passes the keyframe at 1.0 s, whose name "unbound" has no CallFunc set for it. It must be
    // skipped quietly and must not run the function of "onDone" again, so the count stays at 1.
    advance(1.0f);
    EXPECT_EQ(1, calls);
    leave(root);
}

// Under AddressSanitizer: nothing below may touch freed memory.
TEST_F(CCBAnimationManagerTest, ARunSkipsFreedNodesAndAManagerOutlivesItsRoot)
{
    Node* root = read(moverDocument({{0.0f, ccbi::pair(0, 0)}, {1.0f, ccbi::pair(10, 0)}}));
    ASSERT_NE(nullptr, root);
    builder::CCBAnimationManager* manager = managerOf(root);
    // The test's own reference. It keeps the manager alive after the root drops it further down,
    // so that the later runs reach a live manager without a root.
    manager->retain();
    enter(root);
    root->removeAllChildren(); // the animated node dies
    // "A" takes the path that plays keyframes and "B", below, the path that restores base values.
    // Both would reach the removed mover if the manager still used its pointer.
    manager->runAnimationsForSequenceNamed("A");
    advance(0.2f);
    manager->runAnimationsForSequenceNamed("B");

    root->setUserObject(nullptr);
    leave(root);
    drainPool(); // the root dies; the manager lives on
    // The manager does not keep its root alive, and it must answer null once the root is gone
    // instead of returning the old pointer. The runs that follow then have no node to act on.
    EXPECT_EQ(nullptr, manager->getRootNode());
    manager->runAnimationsForSequenceNamed("A");
    manager->setRootNode(nullptr);
    manager->runAnimationsForSequenceNamed("A");
    manager->release();
}

// Under AddressSanitizer: nothing below may touch freed memory.
TEST_F(CCBAnimationManagerTest, ARunOutlivesWhatStoppingTheRootsActionsFrees)
{
    for (const DroppedDuringARun& entry : droppedDuringARun)
    {
        SCOPED_TRACE(entry.what);
        Node* root = read(moverDocument({{0.0f, ccbi::pair(0, 0)}, {1.0f, ccbi::pair(10, 0)}}));
        ASSERT_NE(nullptr, root);
        // The retain followed by the drain leaves the test as the root's only holder. The two
        // counts asserted below make sure that the drops really free the object rather than just
        // lower its count.
        root->retain();
        drainPool();
        builder::CCBAnimationManager* manager = managerOf(root);
        ASSERT_NE(nullptr, manager);
        ASSERT_EQ(1u, manager->getReferenceCount()) << "the root's user object is the manager's only holder";
        ASSERT_EQ(1u, root->getReferenceCount());
        root->runAction(actionDroppingWith(entry.drop(root, manager)));
        // Drops the pool's reference to the new action, so that stopping it during the run below
        // frees it at once and fires the callback in the middle of that run.
        drainPool();
        manager->runAnimationsForSequenceNamed("A");
        drainPool();
        if (!entry.takesTheRoot)
            root->release();
    }
}

TEST_F(CCBAnimationManagerTest, ACompletionOutlivesAChainedRunFreeingTheManager)
{
    Node* root = read(chainedMoverDocument());
    ASSERT_NE(nullptr, root);
    enter(root);
    drainPool();
    builder::CCBAnimationManager* manager = managerOf(root);
    // The test keeps its own reference to the delegate this time, because the manager is freed
    // during the completion and the delegate's record is read after that.
    auto* delegate = new RecordingDelegate();
    manager->setDelegate(delegate);
    // Must come before the dropping action is added. Starting a run stops the root's actions, so
    // in the other order the manager would be freed here and not when "B" starts.
    manager->runAnimationsForSequenceNamed("A");
    // Stopped when the chained sequence starts, taking the manager with it.
    root->runAction(actionDroppingWith([root] { root->setUserObject(nullptr); }));
    drainPool();
    // At 0.5 s "A" ends and chains to "B", whose start stops the dropping action and so frees the
    // manager. The completion already under way must still tell the delegate "A" exactly once.
    advance(0.6f);
    EXPECT_EQ(nullptr, managerOf(root));
    EXPECT_EQ(std::vector<std::string>{"A"}, delegate->completed);
    delegate->release();
    leave(root);
}

TEST_F(CCBAnimationManagerTest, SequencesReplacedMidRunStillCompleteByName)
{
    Node* root = read(chainedMoverDocument());
    ASSERT_NE(nullptr, root);
    enter(root);
    builder::CCBAnimationManager* manager = managerOf(root);
    auto* delegate = new RecordingDelegate();
    manager->setDelegate(delegate);
    delegate->release();
    manager->runAnimationsForSequenceNamed("A");
    // Empties the list while "A" is running, and the drain below lets go of what the pool still
    // held. The completion must still know the name "A" without reading it from the freed
    // sequence.
    manager->setSequences({});
    drainPool();
    advance(0.6f);
    EXPECT_EQ(std::vector<std::string>{"A"}, delegate->completed);
    EXPECT_EQ(nullptr, manager->getRunningSequenceName()) << "the chained id names no sequence now";
    leave(root);
}

TEST_F(CCBAnimationManagerTest, DisplayFramesActOnlyOnSpritesWithFrames)
{
    writePng("red.png", 8, 8, {255, 0, 0, 255});
    // A layer is no sprite, yet it gets the same displayFrame keyframes as the sprite beside it.
    // Playing them on the layer must do nothing and must not disturb the sprite, which is child 1.
    CcbiNode layer = ccbiNode("CCLayer");
    layer.animated[0] = {
        {"displayFrame",
         ccbi::SpriteFrame,
         {{0.0f, ccbi::spriteFrame("", "red.png")}, {0.5f, ccbi::spriteFrame("", "red.png")}}}};
    CcbiNode sprite = ccbiNode("CCSprite");
    sprite.animated[0] = {
        {"displayFrame",
         ccbi::SpriteFrame,
         {{0.0f, ccbi::spriteFrame("", "red.png")}, {0.5f, ccbi::spriteFrame("", "red.png")}}}};
    CcbiDocument document;
    document.sequences = {CcbiSequence{1.0f, "A", 0}, CcbiSequence{1.0f, "B", 1}};
    document.root = ccbiNode("CCNode", {}, {layer, sprite});
    Node* root = read(document);
    ASSERT_NE(nullptr, root);
    enter(root);
    builder::CCBAnimationManager* manager = managerOf(root);
    auto* animatedSprite = dynamic_cast<Sprite*>(root->getChildren().at(1));
    ASSERT_NE(nullptr, animatedSprite);
    manager->runAnimationsForSequenceNamed("A");
    advance(0.6f);
    EXPECT_EQ(Size(8, 8), animatedSprite->getContentSize());

    // "B" leaves the frame to its base object: a frame is shown, any other object is refused with a log line.
    SpriteFrame* small = SpriteFrame::create(writePng("small.png", 4, 4), Rect(0, 0, 4, 4));
    // Replaces the base object of the sprite's displayFrame. As "B" has no keyframes for it,
    // running "B" applies this object and the size goes from 8 x 8 to 4 x 4.
    manager->setObject(small, animatedSprite, "displayFrame");
    manager->runAnimationsForSequenceNamed("B");
    EXPECT_EQ(Size(4, 4), animatedSprite->getContentSize());
    manager->setObject(Node::create(), animatedSprite, "displayFrame");
    ::testing::internal::CaptureStdout();
    manager->runAnimationsForSequenceNamed("B");
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Size(4, 4), animatedSprite->getContentSize());
    EXPECT_NE(std::string::npos, log.find("displayFrame needs a sprite frame")) << log;

    // A frame action sets a frame on a sprite only; without a frame it changes nothing.
    SpriteFrame* red = SpriteFrame::create(pathOf("red.png"), Rect(0, 0, 8, 8));
    Node* plain = Node::create();
    plain->setContentSize(Size(2, 2));
    // The order matters because the entries share the sprite: the null frame is tried while it is
    // still 4 x 4, and the red frame that makes it 8 x 8 comes last. The plain node must keep its
    // own 2 x 2.
    const struct
    {
        SpriteFrame* frame;
        Node* target;
        Size after;
    } actions[] = {{nullptr, animatedSprite, Size(4, 4)}, {red, plain, Size(2, 2)}, {red, animatedSprite, Size(8, 8)}};
    for (const auto& action : actions)
    {
        // Works on a clone, so the check also covers that cloning carries the frame over,
        // including a null one.
        auto* setFrame = builder::CCBSetSpriteFrame::create(action.frame)->clone();
        setFrame->startWithTarget(action.target);
        setFrame->update(1.0f);
        EXPECT_EQ(action.after, action.target->getContentSize());
    }
    leave(root);
}

TEST_F(CCBAnimationManagerTest, NullNodesAndObjectsAreIgnored)
{
    // Created with new and never given a root or sequences, so the run by name at the end also
    // shows that an empty manager finds nothing and returns.
    auto* manager = new builder::CCBAnimationManager();
    Node* node = Node::create();
    manager->addDocumentOutletNode(nullptr);
    manager->addDocumentCallbackNode(nullptr);
    manager->setObject(nullptr, node, "displayFrame");
    manager->setBaseValue(Value(1), nullptr, "opacity");
    manager->addNode(nullptr, {});
    EXPECT_TRUE(manager->getDocumentOutletNodes().empty());
    EXPECT_TRUE(manager->getDocumentCallbackNodes().empty());
    EXPECT_EQ(nullptr, manager->getObject(node, "displayFrame"));
    manager->runAnimationsForSequenceNamed("None");
    manager->release();
}

TEST_F(CCBAnimationManagerTest, AManagerNeverKeepsItselfAsABaseObject)
{
    auto* manager = new builder::CCBAnimationManager();
    // Watches the manager without holding it and reads null once the manager is freed, which is
    // how the last line tells a real release from a leaked cycle.
    WeakRef<Ref> watched = manager;
    Node* node = Node::create();
    Node* holder = Node::create();
    holder->setUserObject(manager);
    manager->setObject(manager, node, "displayFrame");
    // The holder keeps the manager as its user object, so a manager that kept the holder would
    // form a cycle through it and never reach a count of zero. This indirect case must be refused
    // like the direct one above.
    manager->setObject(holder, node, "visible");
    EXPECT_EQ(nullptr, manager->getObject(node, "displayFrame"));
    EXPECT_EQ(nullptr, manager->getObject(node, "visible"));
    holder->setUserObject(nullptr);
    manager->release();
    EXPECT_EQ(nullptr, watched.get());
}

TEST(CCBTimelineActionTest, RotationsTurnTheLongWayAndEaseInstantClonesItsInnerAction)
{
    Node* node = Node::create();
    node->setRotation(30.0f);
    auto* rotate = builder::CCBRotateTo::create(1.0f, 90.0f);
    rotate->startWithTarget(node);
    // Halfway from 30 to 90 degrees is 30 + 60 / 2 = 60.
    rotate->update(0.5f);
    EXPECT_EQ(60.0f, node->getRotation());
    EXPECT_EQ(nullptr, rotate->reverse());

    node->setRotationSkewX(350.0f);
    node->setRotationSkewY(5.0f);
    auto* rotateX = builder::CCBRotateXTo::create(1.0f, 10.0f);
    rotateX->startWithTarget(node);
    // The turn uses the plain difference 10 - 350 = -340 and does not look for the shorter way of
    // +20. Halfway that gives 350 - 170 = 180, while the Y skew keeps its 5.
    rotateX->update(0.5f);
    EXPECT_EQ(180.0f, node->getRotationSkewX()) << "from 350 to 10 turns back through 340";
    EXPECT_EQ(5.0f, node->getRotationSkewY());

    auto* ease = builder::CCBEaseInstant::create(MoveTo::create(2.0f, Vec2(100, 0)));
    auto* copy = ease->clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(ease->getInnerAction(), copy->getInnerAction()) << "two wrappers never drive one inner action";
    EXPECT_EQ(2.0f, copy->getDuration());
    Node* first = Node::create();
    Node* second = Node::create();
    ease->startWithTarget(first);
    copy->startWithTarget(second);
    // Progress 0 is already enough: an instant ease shows the end value from its first update, so
    // both nodes stand at (100, 0). Each wrapper moves its own target because the clone has an
    // inner action of its own.
    ease->update(0.0f);
    copy->update(0.0f);
    EXPECT_EQ(Vec2(100, 0), first->getPosition());
    EXPECT_EQ(Vec2(100, 0), second->getPosition());
    ease->stop();
    copy->stop();

    // The sound is only built and cloned, never started, so no file of that name is needed. The
    // four values must all survive the clone.
    auto* sound = builder::CCBSoundEffect::actionWithSoundFile("ding.wav", 2.0f, -1.0f, 0.5f);
    auto* soundCopy = sound->clone();
    EXPECT_EQ("ding.wav", soundCopy->getSoundFile());
    EXPECT_EQ(2.0f, soundCopy->getPitch());
    EXPECT_EQ(-1.0f, soundCopy->getPan());
    EXPECT_EQ(0.5f, soundCopy->getGain());
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(CCBAnimationManagerTest, SoundKeyframesPlayWithTheirOwnPitchPanAndGain)
{
    // Two seconds of silence (16-bit mono, 44.1 kHz): long enough, even at pitch 2, to be still playing
    // when the test looks, however late a loaded machine lets it look.
    constexpr uint32_t kDataBytes = 2 * 44100 * 2;
    const auto littleEndian = [](uint32_t value)
    {
        return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
    };
    const std::vector<unsigned char> format = {'W',  'A',  'V', 'E', 'f', 'm', 't',  ' ',  16, 0,
                                               0,    0,    1,   0,   1,   0,   0x44, 0xAC, 0,  0,
                                               0x88, 0x58, 1,   0,   2,   0,   16,   0};
    // The size field of a RIFF file leaves out the first eight bytes: 28 bytes of format and 8 of
    // data header make 36, plus 176,400 bytes of samples.
    std::string wave = "RIFF" + littleEndian(36 + kDataBytes);
    wave.append(format.begin(), format.end());
    wave += "data" + littleEndian(kDataBytes) + std::string(kDataBytes, '\0');
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the sound is started.
    std::ofstream(pathOf("ding.wav"), std::ios::binary) << wave;

    auto* sound = builder::CCBSoundEffect::actionWithSoundFile("ding.wav", 2.0f, -1.0f, 0.5f);
    Node* target = Node::create();
    sound->startWithTarget(target);
    sound->update(1.0f);

    auto* engine = audio::native::SimpleAudioEngine::sharedEngine()->soundEngine();
    ASSERT_NE(engine, nullptr);
    int playing = 0;
    // Looks through the whole pool of sources, since the test is not told which one got the sound.
    // Sources that are not playing are skipped, and exactly one may remain.
    for (int i = 0; i < engine->sourceTotal(); ++i)
    {
        const ALuint source = engine->sourceRecord(i).sourceId;
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            continue;
        ++playing;
        ALfloat pitch = 0, gain = 0, x = 0, y = 0, z = 0;
        alGetSourcef(source, AL_PITCH, &pitch);
        alGetSourcef(source, AL_GAIN, &gain);
        // OpenAL has no pan setting for a source here; the pan shows as the x coordinate of its
        // position, so -1 lies fully to the left.
        alGetSource3f(source, AL_POSITION, &x, &y, &z);
        EXPECT_FLOAT_EQ(pitch, 2.0f);
        EXPECT_FLOAT_EQ(x, -1.0f) << "the pan";
        EXPECT_FLOAT_EQ(gain, 0.5f);
    }
    EXPECT_EQ(playing, 1);
    // At pitch 2 the two seconds last one, so the sound may still be playing. Ending the engine
    // here closes it down before the next test.
    audio::SimpleAudioEngine::end();
}

// A holder given the object it alone holds keeps it.
TEST(CCBHolders, AnObjectSetAgainInItsOwnSlotStaysHeld)
{
    auto* keyframe = new builder::CCBKeyframe();
    // A setter that released the old value before retaining the new one would free the object when
    // both are the same and the slot is its only holder. The helper sets the same object twice to
    // catch this.
    expectKeptWhenSetAgain(new builder::CCBSequence(), [&](Ref* value) { keyframe->setObject(value); });
    keyframe->release();
    auto* reader = new builder::CCBReader();
    expectKeptWhenSetAgain(new builder::CCBAnimationManager(),
                           [&](builder::CCBAnimationManager* manager) { reader->setAnimationManager(manager); });
    reader->release();

    builder::CCBFile* file = builder::CCBFile::create();
    file->retain();
    Node* node = Node::create();
    file->setCCBFileNode(node);
    // Takes away the pool's references, which leaves the file as the node's only holder; the file
    // itself survives through the retain above. Setting the node again must neither free it nor
    // leave it with a count of 2.
    PoolManager::getInstance()->getCurrentPool()->clear();
    file->setCCBFileNode(node);
    EXPECT_EQ(file->getCCBFileNode(), node);
    EXPECT_EQ(node->getReferenceCount(), 1u);
    file->release();
}

} // namespace
} // namespace tesmo::test
