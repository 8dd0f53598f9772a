// Textures on the main thread: a 1024 × 1024 PNG decoded and uploaded, the upload alone, the
// main thread's time per frame while 100 images load on the loader thread (one upload per frame),
// and a cached texture asked for again, before and after a purge of the file names. Runs on an
// offscreen GL surface (SDL's offscreen driver unless another is chosen).

#include "core/AutoreleasePool.h"
#include "core/Configuration.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/PNGCodec.h"
#include "platform/linux/GLSurface.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <GLES2/gl2.h>
#include "BenchSurface.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;


// Smooth shapes with some grain, so the PNG compresses like a game texture.
Bytes picture(int side, int seed)
{
    Bytes rgba(static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            unsigned char* p =
                &rgba[(static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)) * 4];
            p[0] = static_cast<unsigned char>(128 + 100 * std::sin(x * 0.013 + seed) * std::cos(y * 0.021));
            p[1] = static_cast<unsigned char>((x ^ y ^ seed) & 0xFF);
            p[2] = static_cast<unsigned char>((x + 2 * y) / 12 % 256);
            p[3] = static_cast<unsigned char>(160 + 90 * std::sin((x + y) * 0.01));
        }
    }
    return rgba;
}

Bytes pngOf(int side, int seed)
{
    const Bytes rgba = picture(side, seed);
    const auto encoded = tesmo::encodePng(rgba.data(), side, side, true);
    return Bytes(encoded->data.get(), encoded->data.get() + encoded->length);
}

const Bytes& bigPng()
{
    static const Bytes file = pngOf(1024, 0);
    return file;
}

void clearAutoreleased()
{
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_DecodeAndUpload1024Png(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr)
    {
        state.SkipWithError("no GL surface");
        return;
    }
    const Bytes& file = bigPng();
    auto* texture = new tesmo::Texture2D();
    for (auto _ : state)
    {
        auto* image = new tesmo::Image();
        const bool decoded = image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()));
        const bool uploaded = decoded && texture->initWithImage(image);
        glFinish();
        image->release();
        if (!uploaded)
            state.SkipWithError("decode or upload failed");
    }
    texture->release();
    clearAutoreleased();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(1024 * 1024 * 4));
}
BENCHMARK(BM_DecodeAndUpload1024Png)->Unit(benchmark::kMillisecond);

void BM_Upload1024Rgba(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr)
    {
        state.SkipWithError("no GL surface");
        return;
    }
    auto* image = new tesmo::Image();
    image->initWithImageData(bigPng().data(), static_cast<ssize_t>(bigPng().size()));
    auto* texture = new tesmo::Texture2D();
    for (auto _ : state)
    {
        if (!texture->initWithImage(image))
            state.SkipWithError("upload failed");
        glFinish();
    }
    texture->release();
    image->release();
    clearAutoreleased();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(1024 * 1024 * 4));
}
BENCHMARK(BM_Upload1024Rgba)->Unit(benchmark::kMillisecond);

// 100 PNG files of 256 × 256 in a folder of their own.
class ImageFolder
{
public:
    static constexpr int kImages = 100;

    ImageFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tesmo-texture-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        _folder = pattern;
        for (int i = 0; i < kImages; ++i)
        {
            const Bytes png = pngOf(256, i);
            _paths.push_back(_folder + "/image" + std::to_string(i) + ".png");
            std::ofstream(_paths.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
    }
    ~ImageFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
    ImageFolder(const ImageFolder&) = delete;
    ImageFolder& operator=(const ImageFolder&) = delete;

    const std::vector<std::string>& paths() const { return _paths; }

private:
    std::string _folder;
    std::vector<std::string> _paths;
};

// One iteration loads all 100 images asynchronously. The time is the main thread's own: the
// requests plus every frame's scheduler pass (with its at most one upload), not the gaps between
// frames in which the loader decodes.
void BM_MainThreadFramesWhile100ImagesLoad(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr)
    {
        state.SkipWithError("no GL surface");
        return;
    }
    const ImageFolder folder;
    if (folder.paths().size() != ImageFolder::kImages)
    {
        state.SkipWithError("cannot write the images");
        return;
    }
    tesmo::Scheduler* scheduler = tesmo::Director::getInstance()->getScheduler();
    int64_t frames = 0;
    double frameSeconds = 0.0;
    double slowestFrame = 0.0;
    for (auto _ : state)
    {
        auto* cache = new tesmo::TextureCache();
        int delivered = 0;
        const auto requestsStart = Clock::now();
        for (const std::string& path : folder.paths())
            cache->addImageAsync(path, [&delivered](tesmo::Texture2D*) { ++delivered; });
        double mainThread = std::chrono::duration<double>(Clock::now() - requestsStart).count();
        while (delivered < ImageFolder::kImages)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            const auto frameStart = Clock::now();
            scheduler->update(1.0f / 60.0f);
            glFinish();
            const double frame = std::chrono::duration<double>(Clock::now() - frameStart).count();
            mainThread += frame;
            frameSeconds += frame;
            slowestFrame = std::max(slowestFrame, frame);
            ++frames;
        }
        state.SetIterationTime(mainThread);
        cache->release();
        clearAutoreleased();
    }
    state.counters["frames_per_load"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
    state.counters["main_us_per_frame"] =
        benchmark::Counter(frames > 0 ? frameSeconds * 1e6 / static_cast<double>(frames) : 0.0);
    state.counters["slowest_frame_us"] = benchmark::Counter(slowestFrame * 1e6);
}
BENCHMARK(BM_MainThreadFramesWhile100ImagesLoad)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A cache holding every picture of the folder, for the looks measured against it.
tesmo::TextureCache* cacheHoldingEvery(const ImageFolder& folder)
{
    auto* cache = new tesmo::TextureCache();
    for (const std::string& path : folder.paths())
        cache->addImage(path);
    return cache;
}

// A texture asked for again by its full path: the look every sprite of a cached picture makes, in
// which the file stamps cost one comparison while no purge came.
void BM_CachedTextureAskedAgain(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr)
    {
        state.SkipWithError("no GL surface");
        return;
    }
    const ImageFolder folder;
    tesmo::TextureCache* cache = cacheHoldingEvery(folder);
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cache->addImage(folder.paths()[next]));
        next = (next + 1) % folder.paths().size();
    }
    cache->release();
    clearAutoreleased();
}
BENCHMARK(BM_CachedTextureAskedAgain)->Unit(benchmark::kNanosecond);

// The first look after FileUtils::purgeCachedEntries, which compares the stamps of all 100 cached
// textures' files once.
void BM_FirstTextureLookAfterAPurge(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr)
    {
        state.SkipWithError("no GL surface");
        return;
    }
    const ImageFolder folder;
    tesmo::TextureCache* cache = cacheHoldingEvery(folder);
    for (auto _ : state)
    {
        tesmo::FileUtils::getInstance()->purgeCachedEntries();
        benchmark::DoNotOptimize(cache->addImage(folder.paths().front()));
    }
    cache->release();
    clearAutoreleased();
}
BENCHMARK(BM_FirstTextureLookAfterAPurge)->Unit(benchmark::kMicrosecond);

} // namespace
