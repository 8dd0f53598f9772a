/*
 * Files small action lists, built as JSON text or as binary nodes, in the action manager and plays
 * them on real widget trees, checking the times, the positions and the calls made at the end. The
 * tests share one pattern: build a tree, file a layout under a path together with the tree's root,
 * look up or play an action by file and action name, then step frames by hand. The manager is a
 * singleton, so its filed layouts are state that every test would share if the fixture did not
 * destroy it after each one. Other tests end actions, lists or widgets in the middle of a run.
 */
#include "editor-support/studio/ActionManagerEx.h"

#include "actions/CallFunc.h"
#include "core/AutoreleasePool.h"
#include "editor-support/studio/ActionFixtures.h"
#include "editor-support/studio/ActionMoveFrame.h"
#include "ui/Helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tesmo::test
{
namespace
{

// A layout's "animation" section: each action is (name, loop, unit time or none, nodes); each
// node (tag, first frame, last frame) moves its widget.
std::string actionNodeJson(int tag, int first, int last)
{
    // The widget goes from x 0 to x 100 between the two frames, so its x reads as percent of the
    // run. For (1, 0, 3) at a unit time of 0.1 the run lasts 0.3 s, and 0.15 s places the widget
    // at 50.
    return "{\"ActionTag\": " + std::to_string(tag) + ", \"actionframelist\": [" + "{\"frameid\": " +
           std::to_string(first) + ", \"positionx\": 0, \"positiony\": 0}, {\"frameid\": " + std::to_string(last) +
           ", \"positionx\": 100, \"positiony\": 0}]}";
}

// The members text is pasted straight after the name, so it must be empty or begin with a comma.
// The nodes text goes inside the brackets: several nodes need commas between them, and an empty
// text makes an action without nodes.
std::string actionJson(const std::string& name, const std::string& members, const std::string& nodes)
{
    return "{\"name\": \"" + name + "\"" + members + ", \"actionnodelist\": [" + nodes + "]}";
}

// A widget that counts how often its children are listed, as every search of the tree lists them.
class ChildListingCounter : public ui::Widget
{
public:
    // The widget is autoreleased, so a pool must be in place and a parent or a retain must hold
    // the widget if it is to outlive that pool.
    static ChildListingCounter* create(int actionTag)
    {
        auto* widget = new ChildListingCounter();
        widget->init();
        widget->autorelease();
        widget->setActionTag(actionTag);
        return widget;
    }
    // Both overloads count, since a search may list the children through a const or a non-const
    // pointer.
    Vector<Node*>& getChildren() override
    {
        ++listings;
        return Widget::getChildren();
    }
    const Vector<Node*>& getChildren() const override
    {
        ++listings;
        return Widget::getChildren();
    }

    // Mutable so that the const overload can count. Building the tree may list children too, so a
    // test sets this to 0 just before the step it measures.
    mutable int listings = 0;
};

class ActionPlayerTest : public ::testing::Test
{
protected:
    // Without this, a layout filed by one test could keep the next test from filing another of the
    // same file name.
    void TearDown() override { studio::ActionManagerEx::destroyInstance(); }

    static studio::ActionManagerEx* manager() { return studio::ActionManagerEx::getInstance(); }

    // The root is the tree in which the action tags are looked up. The path may hold directories,
    // though lookups use the bare file name.
    static void fileJson(const char* path, const std::string& actions, Ref* root)
    {
        auto document = parsedJson("{\"actionlist\": [" + actions + "]}");
        manager()->initWithDictionary(path, *document, root);
    }

    // The call keeps a reference to the count, so the count must outlive every run of the call.
    static CallFunc* counter(int& count)
    {
        return CallFunc::create([&count] { ++count; });
    }
};

TEST_F(ActionPlayerTest, FilingSpansAndUnitTimes)
{
    ActionWidgetTree tree({1, 2});
    // Four actions: one long track, two tracks of different spans, one without a unit time, and
    // one that has neither a name nor nodes.
    fileJson("ui/dir/layout.json",
             actionJson("long", ", \"unittime\": 0.1", actionNodeJson(1, 0, 30)) + "," +
                 actionJson("spans", ", \"unittime\": 0.1, \"loop\": true",
                            actionNodeJson(1, 5, 20) + "," + actionNodeJson(2, 0, 10)) +
                 "," + actionJson("untimed", "", actionNodeJson(1, 0, 10)) + ", {\"loop\": false}",
             tree.root());
    struct Case
    {
        const char* file;
        const char* name;
        // When false, the lookup must give null and the fields after this one are not read.
        bool found;
        float unitTime;
        float totalTime;
        bool loop;
    };
    // The total time is the longest node span times the unit time. "long" has 30 * 0.1 = 3.0;
    // "spans" has the larger of 20 - 5 and 10 - 0, so 15 * 0.1 = 1.5; "untimed" has 10 * 0 = 0.
    const Case cases[] = {
        {"layout.json", "long", true, 0.1f, 3.0f, false},
        {"layout.json", "spans", true, 0.1f, 1.5f, true},   // the longest span is 15
        {"layout.json", "untimed", true, 0.0f, 0.0f, false}, // no "unittime" in JSON reads 0
        {"layout.json", "", true, 0.0f, 0.0f, false},       // no "name" reads ""
        {"ui/dir/layout.json", "long", false, 0, 0, false}, // filed under the bare file name
        {"layout.json", "missing", false, 0, 0, false},
        {"other.json", "long", false, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        studio::ActionObject* action = manager()->getActionByName(c.file, c.name);
        ASSERT_EQ(action != nullptr, c.found);
        if (action == nullptr)
            continue;
        EXPECT_FLOAT_EQ(action->getUnitTime(), c.unitTime);
        EXPECT_FLOAT_EQ(action->getTotalTime(), c.totalTime);
        EXPECT_EQ(action->getLoop(), c.loop);
    }
    // Playing what is not filed gives null, both for an unknown action in a known file and for an
    // unknown file with a call function.
    EXPECT_EQ(manager()->playActionByName("layout.json", "missing"), nullptr);
    EXPECT_EQ(manager()->playActionByName("nofile", "long", CallFunc::create([] {})), nullptr);

    // The directories differ, but both paths come down to the name "layout.json", so this list
    // clashes with the one filed above. The first list has to stay usable afterwards.
    fileJson("elsewhere/layout.json", actionJson("other", "", ""), tree.root());
    EXPECT_EQ(manager()->getActionByName("layout.json", "other"), nullptr)
        << "a second layout of the same file name is not filed while the first one's widgets live";
    EXPECT_NE(manager()->getActionByName("layout.json", "long"), nullptr);
}

TEST_F(ActionPlayerTest, BinaryActionLists)
{
    ActionWidgetTree tree({1});
    // The same two key frames as in actionNodeJson, with the numbers passed as text.
    auto frames = [](int first, int last)
    {
        return csbList("actionframelist",
                       {csbObject({csbNumber("frameid", std::to_string(first)), csbNumber("positionx", "0"),
                                   csbNumber("positiony", "0")},
                                  "Key"),
                        csbObject({csbNumber("frameid", std::to_string(last)), csbNumber("positionx", "100"),
                                   csbNumber("positiony", "0")},
                                  "Key")});
    };
    auto nodes = [&](int first, int last)
    { return csbList("actionnodelist", {csbObject({csbNumber("ActionTag", "1"), frames(first, last)}, "Node")}); };
    // The "actionlist" comes second, after an unrelated list, so it has to be found by its key and
    // not by its place.
    const CsbNode animation = csbObject(
        {csbList("other", {}),
         csbList("actionlist",
                 {csbObject({csbText("name", "one"), csbText("loop", "1"), csbNumber("unittime", "0.2"), nodes(0, 10)},
                            "Action"),
                  csbObject({csbText("name", "truth"), csbText("loop", "true"), nodes(5, 20)}, "Action"),
                  csbObject({csbText("name", "nan"), csbNumber("unittime", "nan"), nodes(0, 10)}, "Action"),
                  csbObject({csbText("name", "bare")}, "Action")})},
        "Animation");
    LoadedCsb binary(animation);
    // As with JSON, the directory is dropped: the cases below look the actions up under
    // "layout.csb".
    manager()->initWithBinary("dir/layout.csb", tree.root(), binary.loader(), binary.root());
    struct Case
    {
        const char* name;
        bool loop;
        float unitTime;
        float totalTime;
    };
    // Again the longest span times the unit time: "one" has 10 * 0.2 = 2.0 and "truth" has (20 -
    // 5) * 0.1 = 1.5. "bare" has no nodes, so its total is 0 although its unit time is the default
    // 0.1.
    const Case cases[] = {
        {"one", true, 0.2f, 2.0f},
        {"truth", false, 0.1f, 1.5f}, // "true" does not loop; the unit time keeps its default
        {"nan", false, 0.0f, 0.0f},   // a unit time that is not finite counts as 0
        {"bare", false, 0.1f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        studio::ActionObject* action = manager()->getActionByName("layout.csb", c.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->getLoop(), c.loop);
        EXPECT_FLOAT_EQ(action->getUnitTime(), c.unitTime);
        EXPECT_FLOAT_EQ(action->getTotalTime(), c.totalTime);
    }
    // An animation without an action list files nothing, not even an action under the empty name.
    LoadedCsb withoutList(csbObject({csbList("other", {})}, "Animation"));
    manager()->initWithBinary("empty.csb", tree.root(), withoutList.loader(), withoutList.root());
    EXPECT_EQ(manager()->getActionByName("empty.csb", ""), nullptr);
}

TEST_F(ActionPlayerTest, CallFunctionsRunAtTheEndOfEveryRun)
{
    ActionWidgetTree tree({1});
    fileJson("layout.json",
             actionJson("empty", ", \"unittime\": 0.1", "") + "," +
                 actionJson("looping", ", \"unittime\": 0.1, \"loop\": true", actionNodeJson(1, 0, 3)) + "," +
                 actionJson("once", ", \"unittime\": 0.1", actionNodeJson(1, 0, 3)),
             tree.root());
    int emptyRuns = 0;
    studio::ActionObject* empty = manager()->playActionByName("layout.json", "empty", counter(emptyRuns));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isPlaying());
    // The frame without time lets what play started get under way; the frame after it is the first
    // in which time passes.
    stepFrames(1, 0.0f);
    stepFrames(1);
    EXPECT_EQ(emptyRuns, 1) << "an object without nodes is done at its first check";
    EXPECT_FALSE(empty->isPlaying());
    stepFrames(3);
    EXPECT_EQ(emptyRuns, 1) << "without loop the check stops";

    int loops = 0;
    studio::ActionObject* looping = manager()->playActionByName("layout.json", "looping", counter(loops));
    stepFrames(1, 0.0f);
    // 30 frames of 0.05 s make 1.5 s, which is five cycles of 0.3 s at most. The lower bound of 3
    // leaves room for a cycle's end being noticed some frames late.
    for (int frame = 0; frame < 30; ++frame)
        stepFrames(1, 0.05f);
    EXPECT_GE(loops, 3) << "one call per cycle of 0.3 s";
    EXPECT_LE(loops, 5);
    EXPECT_TRUE(looping->isPlaying());
    looping->stop();
    EXPECT_FALSE(looping->isPlaying());
    // After stop, ten more frames must leave the count as it is, so the check that makes the calls
    // has to end along with the movement.
    const int stoppedAt = loops;
    stepFrames(10);
    EXPECT_EQ(loops, stoppedAt);

    int onceRuns = 0;
    studio::ActionObject* once = manager()->playActionByName("layout.json", "once", counter(onceRuns));
    // Paused before the first frame, the action still runs to its end, makes its call and leaves
    // the widget at its last position.
    once->pause();
    stepFrames(1, 0.0f);
    stepFrames(10);
    EXPECT_EQ(onceRuns, 1) << "pause only sets its flag";
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(tree.child(0)->getPositionX(), 100);
    // An action that has ended can still be placed by time: 0.15 s of 0.3 s is half way, so x is
    // 50. The reported current time follows.
    once->updateToFrameByTime(0.15f);
    EXPECT_FLOAT_EQ(once->getCurrentTime(), 0.15f);
    EXPECT_NEAR(tree.child(0)->getPositionX(), 50, 0.01);
}

// Each case ends the animations another way while they play; AddressSanitizer watches.
TEST_F(ActionPlayerTest, EndingWhilePlayingIsClean)
{
    // The first two act between frames and the next two from inside the call function, while the
    // code that makes the call is still running. The last one frees the widgets and leaves the
    // manager in place.
    enum class Ending
    {
        Release,
        Destroy,
        CallFunctionReleases,
        CallFunctionDestroys,
        WidgetFreed,
    };
    for (const Ending ending : {Ending::Release, Ending::Destroy, Ending::CallFunctionReleases,
                                Ending::CallFunctionDestroys, Ending::WidgetFreed})
    {
        SCOPED_TRACE(static_cast<int>(ending));
        // On the heap so that each round can delete the tree before it destroys the manager.
        auto* tree = new ActionWidgetTree({1});
        // What the calls below make drains with this frame, as in the main loop.
        auto* frame = new AutoreleasePool("frame");
        fileJson("layout.json",
                 actionJson("a", ", \"unittime\": 0.1, \"loop\": true", actionNodeJson(1, 0, 2)) + "," +
                     actionJson("b", ", \"unittime\": 0.1", ""),
                 tree->root());
        int calls = 0;
        // One call function serves both actions. In two of the endings it takes away the very
        // lists, or the manager, from which it is being called.
        CallFunc* finish = CallFunc::create(
            [&calls, ending]
            {
                ++calls;
                if (ending == Ending::CallFunctionReleases)
                    studio::ActionManagerEx::getInstance()->releaseActions();
                if (ending == Ending::CallFunctionDestroys)
                    studio::ActionManagerEx::destroyInstance();
            });
        // A borrowed pointer: past the null check it is used only in the WidgetFreed case, where
        // the manager stays alive and still has the action. After the other endings it may point
        // to a freed object.
        studio::ActionObject* a = manager()->playActionByName("layout.json", "a", finish);
        manager()->playActionByName("layout.json", "b", finish);
        // Draining the pool leaves the actions and the call function to whoever retained them, so
        // a reference that nobody took shows up in the frames below.
        delete frame;
        ASSERT_NE(a, nullptr);
        stepFrames(1, 0.0f);
        if (ending == Ending::Release)
            manager()->releaseActions();
        if (ending == Ending::Destroy)
            studio::ActionManagerEx::destroyInstance();
        int callsBeforeTheWidgetDied = 0;
        if (ending == Ending::WidgetFreed)
        {
            stepFrames(1); // "b", without nodes, has ended by now; "a" plays on
            // Taken after "b" has made its call, so that the difference checked below counts the
            // calls of "a" alone.
            callsBeforeTheWidgetDied = calls;
            tree->drop();
            stepFrames(2);
            // The node of the action outlives its widget and must then hold null instead of the
            // old pointer.
            EXPECT_EQ(a->getActionNodeList().at(0)->getActionNode(), nullptr);
        }
        // These frames give any schedule left over from the ending a chance to run into freed
        // memory.
        stepFrames(10);
        if (ending == Ending::WidgetFreed)
        {
            EXPECT_EQ(calls - callsBeforeTheWidgetDied, 1) << "the looping action ends with its last widget";
            EXPECT_FALSE(a->isPlaying());
        }
        if (ending == Ending::CallFunctionReleases || ending == Ending::CallFunctionDestroys)
        {
            // The first call to come ends both actions, so neither gets to make a second one.
            EXPECT_EQ(calls, 1);
        }
        delete tree;
        // Some endings have destroyed the manager already and TearDown does so once more, so
        // destroying must also work when no instance is left.
        studio::ActionManagerEx::destroyInstance();
    }
}

// A track of several steps, whose spans add up, and a track of one long step.
const char* const kLongTracks = R"({"ActionTag": 1, "actionframelist": [
    {"frameid": 0, "positionx": 0, "positiony": 0, "scalex": 1, "scaley": 1},
    {"frameid": 10, "positionx": 100, "positiony": 0}, {"frameid": 20, "positionx": 50, "positiony": 0},
    {"frameid": 25, "scalex": 2, "scaley": 2}, {"frameid": 30, "positionx": 70, "positiony": 0},
    {"frameid": 40, "positionx": 10, "positiony": 0}]})";

// Timing too large for a float counts as no time, as a unit time that is not finite does, and the
// widget never leaves finite ground.
TEST_F(ActionPlayerTest, AbsurdTimingKeepsTheWidgetFinite)
{
    ActionWidgetTree tree({1});
    ui::Widget* widget = tree.child(0);
    // With 1e38 each step is beyond the float range; with 1e37 each step fits but the sum of the
    // moves does not, nor leaves the one scale step room to be added to.
    fileJson("layout.json",
             actionJson("steps", ", \"unittime\": 1e38", kLongTracks) + "," +
                 actionJson("sum", ", \"unittime\": 1e37", kLongTracks) + "," +
                 actionJson("normal", ", \"unittime\": 0.1", actionNodeJson(1, 0, 2)),
             tree.root());
    auto expectFinite = [widget](const std::string& when)
    {
        EXPECT_TRUE(std::isfinite(widget->getPositionX()) && std::isfinite(widget->getPositionY()))
            << when << ": " << widget->getPositionX() << ", " << widget->getPositionY();
    };
    // The float range ends near 3.4e38. In "steps" ten frames take 10 * 1e38 = 1e39, too much for
    // one step. In "sum" each of the four moves takes 10 * 1e37 = 1e38, which fits, but together
    // they make 4e38.
    for (const char* name : {"steps", "sum"})
    {
        SCOPED_TRACE(name);
        studio::ActionObject* absurd = manager()->playActionByName("layout.json", name);
        ASSERT_NE(absurd, nullptr);
        EXPECT_FLOAT_EQ(absurd->getTotalTime(), 0.0f);
        stepFrames(1, 0.0f);
        stepFrames(3);
        EXPECT_EQ(widget->getPosition(), Vec2(10, 0)) << "no time: the run ends at its last frames at once";
        EXPECT_FALSE(absurd->isPlaying());
        // These times lie past the end of an action whose total is 0, up to nearly the largest
        // float; none may turn the position into infinity or NaN.
        for (const float time : {0.5f, 1e30f, 3e38f})
        {
            absurd->updateToFrameByTime(time);
            expectFinite("placed at " + std::to_string(time));
        }
        // Stopped first, so that it is not still at work on the widget that "normal" moves next.
        absurd->stop();
        manager()->playActionByName("layout.json", "normal");
        stepFrames(1, 0.0f);
        stepFrames(3);
        EXPECT_EQ(widget->getPosition(), Vec2(100, 0)) << "a later action starts from finite ground";
    }
}

TEST_F(ActionPlayerTest, ALayoutReadAgainAfterItsTreeDiedAnimatesItsNewWidgets)
{
    const std::string actions = actionJson("move", ", \"unittime\": 0.1", actionNodeJson(1, 0, 2));
    auto* first = new ActionWidgetTree({1});
    fileJson("layout.json", actions, first->root());
    studio::ActionObject* old = manager()->getActionByName("layout.json", "move");
    // The extra reference keeps the old action alive after the second filing replaces its list;
    // the release at the end of the test gives it back.
    old->retain();
    delete first;

    ActionWidgetTree second({1});
    // The same file name is accepted this time, since the widgets of the first list have died with
    // their tree.
    fileJson("layout.json", actions, second.root());
    studio::ActionObject* fresh = manager()->playActionByName("layout.json", "move");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    stepFrames(1, 0.0f);
    stepFrames(3);
    EXPECT_EQ(second.child(0)->getPositionX(), 100);
    old->play();
    stepFrames(2);
    EXPECT_FALSE(old->isPlaying()) << "the old list's widget is gone: done at once";
    old->release();
}

TEST_F(ActionPlayerTest, NodesFindTheHelpersWidgetsInOneWalkOfTheTree)
{
    // The pool ends with the test body, before TearDown, so the widgets are freed while the
    // manager still has the action that refers to them.
    AutoreleasePool pool("tagged tree");
    // root (5): first (1), second (2) holding inner (3) and again (1), third (3), and a plain
    // node holding hidden (4), which no search enters.
    ChildListingCounter* root = ChildListingCounter::create(5);
    auto widget = [](Node* parent, int tag)
    {
        ui::Widget* child = ui::Widget::create();
        child->setActionTag(tag);
        parent->addChild(child);
        return child;
    };
    ui::Widget* first = widget(root, 1);
    ui::Widget* second = widget(root, 2);
    ui::Widget* inner = widget(second, 3);
    widget(second, 1);
    widget(root, 3);
    Node* plain = Node::create();
    root->addChild(plain);
    widget(plain, 4);

    // Tags 1 and 3 occur twice. The winner for 3 is the one inside the second child, not the later
    // child of the root, so a branch is searched to its depth before the next sibling. Tag 9 is
    // nowhere in the tree.
    const std::pair<int, Node*> cases[] = {{5, root}, {1, first}, {2, second}, {3, inner}, {4, nullptr}, {9, nullptr}};
    constexpr int kRepeats = 20;
    std::string nodes;
    for (int repeat = 0; repeat < kRepeats; ++repeat)
    {
        // Six cases repeated 20 times make 120 nodes; a search per node would list the root's
        // children far more than once.
        for (const auto& [tag, expected] : cases)
            nodes += std::string(nodes.empty() ? "" : ",") + actionNodeJson(tag, 0, 10);
    }
    root->listings = 0;
    fileJson("tagged.json", actionJson("all", ", \"unittime\": 0.1", nodes), root);
    EXPECT_LE(root->listings, 1) << "the tree is walked once for the whole list, not once per node";

    studio::ActionObject* action = manager()->getActionByName("tagged.json", "all");
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->getActionNodeList().size(), std::size(cases) * kRepeats);
    size_t index = 0;
    for (studio::ActionNode* node : action->getActionNodeList())
    {
        // The nodes keep the order of the file, so the index modulo 6 leads back to the case: node
        // 8 belongs to case 2, tag 2. Nodes whose tag finds no widget stay in the list with null.
        const auto& [tag, expected] = cases[index++ % std::size(cases)];
        SCOPED_TRACE(tag);
        EXPECT_EQ(node->getActionNode(), expected);
        EXPECT_EQ(node->getActionNode(), ui::Helper::seekActionWidgetByActionTag(root, tag));
    }
}

} // namespace
} // namespace tesmo::test
