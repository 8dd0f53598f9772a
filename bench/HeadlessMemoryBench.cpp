// Resident memory over a long headless run of the shipped sample, launched as the client launches
// it and driven tick by tick as the display link drives it, as fast as the frames can be drawn (the
// Director's clock steps one frame interval per frame). A headless run must stay flat: soak tests
// and automated play run for hours.

#include "AppController.h"
#include "AppDelegate.h"
#include "core/Director.h"
#include "platform/ios/CCDirectorCaller.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <sys/time.h>
#include <unistd.h>

namespace
{

constexpr int kFrames = 10000;
constexpr int kSettledFrame = 1000;

double residentKilobytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void HeadlessSampleResidentMemory(benchmark::State& state)
{
    setenv("TESMO_RESOURCE_ROOT", TESMO_SAMPLE_RESOURCES, 1);
    setenv("TESMO_WINDOW", "0", 1);
    double settled = 0.0;
    double last = 0.0;
    for (auto _ : state)
    {
        tesmo::AppDelegate app;
        tesmo::AppController controller(tesmo::Size(640.0f, 960.0f));
        if (!controller.didFinishLaunchingWithOptions())
        {
            state.SkipWithError("the sample could not be launched");
            break;
        }
        tesmo::Director* director = tesmo::Director::getInstance();
        long long microseconds = 1000000;
        const long long step = std::lround(director->getAnimationInterval() * 1e6);
        director->setClock(
            [&microseconds, step](timeval* now)
            {
                microseconds += step;
                now->tv_sec = static_cast<time_t>(microseconds / 1000000);
                now->tv_usec = static_cast<suseconds_t>(microseconds % 1000000);
                return true;
            });
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            tesmo::CCDirectorCaller::sharedDirectorCaller()->doCaller(nullptr);
            if (frame == kSettledFrame)
                settled = residentKilobytes();
        }
        last = residentKilobytes();
        director->end();
        director->mainLoop();
    }
    state.counters["rss_kb_at_frame_1000"] = settled;
    state.counters["rss_kb_at_frame_10000"] = last;
    state.counters["growth_kb"] = last - settled;
}

} // namespace

BENCHMARK(HeadlessSampleResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);
