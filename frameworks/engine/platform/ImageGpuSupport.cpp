#include "platform/ImageGpuSupport.h"

#include <mutex>

namespace tesmo
{

namespace
{

// The texture loader thread asks too.
std::mutex overrideMutex;
std::optional<ImageGpuSupport> overridden;

} // namespace

ImageGpuSupport imageGpuSupport()
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    return overridden.value_or(ImageGpuSupport{});
}

void overrideImageGpuSupportForTesting(std::optional<ImageGpuSupport> support)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    overridden = support;
}

} // namespace tesmo
