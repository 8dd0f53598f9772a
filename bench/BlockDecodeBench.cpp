/*
 * Times the ETC1 and DXT5 decoders on square textures and reports their throughput in pixels. Both
 * benchmarks fill the input and size the output before the timed loop, so that the loop holds
 * little but decoding.
 */
#include "platform/ETC1Decoder.h"
#include "platform/S3TCDecoder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{

std::vector<std::uint8_t> randomBlocks(std::size_t bytes)
{
    // The fixed seed gives the same blocks on every run, which keeps timings comparable.
    std::mt19937 generator(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> data(bytes);
    for (auto& value : data)
    {
        value = static_cast<std::uint8_t>(byte(generator));
    }
    return data;
}

void reportPixels(benchmark::State& state, std::int64_t pixelsPerRun)
{
    state.SetItemsProcessed(state.iterations() * pixelsPerRun);
    // Multiplied by the iterations and divided by the time: a side of 1024 adds 1.048576 per
    // iteration.
    state.counters["Mpx"] = benchmark::Counter(static_cast<double>(pixelsPerRun) / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

// A texture of side × side pixels decoded to RGB888, as images do for PKM files.
void BM_ETC1DecodeImage(benchmark::State& state)
{
    const auto side = static_cast<std::uint32_t>(state.range(0));
    // ETC1 stores 4 x 4 pixels in 8 bytes, so a side of 256 takes 64 x 64 blocks, 32,768 bytes.
    // The side must be a multiple of 4, as the division drops a remainder.
    const auto encoded = randomBlocks(std::size_t(side / 4) * (side / 4) * 8);
    std::vector<std::uint8_t> out(std::size_t(side) * side * 3);
    for (auto _ : state)
    {
        tesmo::etc1_decode_image(encoded.data(), encoded.size(), out.data(), out.size(), side, side, 3,
                                 side * 3);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    reportPixels(state, std::int64_t(side) * side);
}
BENCHMARK(BM_ETC1DecodeImage)->Arg(256)->Arg(1024);

// A DXT5 texture of side × side pixels decoded to RGBA8888, as images do for DDS files.
void BM_DXT5Decode(benchmark::State& state)
{
    const auto side = static_cast<int>(state.range(0));
    // DXT5 takes 16 bytes per block: 65,536 for a side of 256.
    const auto encoded = randomBlocks(std::size_t(side / 4) * (side / 4) * 16);
    std::vector<std::uint8_t> out(std::size_t(side) * side * 4);
    for (auto _ : state)
    {
        tesmo::s3tc_decode(encoded.data(), encoded.size(), out.data(), out.size(), side, side,
                           tesmo::S3TCDecodeFlag::DXT5);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    reportPixels(state, std::int64_t(side) * side);
}
BENCHMARK(BM_DXT5Decode)->Arg(256)->Arg(1024);

} // namespace
