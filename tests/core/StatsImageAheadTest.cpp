/*
 * Checks the handover of an image decoded ahead of time: a promise is made, a thread fulfils it,
 * and take() passes the result on once. A directly decoded image serves as the reference.
 */
#include "core/StatsImageAhead.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{

using tesmo::Image;
using tesmo::StatsImageAhead;

TEST(StatsImageAhead, HandsOverOnceTheImageAFreshDecodeMakes)
{
    Image* fresh = StatsImageAhead::decode();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(StatsImageAhead::take(), nullptr) << "nothing started";
    {
        // Promised before the thread starts, so take() can't find nothing started and return null.
        StatsImageAhead ahead = StatsImageAhead::promise();
        // Declared after ahead, so it is destroyed first and joins while the captured reference is
        // still valid.
        std::jthread decoding([&ahead] { ahead.fulfil(); });
        Image* taken = StatsImageAhead::take();
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->getWidth(), fresh->getWidth());
        EXPECT_EQ(taken->getHeight(), fresh->getHeight());
        EXPECT_EQ(taken->isPremultipliedAlpha(), fresh->isPremultipliedAlpha());
        EXPECT_EQ(taken->getRenderFormat(), fresh->getRenderFormat());
        // Must stop the test on a mismatch, because the comparison below reads this many bytes
        // from both images.
        ASSERT_EQ(taken->getDataLen(), fresh->getDataLen());
        EXPECT_TRUE(std::equal(taken->getData(), taken->getData() + taken->getDataLen(), fresh->getData()));
        EXPECT_EQ(StatsImageAhead::take(), nullptr) << "taken once";
        taken->release();
    }
    {
        // Nobody takes this one: it goes with the decode, or the leak checker would see it.
        StatsImageAhead untaken = StatsImageAhead::promise();
        untaken.fulfil();
    }
    EXPECT_EQ(StatsImageAhead::take(), nullptr);
    fresh->release();
}

} // namespace
