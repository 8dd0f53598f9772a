/*
 * Drives a launched client through its controller and checks what reaches the director, the Lua
 * scripts and the platform services. A test writes src/main.lua first, then launches, then sends
 * life cycle notices either as direct controller calls or as platform events. Scripts record what
 * they were told in global numbers, which the tests read back with luaNumber. The last part covers
 * the push poll made in the background and a key event reaching an attached text field.
 */
#include "AppDelegate.h"

#include "AppController.h"
#include "RuntimeFixture.h"
#include "core/DisplayLinkDirector.h"
#include "core/EventDispatcher.h"
#include "core/EventKeyboard.h"
#include "core/IMEDelegate.h"
#include "core/IMEDispatcher.h"
#include "core/ScriptEngineManager.h"
#include "platform/ios/GLView.h"
#include "platform/linux/BackgroundTasks.h"
#include "platform/linux/LocalNotifications.h"
#include "platform/linux/RunLoop.h"
#include "proj.ios_mac/sharefiles/MyPlatform.h"
#include "proj.ios_mac/sharefiles/PollingUtils.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/LoopbackHttpServer.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace tesmo::test
{
namespace
{

class AppDelegateTest : public RuntimeFixture
{
protected:
    // Launches as the client does, on a view of the given size.
    bool launch(float width, float height)
    {
        // The start script is run by the launch, so a test has to write it before calling this.
        // The controller is kept for the notices sent later and is null until then.
        controller = std::make_unique<AppController>(Size(width, height));
        return controller->didFinishLaunchingWithOptions();
    }

    void TearDown() override
    {
        RuntimeFixture::TearDown();
        // The controller outlives the base teardown and goes here. The resets after it clear
        // process-wide instances, whose state would otherwise reach the next test.
        controller.reset();
        PollingUtils::destroyInstanceForTesting();
        MyPlatform::resetForTesting();
        platform::LocalNotifications::sharedInstance().resetForTesting();
        platform::BackgroundTasks::sharedInstance().resetForTesting();
    }

    // The launch is not handed this object, yet the tests expect its startScriptFailed to tell how
    // the launch went.
    AppDelegate app;
    std::unique_ptr<AppController> controller;
};

TEST_F(AppDelegateTest, DesignResolutionKeepsWidthAndTheTallerRatio)
{
    struct Case
    {
        Size window;
        Size design;
    };
    // The width stays 640 and the height follows the window's ratio, but never below 960. So
    // 750x1334 gives 640 * 1334 / 750, about 1138.3, and a whole 1138, while 1536x2048 would give
    // 853 and is raised to 960. An empty window has no ratio and gets 960 too.
    const Case cases[] = {
        {{640, 1136}, {640, 1136}}, {{1536, 2048}, {640, 960}}, {{640, 960}, {640, 960}},
        {{1000, 1500}, {640, 960}}, {{750, 1334}, {640, 1138}}, {{0, 0}, {640, 960}},
    };
    for (const Case& c : cases)
    {
        const Size design = AppDelegate::designResolutionFor(c.window);
        EXPECT_EQ(design.width, c.design.width) << c.window.width << "x" << c.window.height;
        EXPECT_EQ(design.height, c.design.height) << c.window.width << "x" << c.window.height;
    }
}

TEST_F(AppDelegateTest, LaunchSetsTheDirectorUp)
{
    // Counts from nil, so the check below passes if the script ran at least once and does not
    // insist on a single run.
    writeScript("src/main.lua", "launched = (launched or 0) + 1\n");
    ASSERT_TRUE(launch(640, 1136));
    Director* director = Director::getInstance();
    GLView* glview = director->getOpenGLView();
    ASSERT_NE(glview, nullptr);
    EXPECT_EQ(glview->getDesignResolutionSize().height, 1136.0f);
    EXPECT_EQ(glview->getDesignResolutionSize().width, 640.0f);
    EXPECT_EQ(glview->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30.0);
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), LuaEngine::getInstance());
    EXPECT_GE(luaNumber("launched"), 1.0);
    EXPECT_FALSE(app.startScriptFailed());
}

TEST_F(AppDelegateTest, ARaisingStartScriptStillLaunchesAndFramesDraw)
{
    writeScript("src/main.lua", "error('the sample broke')\n");
    ASSERT_TRUE(launch(640, 960));
    EXPECT_TRUE(app.startScriptFailed());
    // Called a second time, directly on the delegate: a broken start script must not turn its
    // result into false either.
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    Director* director = Director::getInstance();
    const unsigned int before = director->getTotalFrames();
    for (int pass = 0; pass < 3; ++pass)
        director->mainLoop();
    // Asks only that some pass drew a frame, not that all three did.
    EXPECT_GT(director->getTotalFrames(), before);
}

TEST_F(AppDelegateTest, LifeCycleNoticesPauseStopAndTellTheScripts)
{
    writeScript("src/main.lua", "deactivated = 0 activated = 0\n"
                                "function applicationOnDeactive() deactivated = deactivated + 1 end\n"
                                "function applicationOnActive() activated = activated + 1 end\n");
    ASSERT_TRUE(launch(640, 960));
    // The cast is unchecked and holds only while the shared director really is a
    // DisplayLinkDirector.
    auto* director = static_cast<DisplayLinkDirector*>(Director::getInstance());

    controller->applicationWillResignActive();
    EXPECT_TRUE(director->isPaused());
    // Paused means slowed to four passes a second here; the animation itself stops only with the
    // background notice.
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);

    controller->applicationDidEnterBackground();
    EXPECT_EQ(luaNumber("deactivated"), 1.0);
    EXPECT_EQ(luaNumber("activated"), 0.0);
    EXPECT_TRUE(director->isAnimationStopped());

    // The scripts hear of the return at this step, before the director is resumed by the active
    // notice.
    controller->applicationWillEnterForeground();
    EXPECT_EQ(luaNumber("activated"), 1.0);
    EXPECT_FALSE(director->isAnimationStopped());

    controller->applicationDidBecomeActive();
    EXPECT_FALSE(director->isPaused());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30.0);
    // Still one: the whole round trip told the scripts of leaving just once.
    EXPECT_EQ(luaNumber("deactivated"), 1.0);
}

TEST_F(AppDelegateTest, WindowNoticesDriveTheSameLifeCycle)
{
    writeScript("src/main.lua", "deactivated = 0 activated = 0\n"
                                "function applicationOnDeactive() deactivated = deactivated + 1 end\n"
                                "function applicationOnActive() activated = activated + 1 end\n");
    ASSERT_TRUE(launch(640, 960));
    auto* director = static_cast<DisplayLinkDirector*>(Director::getInstance());
    using Type = platform::PlatformEvent::Type;
    // Goes through the controller's event handler instead of its methods, so this test covers the
    // mapping from event type to life cycle step.
    auto notice = [this](Type type)
    {
        platform::PlatformEvent event;
        event.type = type;
        controller->handlePlatformEvent(event);
    };

    notice(Type::WillResignActive);
    notice(Type::DidEnterBackground);
    EXPECT_TRUE(director->isPaused());
    EXPECT_TRUE(director->isAnimationStopped());
    EXPECT_EQ(luaNumber("deactivated"), 1.0);

    notice(Type::WillEnterForeground);
    notice(Type::DidBecomeActive);
    EXPECT_FALSE(director->isPaused());
    EXPECT_FALSE(director->isAnimationStopped());
    EXPECT_EQ(luaNumber("activated"), 1.0);

    EXPECT_FALSE(controller->quitRequested());
    // Quitting is only recorded on the controller, which is why it can still be asked afterwards.
    notice(Type::Quit);
    EXPECT_TRUE(controller->quitRequested());
}

TEST_F(AppDelegateTest, BackgroundWithoutTheScriptFunctionStillStopsTheAnimation)
{
    // Makes sure neither global holds a function, so the notices find nothing to call.
    writeScript("src/main.lua", "applicationOnDeactive = nil applicationOnActive = nil\n");
    ASSERT_TRUE(launch(640, 960));
    auto* director = static_cast<DisplayLinkDirector*>(Director::getInstance());
    controller->applicationDidEnterBackground();
    EXPECT_TRUE(director->isAnimationStopped());
    controller->applicationWillEnterForeground();
    EXPECT_FALSE(director->isAnimationStopped());
}

TEST_F(AppDelegateTest, TheLaunchOpensTheVoiceModuleAndTheBackgroundPollsForPush)
{
    const std::string path = "/phpService/s_pushServer.php";
    LoopbackHttpServer server;
    server.setReply(path, {200, {}, R"({"code":1,"data":{"nid":9,"push_content":"come back"}})"});
    // Set before the launch, so that the address is in place whenever the client reads it.
    environment.set("TESMO_PUSH_SERVER_URL", server.url(path)).unset("TESMO_DEPLOYMENT_SETTINGS");
    // The and/or form turns the comparison into 1 or 0, since luaNumber reads numbers.
    writeScript("src/main.lua",
                "voice = type(libgotyeapi.gotye_register_delegate) == 'function' and 1 or 0\n");
    ASSERT_TRUE(launch(640, 960));
    EXPECT_EQ(luaNumber("voice"), 1.0);

    controller->applicationWillResignActive();
    controller->applicationDidEnterBackground();
    // A reference, so the one name shows the notification appear in the loop and vanish after the
    // return.
    const auto& notifications =
        platform::LocalNotifications::sharedInstance().getScheduledLocalNotifications();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The reply is handled on the main run loop, so the test has to turn it itself. It stops at
    // the first notification, or after ten seconds, when the size check below fails before
    // anything is indexed.
    while (notifications.empty() && std::chrono::steady_clock::now() < deadline)
    {
        platform::RunLoop::main().runOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].alertBody, "come back");
    // The first poll sends nid 0, although the reply then carries nid 9.
    EXPECT_EQ(server.getRequests().at(0).body, "app_id=1003&nid=0&system=ios");

    controller->applicationWillEnterForeground();
    controller->applicationDidBecomeActive();
    // Coming back withdraws what was scheduled, clears the badge and leaves no background task
    // running.
    EXPECT_TRUE(notifications.empty());
    EXPECT_EQ(platform::LocalNotifications::sharedInstance().getApplicationIconBadgeNumber(), 0);
    EXPECT_EQ(platform::BackgroundTasks::sharedInstance().getRunningCount(), 0u);
}

// A text field that attaches to the keyboard and keeps what it is told.
class TextField : public IMEDelegate
{
public:
    std::string text = "abc";

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* added, size_t length) override { text.append(added, length); }
    void deleteBackward() override
    {
        // Removing from an empty string is undefined, so a delete with nothing left does nothing.
        if (!text.empty())
            text.pop_back();
    }
};

TEST_F(AppDelegateTest, ReleasedKeyTwentyDeletesBackwardInTheAttachedField)
{
    writeScript("src/main.lua", "\n");
    ASSERT_TRUE(launch(640, 960));
    TextField field;
    ASSERT_TRUE(IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(&field));
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();

    struct Case
    {
        int code;
        bool pressed;
        const char* text;
    };
    // The cases share one field, so their order matters: another key's release and the press of 20
    // leave "abc", and only the release of 20 takes the "c".
    for (const Case& c : {Case{21, false, "abc"}, Case{20, true, "abc"}, Case{20, false, "ab"}})
    {
        EventKeyboard event(static_cast<EventKeyboard::KeyCode>(c.code), c.pressed);
        dispatcher->dispatchEvent(&event);
        EXPECT_EQ(field.text, c.text) << "code " << c.code << (c.pressed ? " pressed" : " released");
    }
    // The field is a local, so it is detached before it goes out of scope.
    IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(&field);
}

} // namespace
} // namespace tesmo::test
