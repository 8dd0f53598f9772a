#pragma once

#include <optional>

namespace tesmo
{

// Which compressed and special texture layouts the GPU samples as they are. Image readers keep
// such data compressed only when the GPU takes it, and otherwise decode it or refuse it.
struct ImageGpuSupport
{
    bool pvrtc = false;
    bool etc = false;
    bool s3tc = false;
    bool atitc = false;
    bool npot = false;
    bool bgra8888 = false;
};

// What the image readers assume about the GPU: the capabilities Configuration probed from the GL
// driver. Until the driver is probed the answer is no for every capability, so compressed data
// that can be decoded in software is decoded.
ImageGpuSupport imageGpuSupport();

// Replaces the answer of imageGpuSupport; std::nullopt goes back to Configuration's. For tests
// that drive a reader down each path.
void overrideImageGpuSupportForTesting(std::optional<ImageGpuSupport> support);

} // namespace tesmo
