/*
 * Checks which script handler the notification center reports for a name: that of the earliest
 * registered observer still present, or 0 when there is none. The center is a shared instance, so
 * the fixture destroys it after each test to keep registrations from leaking into the next.
 */
#include "core/__NotificationCenter.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::__NotificationCenter;
using tesmo::test::TrackedRef;

class LegacyNotificationCenter : public ::testing::Test
{
protected:
    ~LegacyNotificationCenter() override
    {
        // The center goes first, while the observers registered with it are still alive.
        __NotificationCenter::destroyInstance();
        first.release();
        second.release();
    }

    __NotificationCenter* center = __NotificationCenter::getInstance();
    TrackedRef& first = *new TrackedRef("first");
    TrackedRef& second = *new TrackedRef("second");
};

TEST_F(LegacyNotificationCenter, HandlerOfTheFirstObserverOfTheName)
{
    EXPECT_EQ(center->getObserverHandlerByName("ready"), 0);
    center->registerScriptObserver(&first, 11, "ready");
    center->registerScriptObserver(&second, 22, "ready");
    center->registerScriptObserver(&first, 33, "ready"); // already observing: ignored
    // Even after this call, a lookup of the empty name gives 0.
    center->registerScriptObserver(&second, 44, "");
    EXPECT_EQ(center->getObserverHandlerByName("ready"), 11);
    EXPECT_EQ(center->getObserverHandlerByName(""), 0);
    EXPECT_EQ(center->getObserverHandlerByName("other"), 0);

    center->unregisterScriptObserver(&first, "ready");
    // The answer is 22, not 33: the repeated registration left nothing behind for the first
    // observer.
    EXPECT_EQ(center->getObserverHandlerByName("ready"), 22);
    center->unregisterScriptObserver(&second, "ready");
    EXPECT_EQ(center->getObserverHandlerByName("ready"), 0);
}

TEST_F(LegacyNotificationCenter, DestroyedCenterComesBackEmpty)
{
    center->registerScriptObserver(&first, 5, "ready");
    __NotificationCenter::destroyInstance();
    // The old pointer died with the instance, so it has to be fetched again.
    center = __NotificationCenter::getInstance();
    EXPECT_EQ(center->getObserverHandlerByName("ready"), 0);
}

} // namespace
