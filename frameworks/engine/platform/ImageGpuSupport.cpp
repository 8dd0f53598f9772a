/*
 * Answers from a process-wide override while one is set, and otherwise from Configuration, whose
 * capabilities are read anew on each call. Both functions reach the override under one mutex.
 */
#include "platform/ImageGpuSupport.h"

#include "core/Configuration.h"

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
    {
        // The lock covers only the copy of the override; it is released before Configuration is
        // asked.
        std::lock_guard<std::mutex> lock(overrideMutex);
        if (overridden)
            return *overridden;
    }
    const Configuration* configuration = Configuration::getInstance();
    ImageGpuSupport support;
    support.pvrtc = configuration->supportsPVRTC();
    support.etc = configuration->supportsETC();
    support.s3tc = configuration->supportsS3TC();
    support.atitc = configuration->supportsATITC();
    support.npot = configuration->supportsNPOT();
    support.bgra8888 = configuration->supportsBGRA8888();
    return support;
}

void overrideImageGpuSupportForTesting(std::optional<ImageGpuSupport> support)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    overridden = support;
}

} // namespace tesmo
