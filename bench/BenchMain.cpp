#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // The software GL driver then rasterises on the calling thread, in glFinish outside the timed
    // spans, instead of leaving that thread asleep there: an idle virtual CPU wakes with caches
    // that other guests used, and the next frame would measure that rather than the engine.
    setenv("LP_NUM_THREADS", "0", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
