/*
 * Raises real signals in the test process and checks that they are only recorded as a request to
 * quit, with the handlers installed first and the loop reported alive.
 */
#include "platform/linux/QuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tesmo::platform
{
namespace
{

TEST(QuitSignalsTest, AFirstSignalWhileTheLoopComesRoundOnlyAsksToQuit)
{
    for (const int number : {SIGINT, SIGTERM})
    {
        QuitSignals::install();
        EXPECT_TRUE(QuitSignals::isInstalled());
        EXPECT_FALSE(QuitSignals::quitRequested());
        QuitSignals::noteLoopAlive();
        std::raise(number);
        // Still here: the request waits for the loop.
        EXPECT_TRUE(QuitSignals::quitRequested()) << number;
        // Uninstalling also drops the request, so the SIGTERM round starts with none pending.
        QuitSignals::uninstall();
        EXPECT_FALSE(QuitSignals::isInstalled());
        EXPECT_FALSE(QuitSignals::quitRequested());
    }
    // Installing again forgets an earlier request.
    QuitSignals::install();
    std::raise(SIGTERM);
    QuitSignals::install();
    EXPECT_FALSE(QuitSignals::quitRequested());
    QuitSignals::uninstall();
}

} // namespace
} // namespace tesmo::platform
