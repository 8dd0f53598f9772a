/*
 * Checks which source imageGpuSupport answers from: an override when one is set, otherwise the
 * capabilities the configuration probed, and no to every question when there is neither. An
 * override outlives the call that sets it, so both tests lift theirs with std::nullopt before they
 * end. ScopedCapabilities supplies the probed values in the second test.
 */
#include "platform/ImageGpuSupport.h"

#include "support/ScopedCapabilities.h"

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

TEST(ImageGpuSupport, AnswersWhatTheConfigurationProbed)
{
    tesmo::Configuration::Capabilities probed;
    probed.supportsPVRTC = true;
    probed.supportsATITC = true;
    probed.supportsNPOT = true;
    probed.supportsBGRA8888 = true;
    // The driver's ETC1 and S3TC are never used: the configuration answers no for both.
    probed.supportsETC1 = true;
    probed.supportsS3TC = true;
    tesmo::test::ScopedCapabilities capabilities(probed);

    const auto support = tesmo::imageGpuSupport();
    EXPECT_TRUE(support.pvrtc && support.atitc && support.npot && support.bgra8888);
    EXPECT_FALSE(support.etc || support.s3tc);

    // An ImageGpuSupport with nothing set is still an override: it hides the probed yes for PVRTC
    // until std::nullopt lifts it.
    tesmo::overrideImageGpuSupportForTesting(tesmo::ImageGpuSupport{});
    EXPECT_FALSE(tesmo::imageGpuSupport().pvrtc);
    tesmo::overrideImageGpuSupportForTesting(std::nullopt);
    EXPECT_TRUE(tesmo::imageGpuSupport().pvrtc);
}

} // namespace
