// Resident memory over a long headless run of the shipped sample, launched and run as the client
// runs it: the main run loop, its display link and event pump, at the sample's own 30 frames per
// second (10,000 frames take five and a half minutes). Drawn back to back, as fast as they can be,
// the frames hide the offscreen driver's growth that a paced run shows. A headless run must stay
// flat: soak tests and automated play run for hours.

#include "AppController.h"
#include "AppDelegate.h"
#include "core/Director.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace
{

constexpr int kFrames = 10000;
constexpr int kEarlyFrame = 100;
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
    double early = 0.0;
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
        const unsigned int first = director->getTotalFrames();
        auto drawn = [&] { return static_cast<int>(director->getTotalFrames() - first); };
        controller.runUntil([&] { return drawn() >= kEarlyFrame; });
        early = residentKilobytes();
        controller.runUntil([&] { return drawn() >= kSettledFrame; });
        settled = residentKilobytes();
        controller.runUntil([&] { return drawn() >= kFrames; });
        last = residentKilobytes();
        if (tesmo::Director* current = tesmo::Director::getInstanceIfCreated())
        {
            current->end();
            current->mainLoop();
        }
    }
    // Growth before frame 1,000 shows a leak that later levels off; the budget is on the rest.
    state.counters["rss_kb_at_frame_100"] = early;
    state.counters["rss_kb_at_frame_1000"] = settled;
    state.counters["rss_kb_at_frame_10000"] = last;
    state.counters["growth_kb"] = last - settled;
    state.counters["early_growth_kb"] = settled - early;
}

} // namespace

BENCHMARK(HeadlessSampleResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);
