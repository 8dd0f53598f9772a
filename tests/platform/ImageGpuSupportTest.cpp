#include "platform/ImageGpuSupport.h"

#include <gtest/gtest.h>

namespace
{

TEST(ImageGpuSupport, AnswersNoUntilOverriddenAndAgainAfterwards)
{
    const auto none = tesmo::imageGpuSupport();
    EXPECT_FALSE(none.pvrtc || none.etc || none.s3tc || none.atitc || none.npot || none.bgra8888);
    tesmo::overrideImageGpuSupportForTesting(tesmo::ImageGpuSupport{.s3tc = true, .npot = true});
    EXPECT_TRUE(tesmo::imageGpuSupport().s3tc);
    EXPECT_TRUE(tesmo::imageGpuSupport().npot);
    EXPECT_FALSE(tesmo::imageGpuSupport().atitc);
    tesmo::overrideImageGpuSupportForTesting(std::nullopt);
    EXPECT_FALSE(tesmo::imageGpuSupport().s3tc);
}

} // namespace
