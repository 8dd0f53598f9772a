/*
 * Tests the client from three sides: parsing its command line, running a game inside the test
 * process through runClient, and starting the built program as a child process. In-process runs
 * write a Lua start script, then look at the status, the log, the screenshot's pixels or the
 * script's globals. Such a run takes the Director that already exists, so listeners are added
 * before runClient is called. Child processes show exit codes, signals, loaded libraries and
 * sanitizer reports, and their scripts report back through marker files. The expected statuses are
 * 0 for success, 1 for a game that cannot start, 2 for a missing screenshot and 3 for a start
 * script that fails under a frame budget.
 */
#include "Client.h"
#include "core/Director.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/Scene.h"
#include "platform/ios/GLView.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/Menu.h"
#include "ui/Button.h"
#include "ui/Text.h"

#include "network/WebSocketTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/linux/QuitSignals.h"
#include "runtime-src/RuntimeFixture.h"
#include "support/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

namespace tesmo::test
{
namespace
{

TEST(ClientOptionsTest, ReadsEveryOptionAndRefusesBadOnes)
{
    std::string error;
    const auto options = parseClientOptions({"--size", "320x480", "--frames", "12", "--screenshot",
                                             "shot.png", "--window", "--resources", "/games/one"},
                                            error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->width, 320);
    EXPECT_EQ(options->height, 480);
    EXPECT_EQ(options->frames, 12);
    EXPECT_EQ(options->screenshot, "shot.png");
    EXPECT_TRUE(options->window);
    EXPECT_EQ(options->resources, "/games/one");

    const auto seconds = parseClientOptions({"--seconds", "2.5"}, error);
    ASSERT_TRUE(seconds.has_value()) << error;
    EXPECT_DOUBLE_EQ(seconds->seconds, 2.5);

    // Refused are a size without a height, a zero width (0x480 is read as width by height, not as
    // a hexadecimal number), a huge width, a negative count, an exponent in a whole number, a
    // missing value, a value that is not a number, an unknown option and an empty file name.
    const std::vector<std::vector<std::string>> refused = {
        {"--size", "320"},    {"--size", "0x480"}, {"--size", "99999x10"},
        {"--frames", "-1"},   {"--frames", "1e3"}, {"--frames"},
        {"--seconds", "nan"}, {"--bogus", "1"},    {"--screenshot", ""}};
    for (const auto& arguments : refused)
    {
        // Cleared in each round, so that the text of an earlier refusal cannot pass for the
        // message of this one.
        error.clear();
        EXPECT_FALSE(parseClientOptions(arguments, error).has_value()) << arguments.front();
        EXPECT_FALSE(error.empty());
    }
}

TEST(ClientOptionsTest, ValuesMayFollowAnEqualsSign)
{
    std::string error;
    // The first equals sign ends the option's name and later ones belong to the value:
    // "--screenshot=a=b.png" names the file "a=b.png". "--window" stands alone because it takes no
    // value.
    const auto options = parseClientOptions(
        {"--resources=game", "--size=320x480", "--frames=5", "--screenshot=a=b.png", "--window"}, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->resources, "game");
    EXPECT_EQ(options->width, 320);
    EXPECT_EQ(options->frames, 5);
    EXPECT_EQ(options->screenshot, "a=b.png");
    EXPECT_TRUE(options->window);
}

TEST(ClientOptionsTest, RefusalsSayWhatIsWrong)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* error;
    };
    // The message names the option without the "=value" part. An option at the end with nothing
    // behind it "needs a value", while "--frames=" does have one, the empty text, and is refused
    // as invalid. The clash of --frames and --seconds gives the same message in either order and
    // either spelling.
    const Case cases[] = {
        {{"--frames", "5", "--fullscreen"}, "--fullscreen: unknown option"},
        {{"--fullscreen"}, "--fullscreen: unknown option"},
        {{"--fullscreen=1"}, "--fullscreen: unknown option"},
        {{"-x"}, "-x: unknown option"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames="}, "--frames: invalid value \"\""},
        {{"--window=1"}, "--window takes no value"},
        {{"--frames", "5", "--seconds", "1"}, "--frames and --seconds are alternatives: give one of them"},
        {{"--seconds=1", "--frames=5"}, "--frames and --seconds are alternatives: give one of them"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(parseClientOptions(c.arguments, error).has_value()) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// Runs the client inside the test process, which lets a test hook into the Director beforehand and
// read the script's Lua globals afterwards.
class ClientRunTest : public RuntimeFixture
{
protected:
    // A `frames` of 0 sets no budget: the script or a listener then has to end the run. Tests that
    // compute pixel positions rely on the size of 64 x 96.
    ClientOptions optionsFor(long frames)
    {
        ClientOptions options;
        options.width = 64;
        options.height = 96;
        options.frames = frames;
        options.resources = root.string();
        return options;
    }

    // Runs the client in this process with a fresh "src/main.lua"; returns its status and what it logged.
    int runScript(const std::string& script, const ClientOptions& options, std::string& logged)
    {
        // The Lua state outlives a run in this process, and Lua does not load a module again that
        // it remembers. Without this step a second run would not execute the script written just
        // below.
        forgetModule("src/main.lua");
        writeScript("src/main.lua", script);
        ::testing::internal::CaptureStdout();
        const int status = runClient(options, "/nowhere/tesmo");
        logged = ::testing::internal::GetCapturedStdout();
        return status;
    }

    // Ends the next run's Director after `frames` frames, and says so in `ended`.
    static void endRunAfter(long frames, bool& ended)
    {
        // The count is shared because the listener lives on after this function returns. `ended`
        // is captured by reference, so the caller's variable has to outlive the run. Call this
        // before the run starts, since the listener goes on the Director that the run will take.
        auto drawn = std::make_shared<long>(0);
        Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_AFTER_DRAW,
            [drawn, frames, &ended](EventCustom* event)
            {
                // Tested for equality, so the Director is ended once, at exactly that frame, even
                // if more frames are drawn afterwards.
                if (++*drawn != frames)
                    return;
                ended = true;
                static_cast<Director*>(event->getUserData())->end();
            });
    }

    static size_t occurrences(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        // The search resumes one character after each hit, so overlapping matches count too: "aa"
        // is found twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    // Runs the shipped sample for twelve frames at 640 x 960. Five frames in, a finger (touchId)
    // goes down and up, through the GL view, at every child of the running scene that tapPoint
    // gives a world point for; three frames later readText's texts of the scene's children land
    // in texts. Returns whether a tap was sent.
    bool runSampleTapping(intptr_t touchId, std::function<std::optional<Vec2>(Node*)> tapPoint,
                          std::function<std::optional<std::string>(Node*)> readText,
                          std::vector<std::string>& texts)
    {
        ClientOptions options;
        options.width = 640;
        options.height = 960;
        options.frames = 12;
        options.resources = TESMO_SAMPLE_RESOURCES;
        // The run takes this Director. Files are read from the resources the run names, so the
        // file utilities start there too.
        setenv("TESMO_RESOURCE_ROOT", TESMO_SAMPLE_RESOURCES, 1);
        FileUtils::destroyInstance();
        Director* director = Director::getInstance();
        int drawn = 0;
        bool tapped = false;
        // The listener refers to locals of this function and to the caller's texts. That holds
        // because runClient returns, with the run over, before this function does.
        director->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_AFTER_DRAW,
            [&drawn, &tapped, &texts, touchId, tapPoint, readText](EventCustom* event)
            {
                ++drawn;
                auto* current = static_cast<Director*>(event->getUserData());
                // No scene may be running yet in the first frames. They still count towards the
                // frame numbers below, but nothing is read or tapped in them.
                Scene* scene = current != nullptr ? current->getRunningScene() : nullptr;
                if (scene == nullptr)
                    return;
                // The texts are read at frame 8 alone. A tap sent at frame 5 has had three frames
                // to take effect by then; one sent later, because its target appeared late, would
                // be missed or only partly shown.
                if (drawn == 8)
                {
                    for (Node* child : scene->getChildren())
                        if (std::optional<std::string> text = readText(child))
                            texts.push_back(*text);
                }
                // Once a tap has been sent, later frames send none. Within a single frame,
                // however, the loop below taps each child that has a point, so tapPoint should
                // pick out one child if a count of 1 is expected.
                if (tapped || drawn < 5)
                    return;
                for (Node* child : scene->getChildren())
                {
                    const std::optional<Vec2> at = tapPoint(child);
                    if (!at)
                        continue;
                    GLView* view = current->getOpenGLView();
                    const float x = at->x;
                    // World points count upwards from the bottom and touches downwards from the
                    // top. With a frame height of 960 a world y of 200 becomes 760. This needs
                    // world units and frame pixels to be equally large, as the test's 640 x 960
                    // expects.
                    const float y = view->getFrameSize().height - at->y;
                    view->handleTouchesBegin(1, &touchId, &x, &y);
                    // Begin and end use the same touch id and position within one frame, which
                    // makes a complete tap and not a drag.
                    view->handleTouchesEnd(1, &touchId, &x, &y);
                    tapped = true;
                }
            });
        forgetModule("src/main.lua");
        EXPECT_EQ(runClient(options, "/nowhere/tesmo"), 0);
        return tapped;
    }
};

// A script that counts its frames and, at the given one, ends the run (0: at once, while main.lua runs).
std::string scriptEndingAt(int frame, const std::string& marker = "")
{
    // The marker file is created just before the script ends the run, so a waiting test knows that
    // the last frame has come. It is closed at once and stays empty.
    const std::string note = marker.empty() ? "" : "io.open('" + marker + "', 'w'):close() ";
    // No scene is made in this case: the run is ended while main.lua is still loading, before a
    // first frame can update anything.
    if (frame == 0)
        return note + "cc.Director:getInstance():endToLua()\n";
    return "local director = cc.Director:getInstance()\n"
           "local scene = cc.Scene:create()\n"
           "local frames = 0\n"
           "scene:scheduleUpdateWithPriorityLua(function()\n"
           "  frames = frames + 1\n"
           "  if frames == " +
           std::to_string(frame) + " then " + note +
           "director:endToLua() end\n"
           "end, 0)\n"
           "director:runWithScene(scene)\n";
}

TEST_F(ClientRunTest, AShortHeadlessRunEndsByItselfAndWritesTheLastFrame)
{
    writeScript("src/main.lua", "print('client test sample')\n");
    // One frame has no frame before it to ask from; two and four ask during the run.
    for (const long frames : {1L, 2L, 4L})
    {
        ClientOptions options;
        options.width = 64;
        options.height = 96;
        options.frames = frames;
        options.resources = root.string();
        // A file name for each frame count, so a picture left by one round cannot stand in for one
        // that the next round failed to write.
        options.screenshot = (root / ("shot" + std::to_string(frames) + ".png")).string();

        EXPECT_EQ(runClient(options, "/nowhere/tesmo"), 0) << frames << " frames";

        Image* image = new Image();
        ASSERT_TRUE(image->initWithImageFile(options.screenshot)) << frames << " frames";
        EXPECT_EQ(image->getWidth(), 64);
        EXPECT_EQ(image->getHeight(), 96);
        const unsigned char* pixels = image->getData();
        const int channels = image->hasAlpha() ? 4 : 3;
        // This script draws nothing: the frame shows the Director's clear colour, opaque black.
        for (const int index : {0, 64 * 48 + 32, 64 * 96 - 1})
        {
            // The indices are the first pixel, the centre (row 48, column 32, which is 3104) and
            // the last (6143) of a 64 x 96 picture. Only red, green and blue are compared; alpha,
            // if the file has it, merely widens the step from 3 bytes to 4.
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ(pixels[index * channels + channel], 0) << "pixel " << index;
        }
        image->release();
    }
}

TEST_F(ClientRunTest, TheShippedSampleDrawsItsSkyGroundAndBlock)
{
    ClientOptions options;
    // The size is fixed because the pixel positions and boxes below are written for 640 x 960.
    options.width = 640;
    options.height = 960;
    options.frames = 10;
    options.resources = TESMO_SAMPLE_RESOURCES;
    options.screenshot = (root / "sample.png").string();
    ::testing::internal::CaptureStdout();
    const int status = runClient(options, "/nowhere/tesmo");
    const std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << output;
    // Its messages are written, not printed: a script's print writes nothing.
    EXPECT_NE(output.find("tesmo sample: started\n"), std::string::npos) << output;

    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(options.screenshot));
    const int channels = image->hasAlpha() ? 4 : 3;
    // Rows are stored from the top, 640 pixels each: pixel(600, 900) starts at (900 * 640 + 600) *
    // channels, which is 576600 times 3 or 4.
    auto pixel = [&](int x, int yFromTop)
    {
        const unsigned char* p = image->getData() + (static_cast<size_t>(yFromTop) * 640 + x) * channels;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> ground = pixel(600, 900);
    // Compares channels with a margin and not with an exact colour, so a change of shade in the
    // sample does not break the test as long as green still leads red by more than 50.
    EXPECT_GT(ground[1], ground[0] + 50) << "green ground at the bottom";
    const std::vector<int> sky = pixel(600, 20);
    EXPECT_GT(sky[2], sky[0] + 50) << "blue sky at the top";
    // The block drifts right along the ground's top at a speed in real time: look along its row.
    bool redFound = false;
    // Looks at every fourth column, which finds a block at least four pixels wide wherever it has
    // drifted to. Red has to lead both other channels by more than 100, so white glyphs do not
    // count.
    for (int x = 0; x < 640 && !redFound; x += 4)
    {
        const std::vector<int> p = pixel(x, 600);
        redFound = p[0] > p[2] + 100 && p[0] > p[1] + 100;
    }
    EXPECT_TRUE(redFound) << "red block above the ground";

    // Light pixels in a box given from the top left: the title and the counter are white on the sky,
    // the statistics white on the ground.
    auto lightPixels = [&](int left, int top, int right, int bottom)
    {
        // The right and bottom edges are exclusive: the title's box of 160 to 480 by 100 to 220
        // holds 320 * 120 = 38400 pixels, of which more than 100 must be light. A pixel counts
        // when all three channels are above 180.
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
            {
                const std::vector<int> p = pixel(x, y);
                count += p[0] > 180 && p[1] > 180 && p[2] > 180 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(lightPixels(160, 100, 480, 220), 100) << "the title's glyphs";
    EXPECT_GT(lightPixels(260, 220, 380, 300), 20) << "the counter's glyphs";
    EXPECT_GT(lightPixels(0, 840, 160, 960), 20) << "the statistics in the bottom-left corner";
    image->release();
}

TEST_F(ClientRunTest, TheShippedSamplesMenuCountsATapOnItsFontItem)
{
    // Five frames in, a finger goes down and up on the menu's first item; three frames later the
    // texts of the scene's labels are read.
    std::vector<std::string> texts;
    const bool tapped = runSampleTapping(
        1,
        [](Node* child) -> std::optional<Vec2>
        {
            auto* menu = dynamic_cast<Menu*>(child);
            if (menu == nullptr || menu->getChildrenCount() == 0)
                return std::nullopt;
            // The item's position is relative to its menu, so it is converted by the menu and not
            // by the item. A menu without items was turned away above, as at(0) needs one.
            return menu->convertToWorldSpace(menu->getChildren().at(0)->getPosition());
        },
        [](Node* child) -> std::optional<std::string>
        {
            if (auto* label = dynamic_cast<Label*>(child))
                return label->getString();
            return std::nullopt;
        },
        texts);
    EXPECT_TRUE(tapped) << "the sample shows a menu";
    // The exact text matters: a tap that was delivered twice would read "taps: 2" and fail.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "taps: 1"), texts.end());
}

TEST_F(ClientRunTest, TheShippedSamplesWidgetButtonShowsATapInItsWidgetText)
{
    // Five frames in, a finger goes down and up on the widget button, through the GL view; three
    // frames later the texts of the scene's widget texts are read.
    std::vector<std::string> texts;
    const bool tapped = runSampleTapping(
        2,
        [](Node* child) -> std::optional<Vec2>
        {
            // The button gives its world position itself, so unlike a menu item it needs no
            // conversion through its parent.
            if (auto* button = dynamic_cast<ui::Button*>(child))
                return button->getWorldPosition();
            return std::nullopt;
        },
        [](Node* child) -> std::optional<std::string>
        {
            // Takes widget texts only. The labels that the menu test reads are of another type and
            // stay out of the list.
            if (auto* text = dynamic_cast<ui::Text*>(child))
                return text->getString();
            return std::nullopt;
        },
        texts);
    EXPECT_TRUE(tapped) << "the sample shows a widget button";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "button taps: 1"), texts.end());
}

TEST_F(ClientRunTest, AViewThatCannotBeMadeEndsTheLaunchWithAFailure)
{
    writeScript("src/main.lua", "\n");
    ClientOptions options;
    options.width = 20000; // beyond what a surface may be
    options.frames = 1;
    options.resources = root.string();
    // Any status but 0 will do here; which one a failed launch gives is not part of the check.
    EXPECT_NE(runClient(options, "/nowhere/tesmo"), 0);
}

TEST_F(ClientRunTest, AScriptThatEndsTheDirectorEndsTheRunWithOrWithoutAFrameBudget)
{
    struct Case
    {
        int endAt;
        long frames;
    };
    // Without a budget only the script ends the run: should it fail to load, the run is cut here,
    // as a failure, instead of running until the suite is killed.
    constexpr long kFramesBeforeGivingUp = 300;
    // Ending while main.lua loads and ending in a later frame are each tried without a budget and
    // with one of 60 frames. All four must report success, because without a requested screenshot
    // an early end is not a failure.
    for (const Case c : {Case{0, 0}, Case{0, 60}, Case{30, 0}, Case{30, 60}})
    {
        bool gaveUp = false;
        // Must come before runScript(), as the listener goes on the Director that the run is about
        // to take. With a budget the run stops by itself, so no guard is needed.
        if (c.frames == 0)
            endRunAfter(kFramesBeforeGivingUp, gaveUp);
        std::string logged;
        EXPECT_EQ(runScript(scriptEndingAt(c.endAt), optionsFor(c.frames), logged), 0)
            << "end at " << c.endAt << ", frames " << c.frames << "\n"
            << logged;
        EXPECT_FALSE(gaveUp) << "the script never ended the run\n" << logged;
        EXPECT_NE(logged.find("tesmo: the script ended the run after"), std::string::npos) << logged;
        // The run leaves no Director behind, so the next round begins with a new one, free of this
        // round's listener.
        EXPECT_EQ(Director::getInstanceIfCreated(), nullptr) << "nothing is left running";
    }
}

TEST_F(ClientRunTest, AFrameBudgetRunThatTheScriptEndsEarlierSaysSoAndWhetherTheScreenshotWasTaken)
{
    ClientOptions options = optionsFor(60);
    options.screenshot = (root / "early.png").string();
    std::string logged;
    // The script's count is one behind the run's: its tenth update falls in the eleventh frame,
    // hence "11 of 60". Status 2 says that a requested screenshot is missing.
    EXPECT_EQ(runScript(scriptEndingAt(10), options, logged), 2) << logged;
    EXPECT_NE(logged.find("the script ended the run after 11 of 60 frames, before the screenshot was taken"),
              std::string::npos)
        << logged;
    EXPECT_FALSE(std::filesystem::exists(options.screenshot));

    // Ending in the last frame of the budget comes after the screenshot.
    options.frames = 3;
    // Ending at the script's count of 2 means frame 3 of the run, the last of its budget, by which
    // time the picture has been taken.
    EXPECT_EQ(runScript(scriptEndingAt(2), options, logged), 0) << logged;
    EXPECT_TRUE(std::filesystem::exists(options.screenshot));
}

TEST_F(ClientRunTest, AScreenshotThatCannotBeWrittenIsNamedWithTheReason)
{
    ClientOptions options = optionsFor(3);
    const std::filesystem::path missing = root / "no-such-folder";
    options.screenshot = (missing / "shot.png").string();
    std::string logged;
    // The script would end at 100, far beyond the budget of 3 frames, so the run completes
    // normally and the failed write alone accounts for status 2.
    EXPECT_EQ(runScript(scriptEndingAt(100), options, logged), 2) << logged;
    EXPECT_NE(logged.find("could not write the screenshot to " + options.screenshot + ": the folder " +
                          missing.string() + " does not exist"),
              std::string::npos)
        << logged;
    // The missing folder is reported and must not be created on the way.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ClientRunTest, TheScreenshotIsTakenWhateverTheDispatcherIsDoing)
{
    const std::string start = "local director = cc.Director:getInstance()\n"
                              "director:runWithScene(cc.Scene:create())\n";
    struct Case
    {
        const char* what;
        std::string script;
    };
    // The fade lasts 2 seconds, so a run of a few frames is expected to end while it is still
    // going on. The second script turns the event dispatcher off, so a screenshot that depended on
    // an enabled dispatcher would not be taken.
    const Case cases[] = {
        {"during a transition", start + "director:replaceScene(cc.TransitionFade:create(2, cc.Scene:create()))\n"},
        {"with the dispatcher disabled", start + "director:getEventDispatcher():setEnabled(false)\n"},
    };
    for (const Case& c : cases)
    {
        for (const long frames : {2L, 5L})
        {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(frames) + " frames");
            ClientOptions options = optionsFor(frames);
            options.screenshot = (root / ("during" + std::to_string(frames) + ".png")).string();
            // The file name depends on the frame count alone, so the second script would otherwise
            // find the picture that the first one left and pass without writing its own.
            std::filesystem::remove(options.screenshot);
            std::string logged;
            EXPECT_EQ(runScript(c.script, options, logged), 0) << logged;
            EXPECT_TRUE(std::filesystem::exists(options.screenshot)) << logged;
        }
    }
}

TEST_F(ClientRunTest, TheFirstViewKeepsDrawingAfterAScriptMadeASecondView)
{
    // A second view made at start and during the run, each going with its frame's pool.
    const std::string script =
        "local director = cc.Director:getInstance()\n"
        "local scene = cc.Scene:create()\n"
        "scene:addChild(cc.LayerColor:create({r = 255, g = 0, b = 0, a = 255}))\n"
        "director:runWithScene(scene)\n"
        "local function another()\n"
        "  cc.GLView:createWithRect('second', {x = 0, y = 0, width = 32, height = 32})\n"
        "end\n"
        "another()\n"
        "local frames = 0\n"
        "scene:scheduleUpdateWithPriorityLua(function()\n"
        "  frames = frames + 1\n"
        "  if frames == 2 then another() end\n"
        "end, 0)\n";
    // Six frames leave several after the second view that the script makes at its count of 2, so
    // the picture shows what the first view draws once the other has gone.
    ClientOptions options = optionsFor(6);
    options.screenshot = (root / "first.png").string();
    std::string logged;
    ASSERT_EQ(runScript(script, options, logged), 0) << logged;
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(options.screenshot));
    const int channels = image->hasAlpha() ? 4 : 3;
    // The centre pixel, row 48 and column 32 of a picture 64 wide. It must be the pure red of the
    // layer, which shows that drawing still reaches the first view.
    const unsigned char* centre = image->getData() + (48 * 64 + 32) * channels;
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);
    image->release();
}

TEST_F(ClientRunTest, ScriptErrorsAreLoggedWithTheirTracebackWhenTheScriptsHaveNoHandler)
{
    std::string logged;
    // A start script that does not compile: logged once, and a run with a budget fails after its frames.
    EXPECT_EQ(runScript("__G__TRACKBACK__ = nil\nlocal broken = = 1\n", optionsFor(3), logged), 3) << logged;
    // Counts the reports as well as looking for the text, because an error logged once by the
    // loader and again by its caller would also contain the right message.
    EXPECT_EQ(occurrences(logged, "tesmo: [LUA ERROR]"), 1u) << logged;
    EXPECT_NE(logged.find("unexpected symbol near '='"), std::string::npos) << logged;
    EXPECT_NE(logged.find("stack traceback:"), std::string::npos) << logged;

    // Without a budget nobody waits for a status: the run itself is what the user sees.
    EXPECT_EQ(runScript("cc.Director:getInstance():endToLua()\nerror('at launch')\n", optionsFor(0), logged),
              0)
        << logged;

    // A scheduled function that raises in three calls: one report per call, with where it came from.
    const std::string raising = "calls = 0\n"
                                "cc.Director:getInstance():getScheduler():scheduleScriptFunc(function()\n"
                                "  calls = calls + 1\n"
                                "  if calls <= 3 then error('tick ' .. calls) end\n"
                                "end, 0, false)\n"
                                "cc.Director:getInstance():runWithScene(cc.Scene:create())\n";
    // The first line removes a handler that an earlier script may have left in the shared Lua
    // state. The status stays 0 although three calls raised: errors in scheduled functions, unlike
    // a start script that fails to load, do not fail a run with a budget.
    EXPECT_EQ(runScript("__G__TRACKBACK__ = nil\n" + raising, optionsFor(8), logged), 0) << logged;
    // `calls` is a global so that it can be read from here. Reaching 4 shows that the function
    // stays scheduled after its three errors.
    EXPECT_GE(luaNumber("calls"), 4.0);
    EXPECT_EQ(occurrences(logged, "tesmo: [LUA ERROR]"), 3u) << logged;
    // The message and the traceback are separate log lines, so the prefix appears again between
    // them.
    EXPECT_NE(logged.find("tick 3\ntesmo: stack traceback:"), std::string::npos) << logged;

    // With a handler the handler alone hears of it.
    const std::string handled = "handled = 0\nfunction __G__TRACKBACK__(message) handled = handled + 1 end\n";
    EXPECT_EQ(runScript(handled + raising, optionsFor(8), logged), 0) << logged;
    // The function raises in its first three calls, so the handler hears of exactly three errors,
    // while the log must stay free of them.
    EXPECT_EQ(luaNumber("handled"), 3.0);
    EXPECT_EQ(occurrences(logged, "[LUA ERROR]"), 0u) << logged;
    // The Lua state is shared with later tests, which would otherwise have their errors swallowed
    // by this handler.
    LuaEngine::getInstance()->executeString("__G__TRACKBACK__ = nil");
}

TEST_F(ClientRunTest, AMissingResourceFolderOrStartScriptIsNamedAndTheRunFails)
{
    const std::filesystem::path empty = base / "empty";
    std::filesystem::create_directories(empty / "src");
    // Without the folder the message names the folder; with a folder that lacks only its start
    // script it names the full path of src/main.lua.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {base / "no-such-folder", (base / "no-such-folder").string()},
        {empty, (empty / "src/main.lua").string()},
    };
    for (const auto& [folder, missing] : cases)
    {
        ClientOptions options = optionsFor(2);
        options.resources = folder.string();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runClient(options, "/nowhere/tesmo"), 1) << folder;
        // The refusal goes to the error stream, not to the standard output where the other tests
        // find the log.
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("tesmo: cannot start the game: " + missing + " does not exist"),
                  std::string::npos)
            << said;
    }
    // A compiled start script is enough.
    std::ofstream(empty / "src/main.luac") << "cc.Director:getInstance():endToLua()\n";
    // The .luac written above holds plain Lua source, which is enough for the loader. The script
    // ends the run itself, so no frame budget is needed.
    ClientOptions options = optionsFor(0);
    options.resources = empty.string();
    EXPECT_EQ(runClient(options, "/nowhere/tesmo"), 0);
}

// The client program itself, as a user starts it: its own process, sanitizers and all.
class ClientProcessTest : public RuntimeFixture
{
protected:
    // Wall-clock time allowed for a process to end after its last frame.
    static constexpr double kBusyMachineSeconds = 10.0;

    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments)
    {
        // The test's own arguments follow these, so a test adds options without repeating the
        // folder and the size. The child's output goes to a file under base, which child->output()
        // lets a failure quote.
        std::vector<std::string> words = {"--resources", root.string(), "--size", "64x96"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        auto child =
            std::make_unique<ChildProcess>(TESMO_CLIENT_PROGRAM, words, (base / "output.txt").string());
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(child->started());
        return child;
    }

    // Waits for a file that the script writes; false after `seconds`.
    static bool waitForFile(const std::filesystem::path& file, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Existence is all that is checked, so the file may still be open and incomplete when this
        // returns true. The markers waited for here carry no content.
        while (!std::filesystem::exists(file))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(ClientProcessTest, AScriptThatEndsTheDirectorEndsTheProcessRightAfterItsLastFrame)
{
    const std::filesystem::path marker = base / "last-frame";
    writeScript("src/main.lua", scriptEndingAt(30, marker.string()));
    // The same script must end the process both without a budget and well inside one of 100
    // frames.
    for (const std::vector<std::string>& budget : {std::vector<std::string>{}, {"--frames", "100"}})
    {
        // The marker left by the first round would otherwise end the wait below before the new
        // process has drawn anything.
        std::filesystem::remove(marker);
        auto child = start(budget);
        ASSERT_TRUE(waitForFile(marker, 90.0)) << child->output();
        // Taken as soon as the marker is seen, so the difference measured later covers the
        // shutdown and not the start-up or the frames before it.
        const double cpuAtLastFrame = child->cpuSeconds();
        // A second on a quiet machine (a quarter of one is usual under the sanitizers); the wall
        // clock gets room for a machine busy with other work, the processor time does not.
        const std::optional<int> status = child->waitFor(kBusyMachineSeconds);
        ASSERT_TRUE(status.has_value()) << "still running long after its last frame\n" << child->output();
        EXPECT_LT(child->cpuSeconds() - cpuAtLastFrame, 1.0) << "worked on after its last frame";
        // The status is the raw one of wait(), so WIFEXITED is asked first: a process killed by a
        // signal has no exit code to compare.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << child->output();
        EXPECT_EQ(child->output().find("Sanitizer"), std::string::npos) << child->output();
        // The count of 31 is the script's 30 plus the frame that passes before its first update.
        // The text stops there because with a budget the log goes on with "of 100 frames".
        EXPECT_NE(child->output().find("the script ended the run after 31"), std::string::npos)
            << child->output();
    }

    // Ends before the first frame, so there is no last frame to mark and the process is simply
    // waited for.
    writeScript("src/main.lua", scriptEndingAt(0));
    auto child = start({});
    const std::optional<int> status = child->waitFor(90.0);
    ASSERT_TRUE(status.has_value()) << child->output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << child->output();
    EXPECT_EQ(child->output().find("Sanitizer"), std::string::npos) << child->output();
}

TEST_F(ClientProcessTest, WhatTheScriptsStillHoldWhenTheRunEndsIsGivenBack)
{
    // The script holds on in several ways: a global node and the running scene, both with an extra
    // retain, and an update function that is still registered.
    writeScript("src/main.lua", "kept = cc.Node:create() kept:retain()\n"
                                "local scene = cc.Scene:create() scene:retain()\n"
                                "scene:scheduleUpdateWithPriorityLua(function() end, 0)\n"
                                "cc.Director:getInstance():runWithScene(scene)\n");
    auto child = start({"--frames", "3"});
    const std::optional<int> status = child->waitFor(90.0);
    ASSERT_TRUE(status.has_value()) << child->output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << child->output();
    // In a build with a leak checker, whatever was not given back would be reported at exit under
    // a name containing "Sanitizer".
    EXPECT_EQ(child->output().find("Sanitizer"), std::string::npos) << child->output();
}

TEST_F(ClientProcessTest, AScriptThatDoesNotCompileIsNamedWithItsErrorAndTheRunFails)
{
    const struct
    {
        const char* main;
        const char* other;
        const char* said;
    } cases[] = {
        {"require('src.other')\n", "local y = = 2\n",
         "error loading module 'src.other' from file 'src/other.lua':??[string \"src/other.lua\"]:1: "
         "unexpected symbol near '='"},
        {"local y = = 2\n", nullptr,
         "error loading module 'src/main.lua' from file 'src/main.lua':??[string \"src/main.lua\"]:1: "
         "unexpected symbol near '='"},
    };
    for (const auto& c : cases)
    {
        writeScript("src/main.lua", c.main);
        if (c.other != nullptr)
            writeScript("src/other.lua", c.other);
        auto child = start({"--frames", "2"});
        const std::optional<int> status = child->waitFor(90.0);
        ASSERT_TRUE(status.has_value()) << child->output();
        // Status 3 needs a frame budget, which is why two frames are asked for; without one the
        // same error would not fail the run.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3) << *status << "\n" << child->output();
        EXPECT_NE(child->output().find(c.said), std::string::npos) << child->output();
        // A loader that treated the broken file as absent would go on to Lua's list of places
        // where the module was "not found" and bury the real error.
        EXPECT_EQ(child->output().find("not found"), std::string::npos) << child->output();
    }
}

TEST_F(ClientProcessTest, HelpPrintsTheUsageAndSucceeds)
{
    for (const char* option : {"--help", "-h"})
    {
        // The option comes after the folder and size that start() passes, so help has to win over
        // an otherwise complete command line.
        auto child = start({option});
        const std::optional<int> status = child->waitFor(90.0);
        ASSERT_TRUE(status.has_value()) << child->output();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << child->output();
        // rfind with position 0 can match only at the very start, so this asks whether the output
        // begins with the usage line and nothing is printed before it.
        EXPECT_EQ(child->output().rfind("usage: tesmo ", 0), 0u) << option << "\n" << child->output();
    }
}

TEST_F(ClientProcessTest, TheGLDriverKeepsItsCompiledShadersInTheCachesFolderUnlessTheUserChoseOne)
{
    // A frame that draws, so that the driver compiles shaders; the driver names its own folder
    // inside the one it is given.
    writeScript("src/main.lua", "local scene = cc.Scene:create()\n"
                                "scene:addChild(cc.LayerColor:create({r = 255, g = 0, b = 0, a = 255}))\n"
                                "cc.Director:getInstance():runWithScene(scene)\n");
    const std::filesystem::path cachesFolder = base / "cache" / "tesmo" / "mesa_shader_cache";
    const std::filesystem::path chosenFolder = base / "chosen";
    auto holdsFiles = [](const std::filesystem::path& folder)
    {
        std::error_code error;
        // The error_code forms do not throw: a folder that does not exist sets the error, ends the
        // loop and counts as holding no files. Directories alone do not count either, since only
        // regular files return true.
        for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
             !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
        {
            if (entry->is_regular_file())
                return true;
        }
        return false;
    };
    struct Case
    {
        const char* setting; // MESA_SHADER_CACHE_DIR, or null for none
        bool inCachesFolder;
        bool inChosenFolder;
    };
    const std::string chosen = chosenFolder.string();
    for (const Case c : {Case{nullptr, true, false}, Case{chosen.c_str(), false, true}})
    {
        // Both folders are emptied for each case, so files kept by the first run cannot count for
        // the second. The chosen folder is made again, empty, while the one under the cache is
        // left for the run to create.
        std::filesystem::remove_all(cachesFolder);
        std::filesystem::remove_all(chosenFolder);
        std::filesystem::create_directories(chosenFolder);
        ScopedEnvironment driverSettings;
        // Settings inherited from the surroundings could switch the driver's cache off or send it
        // elsewhere, and the child process would inherit them in turn.
        driverSettings.unset("MESA_SHADER_CACHE_DISABLE").unset("MESA_GLSL_CACHE_DIR");
        if (c.setting != nullptr)
            driverSettings.set("MESA_SHADER_CACHE_DIR", c.setting);
        else
            driverSettings.unset("MESA_SHADER_CACHE_DIR");
        auto child = start({"--frames", "1"});
        const std::optional<int> status = child->waitFor(90.0);
        ASSERT_TRUE(status.has_value()) << child->output();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << child->output();
        EXPECT_EQ(holdsFiles(cachesFolder), c.inCachesFolder) << (c.setting ? c.setting : "no setting");
        EXPECT_EQ(holdsFiles(chosenFolder), c.inChosenFolder) << (c.setting ? c.setting : "no setting");
    }
}

TEST_F(ClientProcessTest, LinkedProgramsAreKeptInTheCachesFolderAndALaterRunLoadsThem)
{
    writeScript("src/main.lua", "local scene = cc.Scene:create()\n"
                                "scene:addChild(cc.LayerColor:create({r = 0, g = 0, b = 255, a = 255}))\n"
                                "cc.Director:getInstance():runWithScene(scene)\n");
    const std::filesystem::path programs = base / "cache" / "tesmo" / "gl_programs";
    // Starting with no kept programs means that the first run has to build and store them itself.
    std::filesystem::remove_all(programs);
    // The driver offers no program binaries while its own shader cache is off.
    ScopedEnvironment driverSettings;
    driverSettings.unset("MESA_SHADER_CACHE_DISABLE");
    // Each kept file by its inode: a file built again is written anew and renamed over.
    auto keptFiles = [&]
    {
        // A folder that cannot be read gives an empty map and no exception, which the check after
        // the first run then reports as nothing kept.
        std::map<std::string, std::uintmax_t> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(programs, error))
        {
            struct stat info
            {
            };
            if (stat(entry.path().c_str(), &info) == 0)
                files[entry.path().filename().string()] = info.st_ino;
        }
        return files;
    };
    auto bytesOf = [](const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::map<std::string, std::uintmax_t> first;
    // The first run fills the folder and the second should find everything there. Both use the
    // same script and a single frame, so their files and pictures can be compared directly.
    for (int run = 0; run < 2; ++run)
    {
        const std::filesystem::path shot = base / ("programs-" + std::to_string(run) + ".png");
        auto child = start({"--frames", "1", "--screenshot", shot.string()});
        const std::optional<int> status = child->waitFor(90.0);
        ASSERT_TRUE(status.has_value()) << child->output();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << child->output();
        if (run == 0)
        {
            first = keptFiles();
            EXPECT_FALSE(first.empty()) << "the programs the frame linked are kept";
        }
        else
        {
            // Names and inodes must both match. A program that was built again would keep its name
            // but get a new inode, and an additional one would add an entry.
            EXPECT_EQ(keptFiles(), first) << "the second run loads every program and builds none";
            EXPECT_EQ(bytesOf(base / "programs-0.png"), bytesOf(shot)) << "and draws the same frame";
        }
    }
}

TEST_F(ClientProcessTest, AnESContextLoadsNoDesktopGLLibrary)
{
    // The script reads the mappings of its own process in its first update, when the view and its
    // GL context already exist, and leaves the answer here.
    const std::filesystem::path marker = base / "desktop-gl";
    writeScript("src/main.lua", "local scene = cc.Scene:create()\n"
                                "scene:scheduleUpdateWithPriorityLua(function()\n"
                                "  local maps = io.open('/proc/self/maps')\n"
                                "  local text = maps:read('*a')\n"
                                "  maps:close()\n"
                                "  local out = io.open('" +
                                    marker.string() +
                                    "', 'w')\n"
                                    "  out:write(text:find('libGLX', 1, true) and 'loaded' or 'absent')\n"
                                    "  out:close()\n"
                                    "  cc.Director:getInstance():endToLua()\n"
                                    "end, 0)\n"
                                    "cc.Director:getInstance():runWithScene(scene)\n");
    auto child = start({});
    const std::optional<int> status = child->waitFor(90.0);
    ASSERT_TRUE(status.has_value()) << child->output();
    std::ifstream seen(marker);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. If the script never wrote its file, the text is empty and the comparison fails,
    // so silence does not pass for "absent".
    const std::string text((std::istreambuf_iterator<char>(seen)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "absent") << child->output();
}

TEST_F(ClientProcessTest, TheNetworkAndImageLibrariesAreLoadedByTheirFirstUseAndNotBefore)
{
    // The script starts its piece of work (a transfer, a socket, a picture), if any, then each
    // frame looks for the library among its process's mappings; it ends the run once it is there
    // and the work has settled ("done"), or after one frame with no work (many frames with some, for
    // the worker thread to start), and writes what it saw.
    const std::filesystem::path marker = base / "network-library";
    auto script = [&](const std::string& library, const std::string& work)
    {
        // `done` is set before the work runs, so that work which needs time to settle can set it
        // back to false, as the socket does. Work that does not touch it ends the run as soon as
        // the library is mapped.
        return "done = true\n" + work +
               "\n"
               "local waiting = " +
               (work.empty() ? "1" : "300") +
               "\n"
               "local scene = cc.Scene:create()\n"
               "local frames = 0\n"
               "scene:scheduleUpdateWithPriorityLua(function()\n"
               "  frames = frames + 1\n"
               "  local maps = io.open('/proc/self/maps')\n"
               "  local loaded = maps:read('*a'):find('" +
               library +
               "', 1, true) ~= nil\n"
               "  maps:close()\n"
               "  if (loaded and done) or frames >= waiting then\n"
               "    local out = io.open('" +
               marker.string() +
               "', 'w')\n"
               "    out:write(loaded and 'loaded' or 'absent')\n"
               "    out:close()\n"
               "    cc.Director:getInstance():endToLua()\n"
               "  end\n"
               "end, 0)\n"
               "cc.Director:getInstance():runWithScene(scene)\n";
    };
    // The transfer needs no answer: the library has to be loaded for the attempt itself, so an
    // address where nothing is expected to listen will do. The global keeps the request reachable
    // for Lua while the frames go by.
    const std::string request = "request = cc.XMLHttpRequest:new()\n"
                                "request:open('GET', 'http://127.0.0.1:1/')\n"
                                "request:send()";
    // A socket still starting when the process ends races the TLS library's clean-up at exit: the
    // run ends once the refused socket has closed.
    const std::string socket = "done = false\n"
                               "socket = cc.WebSocket:create('ws://127.0.0.1:1/')\n"
                               "socket:registerScriptHandler(function() done = true end, 2)";
    // Any bytes behind a picture's signature go to its decoder.
    auto picture = [&](const std::string& name, const std::string& bytes)
    {
        // The file is written by the script itself before the sprite asks for it. The bytes pass
        // through a Lua string, so a "\\0" here reaches Lua as the escape \0 and the file as a
        // single zero byte; the TIFF text comes to 8 bytes.
        const std::string path = (base / name).string();
        return "local file = io.open('" + path + "', 'wb')\nfile:write('" + bytes +
               "')\nfile:close()\ncc.Sprite:create('" + path + "')";
    };
    const std::string tiff = picture("picture.tif", "II*\\0\\8\\0\\0\\0");
    const std::string webp = picture("picture.webp", "RIFF\\0\\0\\0\\0WEBPVP8 ");
    struct Case
    {
        const char* library;
        std::string work;
        const char* expected;
    };
    // Four runs do no work and must not find their library; the other four use the matching
    // feature and must. Since each case is a process of its own, a library loaded in one cannot
    // show up in another.
    const Case cases[] = {{"libcurl", "", "absent"},      {"libwebsockets", "", "absent"},
                          {"libtiff", "", "absent"},      {"libwebp", "", "absent"},
                          {"libcurl", request, "loaded"}, {"libwebsockets", socket, "loaded"},
                          {"libtiff", tiff, "loaded"},    {"libwebp", webp, "loaded"}};
    for (const Case& c : cases)
    {
        // Without this a run that failed to write its answer would be judged by the answer of the
        // run before.
        std::filesystem::remove(marker);
        writeScript("src/main.lua", script(c.library, c.work));
        auto child = start({});
        const std::optional<int> status = child->waitFor(90.0);
        ASSERT_TRUE(status.has_value()) << child->output();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << child->output();
        std::ifstream seen(marker);
        const std::string text((std::istreambuf_iterator<char>(seen)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, c.expected) << c.library << " after \"" << c.work << "\"\n" << child->output();
    }
}

TEST_F(ClientProcessTest, ASocketStillStartingWhenTheScriptEndsTheRunIsClosedBeforeTheProcessExits)
{
    SilentListener listener;
    ASSERT_TRUE(listener.isListening());
    // The socket's service thread is still setting up its TLS context or waiting for the handshake
    // when the run ends; the exit handlers must not find it running. Several runs, for the thread
    // to be caught at different points.
    writeScript("src/main.lua",
                "socket = cc.WebSocket:create('ws://127.0.0.1:" + std::to_string(listener.getPort()) +
                    "/')\n"
                    "cc.Director:getInstance():endToLua()\n");
    // The script creates the socket and ends the run at once, so each process shuts down while the
    // connection is still being set up.
    for (int run = 0; run < 5; ++run)
    {
        auto child = start({});
        const std::optional<int> status = child->waitFor(90.0);
        ASSERT_TRUE(status.has_value()) << child->output();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << child->output();
        EXPECT_EQ(child->output().find("Sanitizer"), std::string::npos) << child->output();
        // Joined, not left behind by a process that skipped its exit handlers.
        EXPECT_EQ(child->output().find("after the program's end"), std::string::npos) << child->output();
    }
}

#if defined(__SANITIZE_THREAD__)
// GCC announces the thread sanitizer with a macro and Clang through __has_feature, so both are
// asked. Any other compiler counts as having none.
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool kThreadSanitizer = false;
#endif

TEST_F(ClientProcessTest, AScriptStuckInALoopEndsOnASecondSignalOrOnOneAfterTheLoopStalled)
{
    if (kThreadSanitizer)
        GTEST_SKIP() << "ThreadSanitizer holds a signal until its thread calls into the runtime, which a "
                        "script stuck in a loop never does";
    const std::filesystem::path marker = base / "looping";
    // The marker is written before the loop starts, so once it is visible the script is in its
    // endless loop or about to enter it, and no frame will end the run.
    writeScript("src/main.lua", "io.open('" + marker.string() + "', 'w'):close()\nwhile true do end\n");
    struct Case
    {
        int signal;
        int count;
        double pause; // before the first signal
    };
    // Two signals in quick succession must end the process without any wait, for SIGTERM and
    // SIGINT alike. A single one has to be enough once the script has been stuck for longer than
    // kStallSeconds, so the third case waits half a second beyond that.
    for (const Case c : {Case{SIGTERM, 2, 0.0}, Case{SIGINT, 2, 0.0},
                         Case{SIGTERM, 1, platform::QuitSignals::kStallSeconds + 0.5}})
    {
        std::filesystem::remove(marker);
        auto child = start({});
        ASSERT_TRUE(waitForFile(marker, 90.0)) << child->output();
        std::this_thread::sleep_for(std::chrono::duration<double>(c.pause));
        for (int sent = 0; sent < c.count; ++sent)
        {
            child->sendSignal(c.signal);
            // A signal of the same kind that arrives while one is still pending is merged with it.
            // The gap lets the first be handled, so that the second counts as a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const std::optional<int> status = child->waitFor(10.0);
        ASSERT_TRUE(status.has_value()) << "signal " << c.signal << " x" << c.count << " left it running";
        // The process must die of the signal itself and not leave with an ordinary exit code, so
        // that whoever started it can see what ended it.
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << *status;
    }
}

} // namespace
} // namespace tesmo::test
