/*
 * Sends command lines to the console over a loopback socket and checks both the text that comes
 * back and the effect on the engine. A command is answered with its prompt first, while most
 * effects wait in the scheduler's queue until runMainThread() or a main loop runs them. Hence the
 * usual order in a test: read the reply, update the scheduler, then look at the state or read the
 * report that follows. One fixture swaps the console's links for recorders with fixed answers,
 * another keeps the engine's own links over a headless view, and a third calls those links with no
 * view at all.
 */
#include "core/ConsoleCommands.h"

#include "support/ConsoleLoopbackClient.h"
#include "SceneGraphProbes.h"
#include "core/Configuration.h"
#include "core/Console.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "core/Touch.h"
#include "core/Version.h"
#include "platform/FileUtils.h"
#include "platform/ImageFixtures.h"
#include "renderer/TextureCache.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Starts the console on a free port and connects a loopback client that has read the greeting.
std::unique_ptr<ConsoleLoopbackClient> connectTo(Console* console)
{
    ::testing::internal::CaptureStdout();
    // Port 0 lets the system pick a free port, so no number has to be reserved; getPort() then
    // says which one it picked.
    const bool listening = console->listenOnTCP(0);
    ::testing::internal::GetCapturedStdout();
    // Not an ASSERT, because a fatal assertion returns without a value and this function has to
    // return the client.
    EXPECT_TRUE(listening);
    auto client = std::make_unique<ConsoleLoopbackClient>(console->getPort());
    // The greeting has to be read here: left in the stream, it would be taken for the reply to the
    // first command and shift all later replies by one.
    EXPECT_EQ(kConsolePrompt, client->readReply());
    return client;
}

// Sends the line and returns the server's reply, up to and including its prompt.
std::string commandOver(ConsoleLoopbackClient& client, const std::string& line)
{
    // The line feed is what completes a command. The read stops at the prompt, so a report queued
    // by a later scheduler update stays in the stream for the next read.
    client.send(line + "\n");
    return client.readReply();
}

// One call of the touch link. The calls are kept in order, so a whole gesture can be checked point
// by point.
struct RecordedTouch
{
    EventTouch::EventCode code;
    intptr_t id;
    float x;
    float y;
};

// The Director's own console, serving a loopback client; the engine links record what the
// commands ask of the services outside the core. The test thread is the main thread.
class ConsoleCommandsTest : public SceneGraphTest
{
protected:
    // The links are replaced before the client connects, so no command of a test can reach the
    // default ones.
    void SetUp() override
    {
        SceneGraphTest::SetUp();
        console = director->getConsole();
        ASSERT_NE(nullptr, console);
        ConsoleEngineLinks links;
        // The recorders write to plain members without a lock. That works because the links run in
        // runMainThread() on the test's own thread, which also reads the members.
        links.touch = [this](EventTouch::EventCode code, intptr_t id, float x, float y) {
            touches.push_back({code, id, x, y});
        };
        // The policy is stored as a float so that a request is one flat {width, height, policy}
        // row and a whole list of requests can be compared at once.
        links.setDesignResolution = [this](float width, float height, int policy) {
            designRequests.push_back({width, height, static_cast<float>(policy)});
        };
        // These fixed values come back in the "resolution" report as "640 x 960 (design
        // resolution)" and "Resolution Policy: 2".
        links.designResolution = [] { return ConsoleDesignResolution{Size(640.0f, 960.0f), 2}; };
        links.configurationInfo = [] { return std::string("configuration text"); };
        links.cachedTextureInfo = [] { return std::string("texture text"); };
        links.removeAllTextures = [this] { ++textureFlushes; };
        links.fullPathCache = [] {
            return std::vector<std::pair<std::string, std::string>>{{"a.png", "/res/a.png"}};
        };
        console->setEngineLinks(links);
        client = connectTo(console);
    }

    void TearDown() override
    {
        // The client hangs up while the console still exists; the base class takes the director
        // down afterwards, and the console goes with it.
        client.reset();
        SceneGraphTest::TearDown();
    }

    // Sends the line and returns the server's reply, up to and including its prompt.
    std::string command(const std::string& line) { return commandOver(*client, line); }

    // One frame's queue of main-thread work.
    void runMainThread() { director->getScheduler()->update(0.0f); }

    // Runs the scene for two frames of a clock that steps 1/60 s a frame, so it is the running one.
    void runTwoFrames(Scene* scene)
    {
        // The count starts at 1000000 and grows by 16667 at each reading. The second reading is
        // 1016667, split into 1 second and 16667 microseconds. The lambda is mutable because it
        // advances its own captured counter.
        director->setClock(
            [microseconds = 1000000LL](timeval* now) mutable
            {
                now->tv_sec = static_cast<time_t>(microseconds / 1000000);
                now->tv_usec = static_cast<suseconds_t>(microseconds % 1000000);
                microseconds += 16667;
                return true;
            });
        director->runWithScene(scene);
        director->mainLoop();
        director->mainLoop();
        // An empty function takes the stepping clock out again, so it does not outlast this
        // helper.
        director->setClock({});
    }

    // Borrowed from the director: it is not deleted here and must not be used once the director
    // has ended.
    Console* console = nullptr;
    std::unique_ptr<ConsoleLoopbackClient> client;
    std::vector<RecordedTouch> touches;
    // One {width, height, policy} row for each call of the link, in call order.
    std::vector<std::vector<float>> designRequests;
    int textureFlushes = 0;
};

TEST_F(ConsoleCommandsTest, DirectorPauseTakesEffectAtTheNextSchedulerUpdate)
{
    EXPECT_EQ(kConsolePrompt, command("director pause"));
    // The reply has arrived but the pause has not happened: the command only queued it, and the
    // scheduler update below carries it out.
    EXPECT_FALSE(director->isPaused());
    runMainThread();
    EXPECT_TRUE(director->isPaused());

    EXPECT_EQ(kConsolePrompt, command("director resume"));
    runMainThread();
    EXPECT_FALSE(director->isPaused());

    EXPECT_EQ(kConsolePrompt, command("director end"));
    runMainThread();
    // Ending sets a mark for the next main loop. This test runs no main loop, so the director can
    // still be asked for its state.
    EXPECT_TRUE(director->isPurgeDirectorInNextLoop());
}

TEST_F(ConsoleCommandsTest, DirectorHelpAndUnknownDirectives)
{
    // Help is part of the direct reply and needs no scheduler update.
    EXPECT_EQ(
        std::string("available director directives:\n"
                    "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU "
                    "consumption\n"
                    "\tend, exit this app.\n"
                    "\tresume, resume all scheduled timers\n"
                    "\tstop, Stops the animation. Nothing will be drawn.\n"
                    "\tstart, Restart the animation again, Call this function only if [director stop] was "
                    "called earlier\n") +
            kConsolePrompt,
        command("director -h"));
    // An unknown directive gets a bare prompt and no error text. The update that follows shows
    // that it queued no pause either.
    EXPECT_EQ(kConsolePrompt, command("director foo"));
    runMainThread();
    EXPECT_FALSE(director->isPaused());
}

TEST_F(ConsoleCommandsTest, ProjectionIsReportedChangedOrRefused)
{
    // A bad argument is refused in the reply itself, whereas setting and reporting the projection
    // both wait for the main thread.
    EXPECT_EQ("Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n" + kConsolePrompt,
              command("projection 4d"));
    EXPECT_EQ(kConsolePrompt, command("projection 2d"));
    // Queued behind the change to 2d. Both run in the single update below, in the order sent, so
    // the report must already show the new projection.
    EXPECT_EQ(kConsolePrompt, command("projection"));
    runMainThread();
    EXPECT_EQ(Director::Projection::_2D, director->getProjection());
    // The prompt was read with the command, so the report is next in the stream; reading stops at
    // its line feed.
    EXPECT_EQ("Current projection: 2d\n", client->readUntil("\n"));
}

TEST_F(ConsoleCommandsTest, FpsIsReportedOrSwitched)
{
    // An argument that is neither "on" nor "off" is not refused: it gets the same kind of report a
    // query would, unlike an unknown projection.
    EXPECT_EQ(kConsolePrompt, command("fps maybe"));
    runMainThread();
    EXPECT_EQ("FPS is: off\n", client->readUntil("\n"));
    EXPECT_EQ(kConsolePrompt, command("fps on"));
    runMainThread();
    EXPECT_TRUE(director->isDisplayStats());
}

TEST_F(ConsoleCommandsTest, TapTouchesDownAndUpAtTheParsedPoint)
{
    // Exponent notation is accepted, so 1e2 arrives as 100.
    EXPECT_EQ(kConsolePrompt, command("touch tap 1e2 5"));
    EXPECT_TRUE(touches.empty());
    runMainThread();
    ASSERT_EQ(2u, touches.size());
    EXPECT_EQ(EventTouch::EventCode::BEGAN, touches[0].code);
    EXPECT_EQ(EventTouch::EventCode::ENDED, touches[1].code);
    // Down and up share one id, which makes them a single finger's gesture.
    EXPECT_EQ(touches[0].id, touches[1].id);
    for (const RecordedTouch& touch : touches)
    {
        EXPECT_FLOAT_EQ(100.0f, touch.x);
        EXPECT_FLOAT_EQ(5.0f, touch.y);
    }

    // A leading minus or plus is accepted. The list is not cleared, so this tap adds entries 2 and
    // 3 and brings the total to four.
    EXPECT_EQ(kConsolePrompt, command("touch tap -3.5 +7"));
    runMainThread();
    ASSERT_EQ(4u, touches.size());
    EXPECT_FLOAT_EQ(-3.5f, touches[2].x);
    EXPECT_FLOAT_EQ(7.0f, touches[2].y);
    // Each gesture draws its own id.
    EXPECT_NE(touches[0].id, touches[2].id);
}

TEST_F(ConsoleCommandsTest, BadTouchArgumentsAreRefused)
{
    const std::string invalid = "touch: invalid arguments.\n" + kConsolePrompt;
    // Covers wrong counts, doubled spaces, text, infinities, NaN, hexadecimal, a doubled sign and
    // an exponent without digits. 1e999 is beyond a double and 1e300 beyond a float, while 40000
    // fits both and is still refused, so the accepted range is much narrower than the type's.
    for (const char* line :
         {"touch tap 10 abc", "touch tap 10", "touch tap  10 20", "touch tap 10 20 30", "touch tap inf 5",
          "touch tap 5 nan", "touch tap 1e300 5", "touch tap 1e999 5", "touch tap 0x10 5",
          "touch tap 40000 5", "touch tap  5", "touch swipe 0 0 1e9 0", "touch swipe 0 0 10",
          "touch swipe 0 0 10 -inf", "touch tap 5 +-5", "touch tap 5 5e"})
    {
        EXPECT_EQ(invalid, command(line)) << line;
    }
    // With no directive or an unknown one the answer is a bare prompt; the error text is kept for
    // a known directive with bad numbers.
    EXPECT_EQ(kConsolePrompt, command("touch"));
    EXPECT_EQ(kConsolePrompt, command("touch poke 1 2"));
    runMainThread();
    // One update after all the lines proves that none of them queued a touch, not even a touch
    // down before its bad end point was noticed.
    EXPECT_TRUE(touches.empty());

    EXPECT_EQ(std::string("available touch directives:\n"
                          "\ttap x y: simulate touch tap at (x,y)\n"
                          "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n") +
                  kConsolePrompt,
              command("touch -h"));
}

TEST_F(ConsoleCommandsTest, SwipeQueuesABeginUnitStepMovesAndAnEnd)
{
    EXPECT_EQ(kConsolePrompt, command("touch swipe 0 0 10 5"));
    runMainThread();
    // The longer axis is x with 10 units, which leaves 9 points strictly between the ends. With
    // the begin and the end that makes 11 touches.
    ASSERT_EQ(11u, touches.size());
    EXPECT_EQ(EventTouch::EventCode::BEGAN, touches.front().code);
    EXPECT_FLOAT_EQ(0.0f, touches.front().x);
    EXPECT_FLOAT_EQ(0.0f, touches.front().y);
    for (size_t i = 1; i <= 9; ++i)
    {
        EXPECT_EQ(EventTouch::EventCode::MOVED, touches[i].code);
        // Each move advances one unit in x and 5 / 10 = 0.5 in y, so move 4 is at (4, 2).
        EXPECT_FLOAT_EQ(static_cast<float>(i), touches[i].x);
        EXPECT_FLOAT_EQ(0.5f * static_cast<float>(i), touches[i].y);
    }
    EXPECT_EQ(EventTouch::EventCode::ENDED, touches.back().code);
    EXPECT_FLOAT_EQ(10.0f, touches.back().x);
    EXPECT_FLOAT_EQ(5.0f, touches.back().y);
    for (const RecordedTouch& touch : touches)
        EXPECT_EQ(touches.front().id, touch.id);

    touches.clear();
    // The longer axis covers only half a unit, less than one step, so no move fits between the
    // begin and the end.
    EXPECT_EQ(kConsolePrompt, command("touch swipe 0 0 0.5 0.5"));
    runMainThread();
    ASSERT_EQ(2u, touches.size());
    EXPECT_EQ(EventTouch::EventCode::BEGAN, touches[0].code);
    EXPECT_EQ(EventTouch::EventCode::ENDED, touches[1].code);
}

// The function returns only the points between the ends; the swipe command adds the start and the
// end itself. That is why a distance of 4 gives 3 points.
TEST(ConsoleSwipeMoves, StepAlongTheLongerAxisTowardTheEnd)
{
    // Only y changes, from 20 to 16, so the steps go down through 19, 18 and 17 while x stays at
    // 10.
    const std::vector<Vec2> backwards = consoleSwipeMoves(10.0f, 20.0f, 10.0f, 16.0f);
    ASSERT_EQ(3u, backwards.size());
    EXPECT_EQ(Vec2(10.0f, 19.0f), backwards[0]);
    EXPECT_EQ(Vec2(10.0f, 17.0f), backwards[2]);

    // x is the longer axis with 4 units, so each step is -1 in x and -2 / 4 = -0.5 in y: (3,
    // -0.5), (2, -1), (1, -1.5).
    const std::vector<Vec2> diagonal = consoleSwipeMoves(4.0f, 0.0f, 0.0f, -2.0f);
    ASSERT_EQ(3u, diagonal.size());
    EXPECT_EQ(Vec2(3.0f, -0.5f), diagonal[0]);
    EXPECT_EQ(Vec2(1.0f, -1.5f), diagonal[2]);

    // Equal ends have a length of zero, which must yield no points and not a division by zero.
    EXPECT_TRUE(consoleSwipeMoves(3.0f, 3.0f, 3.0f, 3.0f).empty());
}

TEST_F(ConsoleCommandsTest, ResolutionIsSetOrReported)
{
    EXPECT_EQ(kConsolePrompt, command("resolution 480 320 2"));
    EXPECT_EQ(kConsolePrompt, command("resolution 480"));
    EXPECT_EQ(kConsolePrompt, command("resolution abc 320 1"));
    runMainThread();
    // Missing numbers arrive as 0, and an unreadable first number turns the whole row to zeros,
    // even though 320 and 1 were readable. The command passes such rows on; turning them down is
    // left to the link.
    EXPECT_EQ((std::vector<std::vector<float>>{{480, 320, 2}, {480, 0, 0}, {0, 0, 0}}), designRequests);

    // The half point checks that sizes are printed as whole numbers: 640.5 is reported as 640.
    director->setWinSize(Size(640.5f, 960.0f));
    EXPECT_EQ(kConsolePrompt, command("resolution"));
    runMainThread();
    // The design size and policy come from the recorder link. This fixture has no view, and the
    // visible rectangle is reported as all zeros.
    EXPECT_EQ("Window Size:\n\t640 x 960 (points)\n\t640 x 960 (pixels)\n\t640 x 960 (design resolution)\n"
              "Resolution Policy: 2\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 0 x 0\n",
              client->readUntil("\tsize: 0 x 0\n"));
}

// A node's description may hold a script's text (a label's string): in the listing a client's
// terminal shows, it neither starts a line nor drives the terminal.
TEST_F(ConsoleCommandsTest, SceneGraphShowsEveryNodeOnALineOfItsOwn)
{
    class Described : public Node
    {
    public:
        // Holds a line feed, a carriage return and the ANSI sequence that clears a screen. The hex
        // escape ends at '[', which is not a hex digit, so the text has ESC followed by "[2J".
        std::string getDescription() const override { return "<x\ntesmo: forged\r\x1b[2J>"; }
    };
    Scene* scene = Scene::create();
    // Built by hand because the inherited create() makes a plain Node. autorelease() gives up the
    // test's own reference, so nothing is deleted here.
    auto* node = new Described();
    node->init();
    node->autorelease();
    scene->addChild(node);
    runTwoFrames(scene);

    EXPECT_EQ(kConsolePrompt, command("scenegraph"));
    runMainThread();
    // Each control character becomes one '?': one for the line feed, two for the carriage return
    // and ESC. What remains of the sequence, "[2J", is plain text.
    EXPECT_EQ("\n " + scene->getDescription() + "\n- <x?tesmo: forged??[2J>\nTotal Nodes: 2\n" + kConsolePrompt,
              client->readReply());
}

TEST_F(ConsoleCommandsTest, SceneGraphListsTheRunningSceneDepthFirst)
{
    EXPECT_EQ(kConsolePrompt, command("scenegraph"));
    runMainThread();
    // With no scene running the report still comes, with a count of zero. It ends with a prompt of
    // its own, besides the one that answered the command.
    EXPECT_EQ("\nTotal Nodes: 0\n" + kConsolePrompt, client->readReply());

    Scene* scene = Scene::create();
    Node* parent = Node::create();
    parent->setTag(1);
    Node* child = Node::create();
    child->setTag(2);
    Node* sibling = Node::create();
    sibling->setTag(3);
    parent->addChild(child);
    scene->addChild(parent);
    scene->addChild(sibling);
    runTwoFrames(scene);
    ASSERT_EQ(scene, director->getRunningScene());

    EXPECT_EQ(kConsolePrompt, command("scenegraph"));
    runMainThread();
    // The number of dashes is the depth below the scene, whose own line has none. The child comes
    // before its parent's sibling, and the total of 4 includes the scene.
    const std::string expected = "\n " + scene->getDescription() + "\n- " + parent->getDescription() +
                                 "\n-- " + child->getDescription() + "\n- " + sibling->getDescription() +
                                 "\nTotal Nodes: 4\n" + kConsolePrompt;
    EXPECT_EQ(expected, client->readReply());
}

TEST_F(ConsoleCommandsTest, ConfigTextureAndVersionReports)
{
    EXPECT_EQ(kConsolePrompt, command("config"));
    runMainThread();
    // The link's text is sent as it is, with no line feed added before the prompt.
    EXPECT_EQ("configuration text" + kConsolePrompt, client->readReply());

    EXPECT_EQ(kConsolePrompt, command("texture"));
    runMainThread();
    EXPECT_EQ("texture text" + kConsolePrompt, client->readReply());

    EXPECT_EQ(kConsolePrompt, command("texture flush"));
    runMainThread();
    EXPECT_EQ(1, textureFlushes);

    EXPECT_EQ("Unsupported argument: 'all'. Supported arguments: 'flush' or nothing" + kConsolePrompt,
              command("texture all"));
    // The version is part of the direct reply, so no scheduler update is needed.
    EXPECT_EQ(std::string(tesmoVersion()) + "\n" + kConsolePrompt, command("version"));
}

TEST_F(ConsoleCommandsTest, FileUtilsReportListsPathsOrdersAndCache)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    ASSERT_NE(nullptr, fileUtils);
    EXPECT_EQ(kConsolePrompt, command("fileutils"));
    runMainThread();
    // Built from the same FileUtils the command reads, so the test holds whatever the paths are on
    // the machine. Only the cache section has fixed text, supplied by the recorder link.
    std::string expected = "\nSearch Paths:\n";
    for (const std::string& path : fileUtils->getSearchPaths())
        expected += path + "\n";
    expected += "\nResolution Order:\n";
    for (const std::string& order : fileUtils->getSearchResolutionsOrder())
        expected += order + "\n";
    expected += "\nWriteble Path:\n" + fileUtils->getWritablePath() +
                "\n\nFull Path Cache:\na.png -> /res/a.png\n" + kConsolePrompt;
    EXPECT_EQ(expected, client->readReply());

    EXPECT_EQ("Unsupported argument: 'x'. Supported arguments: 'flush' or nothing" + kConsolePrompt,
              command("fileutils x"));
    EXPECT_EQ(kConsolePrompt, command("fileutils flush"));
    // Runs the queued flush inside the test, so a failure in it would show up here.
    runMainThread();
}

TEST_F(ConsoleCommandsTest, UploadWritesDecodedBytesIntoTheWritableDirectory)
{
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    // The file is read back through FileUtils' path, so the console has to write to that same
    // directory.
    ASSERT_EQ(writable, console->getWritablePath());
    // The four characters QUJD are Base64 for the three bytes "ABC". No scheduler update follows:
    // the file is expected to be complete once the prompt arrives.
    EXPECT_EQ(kConsolePrompt, command("upload abc.txt QUJD"));
    std::ifstream file(writable + "abc.txt", std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ("ABC", content.str());

    // A slash would let the name point outside the writable directory, so it is refused.
    EXPECT_EQ(withZero("upload: invalid file name!\n") + kConsolePrompt, command("upload a/b QUJD"));
    EXPECT_EQ(withZero("upload: invalid args! Type 'help' for options\n") + kConsolePrompt,
              command("upload"));
}

TEST_F(ConsoleCommandsTest, DirectorsConsoleForwardsLogLinesAndStopsWithTheDirector)
{
    EXPECT_EQ(kConsolePrompt, command("debugmsg on"));
    ::testing::internal::CaptureStdout();
    tesmo::log("through the director's console");
    ::testing::internal::GetCapturedStdout();
    // The client gets the bare message, without the "tesmo: " that standard output puts in front,
    // as the last check of this test shows.
    EXPECT_EQ("through the director's console\n", client->readUntil("\n"));

    director->end();
    // end() only marks the director; this loop does the purge, which also stops the console and
    // hangs up on the client.
    director->mainLoop();
    EXPECT_TRUE(client->waitForHangUp());
    // The console went with the director: logging reaches standard output only.
    ::testing::internal::CaptureStdout();
    // Logging must have let go of the console by now, since a line forwarded to it would use a
    // destroyed object.
    tesmo::log("after the director");
    EXPECT_EQ("tesmo: after the director\n", ::testing::internal::GetCapturedStdout());
}

// ---- The engine's own links ----

using ConsoleLinksWithoutViewTest = SceneGraphTest;

TEST_F(ConsoleLinksWithoutViewTest, TouchNothingAndReportTheWindow)
{
    const ConsoleEngineLinks links = defaultConsoleEngineLinks();
    // A precondition for the rest: with a view present, the calls below would no longer show how
    // the links behave without one.
    ASSERT_EQ(nullptr, director->getOpenGLView());
    links.touch(EventTouch::EventCode::BEGAN, 7, 1.0f, 2.0f);
    links.touch(EventTouch::EventCode::ENDED, 7, 1.0f, 2.0f);
    links.setDesignResolution(320.0f, 480.0f, 2);
    const ConsoleDesignResolution design = links.designResolution();
    // With no view to ask, the window size stands in for the design size and the policy is
    // reported as unknown.
    EXPECT_EQ(director->getWinSize(), design.size);
    EXPECT_EQ(static_cast<int>(ResolutionPolicy::UNKNOWN), design.policy);
}

// The Director's console with the links it comes with, over a 640 x 960 pixel view laid out as
// a 320 x 480 design, so that view positions are twice the design points they reach.
class ConsoleEngineLinksTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        ASSERT_NE(nullptr, view);
        // Frame and design have the same shape, so SHOW_ALL scales by 640 / 320 = 960 / 480 = 2
        // and leaves no borders to offset the touches.
        view->setDesignResolutionSize(320.0f, 480.0f, ResolutionPolicy::SHOW_ALL);
        console = director->getConsole();
        ASSERT_NE(nullptr, console);
        // No links are set here, so the commands run through the console's default ones.
        client = connectTo(console);
    }

    void TearDown() override
    {
        client.reset();
        std::error_code ignored;
        // The overload with an error code does not throw on a file system error, so the base
        // class's TearDown() is still reached.
        std::filesystem::remove_all(folder, ignored);
        HeadlessView::TearDown();
    }

    std::string command(const std::string& line) { return commandOver(*client, line); }
    void runMainThread() { director->getScheduler()->update(0.0f); }

    // A small PNG in a folder of the test's own; returns its full path.
    std::string writePng(const std::string& name)
    {
        std::filesystem::create_directories(folder);
        // Four by four pixels with four channel bytes each, 64 bytes in all, every one 200.
        const Bytes png = rgbaPng(Bytes(4 * 4 * 4, 200), 4, 4);
        const std::string path = (folder / name).string();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return path;
    }

    Console* console = nullptr;
    std::unique_ptr<ConsoleLoopbackClient> client;
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "tesmo-console-links";
};

TEST_F(ConsoleEngineLinksTest, TapAndSwipeReachATouchListenerInDesignPoints)
{
    struct Seen
    {
        // 'b' for began, 'm' for moved, 'e' for ended; joined together they spell the course of a
        // gesture.
        char what;
        Vec2 location;
        int id;
    };
    std::vector<Seen> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&seen](Touch* touch, Event*)
    {
        seen.push_back({'b', touch->getLocationInView(), touch->getID()});
        return true;
    };
    listener->onTouchMoved = [&seen](Touch* touch, Event*) {
        seen.push_back({'m', touch->getLocationInView(), touch->getID()});
    };
    listener->onTouchEnded = [&seen](Touch* touch, Event*) {
        seen.push_back({'e', touch->getLocationInView(), touch->getID()});
    };
    // A fixed priority needs no node, so the listener works without a running scene.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    EXPECT_EQ(kConsolePrompt, command("touch tap 1e2 5"));
    EXPECT_TRUE(seen.empty());
    runMainThread();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ('b', seen[0].what);
    EXPECT_EQ('e', seen[1].what);
    // (100, 5) pixels from the top left is (50, 2.5) design points.
    for (const Seen& touch : seen)
        EXPECT_EQ(Vec2(50.0f, 2.5f), touch.location);

    seen.clear();
    // The swipe is stepped in view pixels, not design points: moves at 1, 2 and 3 become 0.5, 1
    // and 1.5, and the end at 4 becomes 2.
    EXPECT_EQ(kConsolePrompt, command("touch swipe 0 0 4 0"));
    runMainThread();
    ASSERT_EQ(5u, seen.size());
    std::string kinds;
    for (const Seen& touch : seen)
        kinds += touch.what;
    EXPECT_EQ("bmmme", kinds);
    EXPECT_EQ(Vec2(0.5f, 0.0f), seen[1].location);
    EXPECT_EQ(Vec2(2.0f, 0.0f), seen.back().location);
    for (const Seen& touch : seen)
        EXPECT_EQ(seen.front().id, touch.id);
}

TEST_F(ConsoleEngineLinksTest, ResolutionSetsAndReportsTheViewsDesign)
{
    EXPECT_EQ(kConsolePrompt, command("resolution 160 480 3"));
    // Ignored: a zero side, a negative side and a policy that does not exist.
    for (const char* line : {"resolution 480", "resolution -5 10 2", "resolution 100 100 9"})
        EXPECT_EQ(kConsolePrompt, command(line)) << line;
    // All four requests run here in order, so a bad one that got through would replace the policy
    // set by the first.
    runMainThread();
    EXPECT_EQ(ResolutionPolicy::FIXED_HEIGHT, view->getResolutionPolicy());
    // Fixed height: the design widens to fill the frame at the height's scale.
    EXPECT_EQ(Size(320.0f, 480.0f), view->getDesignResolutionSize());

    EXPECT_EQ(kConsolePrompt, command("resolution 640 480 2"));
    EXPECT_EQ(kConsolePrompt, command("resolution"));
    runMainThread();
    // The window size follows the design in both points and pixels; it is not the 640 x 960 frame.
    EXPECT_EQ("Window Size:\n\t640 x 480 (points)\n\t640 x 480 (pixels)\n\t640 x 480 (design resolution)\n"
              "Resolution Policy: 2\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 640 x 480\n",
              client->readUntil("\tsize: 640 x 480\n"));
}

TEST_F(ConsoleEngineLinksTest, TextureReportListsAndFlushesTheDirectorsCache)
{
    const std::string path = writePng("console-texture.png");
    TextureCache* cache = director->getTextureCache();
    ASSERT_NE(nullptr, cache->addImage(path));

    EXPECT_EQ(kConsolePrompt, command("texture"));
    runMainThread();
    const std::string report = client->readReply();
    EXPECT_EQ(cache->getCachedTextureInfo() + kConsolePrompt, report);
    // A count of 1 means that the cache alone holds the texture, so the flush below can let it go.
    EXPECT_NE(std::string::npos, report.find("\"" + path + "\" rc=1")) << report;

    EXPECT_EQ(kConsolePrompt, command("texture flush"));
    runMainThread();
    EXPECT_EQ(nullptr, cache->getTextureForKey(path));
}

TEST_F(ConsoleEngineLinksTest, ConfigFileCacheAndVersionComeFromTheEngine)
{
    EXPECT_EQ(kConsolePrompt, command("config"));
    runMainThread();
    const std::string info = Configuration::getInstance()->getInfo();
    // Checked on its own because the comparison below would also pass if both texts were empty.
    EXPECT_NE(std::string::npos, info.find(tesmoVersion())) << info;
    EXPECT_EQ(info + kConsolePrompt, client->readReply());

    FileUtils* fileUtils = FileUtils::getInstance();
    // FileUtils is shared by the whole process, so the paths are put back at the end to keep the
    // test's folder out of later tests.
    const std::vector<std::string> savedPaths = fileUtils->getSearchPaths();
    const std::string full = writePng("b.png");
    writePng("a.png");
    fileUtils->addSearchPath(folder.string());
    // Resolving a name is what puts it in the cache. b.png is resolved before a.png, so the order
    // checked below cannot come from the order of insertion.
    ASSERT_EQ(full, fileUtils->fullPathForFilename("b.png"));
    const std::string fullA = fileUtils->fullPathForFilename("a.png");
    EXPECT_EQ(kConsolePrompt, command("fileutils"));
    runMainThread();
    // Other names the engine resolved may be cached too; ours come in name order.
    const std::string report = client->readReply();
    const size_t cacheAt = report.find("\nFull Path Cache:\n");
    // The line feeds on both sides make the search match a whole line and not the tail of a longer
    // name.
    const size_t aAt = report.find("\na.png -> " + fullA + "\n");
    const size_t bAt = report.find("\nb.png -> " + full + "\n");
    EXPECT_NE(std::string::npos, cacheAt) << report;
    EXPECT_NE(std::string::npos, bAt) << report;
    // A missing section or a.png would give npos, the largest value, and fail here. A missing
    // b.png would pass, which is why it has its own check above.
    EXPECT_TRUE(cacheAt < aAt && aAt < bAt) << report;
    fileUtils->setSearchPaths(savedPaths);

    EXPECT_EQ(std::string(tesmoVersion()) + "\n" + kConsolePrompt, command("version"));
}

} // namespace
} // namespace tesmo::test
