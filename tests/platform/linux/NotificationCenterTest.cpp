/*
 * Checks that a posted notification calls the observers of its name in the order they were added,
 * and skips those removed. The center is shared by the whole process and the callbacks refer to
 * local variables, so each test removes its observers before it ends.
 */
#include "platform/linux/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using tesmo::NotificationCenter;

TEST(NotificationCenter, DeliversToTheObserversOfTheNameInOrder)
{
    NotificationCenter& center = NotificationCenter::getInstance();
    std::string log;
    // Only the addresses of these matter, as the identities used for removal.
    int first = 0, second = 0, other = 0;
    center.addObserver(&first, "ping", [&] { log += "1"; });
    center.addObserver(&other, "pong", [&] { log += "x"; });
    center.addObserver(&second, "ping", [&] { log += "2"; });
    center.postNotification("ping");
    EXPECT_EQ(log, "12");

    center.removeObserver(&first);
    center.postNotification("ping");
    EXPECT_EQ(log, "122");
    center.removeObserver(&second);
    center.removeObserver(&other);
    center.postNotification("ping");
    EXPECT_EQ(log, "122");
}

TEST(NotificationCenter, AnObserverRemovedDuringAPostIsNotCalled)
{
    NotificationCenter& center = NotificationCenter::getInstance();
    int remover = 0, removed = 0;
    int calls = 0;
    // The remover is added first and so runs first, taking out the second observer while the post
    // is still under way.
    center.addObserver(&remover, "go", [&] { center.removeObserver(&removed); });
    center.addObserver(&removed, "go", [&] { ++calls; });
    center.postNotification("go");
    EXPECT_EQ(calls, 0);
    center.removeObserver(&remover);
}

} // namespace
