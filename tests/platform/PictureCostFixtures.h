#pragma once

// Loads a picture file as a game does and measures what the attempt costs, for the tests that a
// file's bytes, not its header's claims, bound what reading it takes.

#include "ImageFixtures.h"
#include "platform/Image.h"
#include "support/HeapAllocationMeter.h"
#include "support/PeakResident.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tesmo::test
{

// Costs are measured twice: the bytes allocated (the sanitizers' allocator hooks count them, so only
// in those builds) and the rise of the resident peak (in every build where the system lets it reset).
// What one refused attempt may allocate (libtiff reads a field of unknown truth in steps of 1 MiB),
// and how far it may raise the resident peak.
constexpr std::size_t kRefusalHeapBound = std::size_t(4) << 20;
constexpr double kRefusalPeakBoundMb = 32;

inline std::string writeTemp(const std::string& name, const Bytes& bytes)
{
    const std::string path = tempPath(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

struct Attempt
{
    bool loaded = false;
    std::string failure;
    std::string logged;
    std::size_t allocated = 0;
    double peakRiseMb = 0;
};

// Loads the file as a script's cc.Image:initWithImageFile does, measuring what that costs.
inline Attempt attemptLoad(const std::string& path)
{
    Attempt attempt;
    auto* image = new tesmo::Image();
    HeapAllocationMeter meter;
    ::testing::internal::CaptureStdout();
    const long startKb = resetPeakResident();
    meter.start();
    attempt.loaded = image->initWithImageFile(path);
    attempt.allocated = meter.stop();
    attempt.peakRiseMb = peakRiseMb(startKb);
    attempt.logged = ::testing::internal::GetCapturedStdout();
    attempt.failure = image->getFailure();
    image->release();
    return attempt;
}

inline void expectCheap(const Attempt& attempt)
{
    if (HeapAllocationMeter::isAvailable())
    {
        EXPECT_LT(attempt.allocated, kRefusalHeapBound);
    }
    if (peakResidentResets())
    {
        EXPECT_LT(attempt.peakRiseMb, kRefusalPeakBoundMb);
    }
}

} // namespace tesmo::test
