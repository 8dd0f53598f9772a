/*
 * Exercises Application on the Linux platform layer: which instance is current, how launching
 * starts the frame clock, and how language and device type are read from the environment. The
 * launch tests call run(), which returns at once, and then step display refreshes by hand through
 * the fixture and count the frames drawn. The environment tests never launch; they change
 * variables and query the same application again. The caller, run loop and director are reached
 * through shared accessors or the fixture rather than owned by the application.
 */
#include "platform/Application.h"
#include "platform/FrameLoopFixture.h"
#include "platform/ios/CCDirectorCaller.h"
#include "platform/linux/FrameDriver.h"
#include "platform/linux/RunLoop.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using tesmo::Application;
using tesmo::CCDirectorCaller;
using tesmo::LanguageType;
using tesmo::TargetPlatform;
using tesmo::platform::RunLoop;
using tesmo::test::ScopedEnvironment;

// An application whose launch result is chosen by the test. A positive interval is set from inside
// the launch callback, before run() learns the result; the default 0.0 makes no call at all, so
// the existing interval can be observed.
class GameApplication : public Application
{
public:
    explicit GameApplication(bool launches, double launchInterval = 0.0)
        : _launches(launches), _launchInterval(launchInterval)
    {
    }

    bool applicationDidFinishLaunching() override
    {
        ++launchCalls;
        if (_launchInterval > 0.0)
            setAnimationInterval(_launchInterval);
        return _launches;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    int launchCalls = 0;

private:
    bool _launches;
    double _launchInterval;
};

class ApplicationTest : public tesmo::testing::FrameLoopFixture
{
};

TEST_F(ApplicationTest, InstanceIsTheLatestApplicationAlive)
{
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        GameApplication first(true);
        EXPECT_EQ(Application::getInstance(), &first);
        {
            GameApplication second(true);
            EXPECT_EQ(Application::getInstance(), &second);
        }
        // Destroying the second application clears the instance and does not bring back the first,
        // which is still alive here.
        EXPECT_EQ(Application::getInstance(), nullptr);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST_F(ApplicationTest, RefusedLaunchStartsNoClockAndSetsNoInterval)
{
    GameApplication application(false);
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(application.launchCalls, 1);
    EXPECT_EQ(RunLoop::main().getDisplayLinkCount(), 0u);
    // No link exists, and the interval of 1 is what the caller holds when nobody has set one.
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->displayLink(), nullptr);
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->interval(), 1);
    EXPECT_EQ(runRefreshes(10), 0);
}

TEST_F(ApplicationTest, RefusedLaunchKeepsTheClockItsIntervalStarted)
{
    GameApplication application(false, 1.0 / 30.0);
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->interval(), 2);
    // Setting the interval during launch starts the clock, and the refusal does not stop it. 1/30
    // s is two refreshes at 60 per second, so 10 refreshes draw 5 frames.
    EXPECT_EQ(runRefreshes(10), 5);
}

TEST_F(ApplicationTest, AcceptedLaunchRunsOneLinkAtTheLaunchInterval)
{
    GameApplication application(true, 1.0 / 30.0);
    // The director's count need not start at zero, so only the difference is compared. It is taken
    // before run(), so the exact 30 below also shows that run() itself draws no frame.
    const unsigned framesBefore = _director->getTotalFrames();
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(RunLoop::main().getDisplayLinkCount(), 1u);
    EXPECT_EQ(runRefreshes(60), 30);
    EXPECT_EQ(_director->getTotalFrames() - framesBefore, 30u);

    application.setAnimationInterval(0.25);
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->interval(), 15);
    // The new interval applies to the running clock without a relaunch: 0.25 s is 15 refreshes,
    // and 60 / 15 = 4 frames.
    EXPECT_EQ(runRefreshes(60), 4);
}

TEST_F(ApplicationTest, LanguageComesFromTheLocale)
{
    struct Case
    {
        const char* locale;
        LanguageType language;
        const char* code;
    };
    // The code and the language can disagree: Swedish and Filipino fall back to ENGLISH but keep
    // their codes sv and fil, the latter with all three letters. The C locale gives en.
    const Case cases[] = {
        {"zh_CN.UTF-8", LanguageType::CHINESE, "zh"}, {"sv_SE", LanguageType::ENGLISH, "sv"},
        {"en_GB.UTF-8", LanguageType::ENGLISH, "en"}, {"nb_NO", LanguageType::NORWEGIAN, "nb"},
        {"pl_PL", LanguageType::POLISH, "pl"},        {"ja_JP", LanguageType::JAPANESE, "ja"},
        {"C", LanguageType::ENGLISH, "en"},           {"fil_PH", LanguageType::ENGLISH, "fil"},
    };
    GameApplication application(true);
    for (const Case& expected : cases)
    {
        ScopedEnvironment environment;
        // LC_ALL and LC_MESSAGES take precedence over LANG, so a value inherited from the machine
        // running the test would hide the one set here.
        environment.unset("LC_ALL").unset("LC_MESSAGES").set("LANG", expected.locale);
        EXPECT_EQ(application.getCurrentLanguage(), expected.language) << expected.locale;
        EXPECT_STREQ(application.getCurrentLanguageCode(), expected.code) << expected.locale;
    }
    // Pins the numeric values, so inserting or reordering enumerators ahead of these fails the
    // test.
    EXPECT_EQ(static_cast<int>(LanguageType::CHINESE), 1);
    EXPECT_EQ(static_cast<int>(LanguageType::POLISH), 14);
}

TEST_F(ApplicationTest, LanguageCodeIsOneBufferOverwrittenByEveryCall)
{
    GameApplication application(true);
    ScopedEnvironment environment;
    environment.unset("LC_ALL").unset("LC_MESSAGES").set("LANG", "de_DE");
    const char* first = application.getCurrentLanguageCode();
    EXPECT_STREQ(first, "de");
    environment.set("LANG", "fr_FR");
    const char* second = application.getCurrentLanguageCode();
    // Compares addresses, not text. The next line shows the consequence: the earlier pointer now
    // reads fr, so a caller that needs the code after another call has to copy it.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "fr");
}

TEST_F(ApplicationTest, TargetPlatformFollowsTheIdiom)
{
    GameApplication application(true);
    ScopedEnvironment environment;
    // The idiom is looked up on each call, as the one application follows every change made here.
    environment.set("TESMO_DEVICE_IDIOM", "tablet");
    EXPECT_EQ(application.getTargetPlatform(), TargetPlatform::OS_IPAD);
    environment.set("TESMO_DEVICE_IDIOM", "phone");
    EXPECT_EQ(application.getTargetPlatform(), TargetPlatform::OS_IPHONE);
    environment.set("TESMO_DEVICE_IDIOM", "2");
    // A numeric idiom is accepted as well as a word, and the result is compared as a plain number.
    EXPECT_EQ(static_cast<int>(application.getTargetPlatform()), 4);
}

} // namespace
