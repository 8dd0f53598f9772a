/*
 * Times the CPU side of drawing 10,000 sprites and the loading of a sprite sheet of 1,000 frames.
 * The drawing benchmark builds a tree outside any scene, draws it once to settle it, then replaces
 * the draw call in the global GL table, so that each timed iteration is moving, visiting and
 * rendering without the driver's drawing. The table is put back after the loop for whatever runs
 * next. The sheet benchmark writes a property list once and reads it in each iteration, with the
 * cache emptied in between outside the timing. Both need a GL view and stop with an error without
 * one.
 */
#include "BenchDirector.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "platform/ios/GLView.h"
#include "platform/linux/PropertyList.h"
#include "renderer/GLCallTable.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteBatchNode.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{

constexpr int kSprites = 10000;
constexpr float kWidth = 640.0f;
constexpr float kHeight = 960.0f;

using tesmo::bench::directorWithView;

// Made once and never released, so it outlives the pool clearing in both benchmarks. The first
// call creates a GL texture, so it has to come after directorWithView has succeeded.
tesmo::Texture2D* smallTexture()
{
    static tesmo::Texture2D* texture = []
    {
        const std::vector<unsigned char> pixels(2 * 2 * 4, 0xFF);
        auto* made = new tesmo::Texture2D();
        made->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), tesmo::Texture2D::PixelFormat::RGBA8888,
                           2, 2, tesmo::Size(2, 2));
        return made;
    }();
    return texture;
}


// Maps i to the range from 0 up to but not including extent. Sprite 1 gets 7919 % 640 = 239 for x
// and 104729 % 960 = 89 for y. The input must not be negative, or the result would be too.
float spread(int i, int modulo, float extent)
{
    return static_cast<float>(i % modulo) / static_cast<float>(modulo) * extent;
}

// Visit plus render of kSprites sprites, self-rendered (0) or in one batch node (1), with
// range(1) percent of them moved before every frame; the GL driver's own work (draw calls, the
// frame's finish) stays outside.
// Measured in CPU time: on a shared machine the wall clock mostly measures the other tenants.
void BM_SpriteFrame(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const bool batched = state.range(0) != 0;
    const auto movingPercent = static_cast<int>(state.range(1));
    tesmo::Director* director = tesmo::Director::getInstance();
    tesmo::Renderer* renderer = director->getRenderer();

    tesmo::Node* root = batched ? static_cast<tesmo::Node*>(tesmo::SpriteBatchNode::createWithTexture(smallTexture(), kSprites))
                                : tesmo::Node::create();
    // The root is in no scene, so without this reference the pool clearing below would free it
    // with all its sprites.
    root->retain();
    std::vector<tesmo::Sprite*> sprites;
    sprites.reserve(kSprites);
    for (int i = 0; i < kSprites; ++i)
    {
        tesmo::Sprite* sprite = tesmo::Sprite::createWithTexture(smallTexture());
        // The largest product, 9999 * 104729 = 1,047,185,271, still fits an int; beyond about
        // 20,500 sprites it would overflow.
        sprite->setPosition(spread(i * 7919, 640, kWidth), spread(i * 104729, 960, kHeight));
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    const int moving = kSprites * movingPercent / 100;
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    // A first frame outside the measurement, so that the initial filling of buffers is neither
    // timed nor counted as uploaded bytes.
    root->visit(renderer, tesmo::Mat4::IDENTITY, 0);
    renderer->render();
    glFinish();

    // Copied before the counter is made and drawElements replaced, so that writing it back after
    // the loop undoes the changes to the table.
    const tesmo::GLCallTable driver = tesmo::glCalls;
    tesmo::bench::UploadCounter uploads(tesmo::bench::UploadCounter::Targets::VertexBuffersOnly);
    // The software driver shades and bins inside the draw call, on this thread; skipping it leaves
    // the engine's own share.
    tesmo::glCalls.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
    uploads.reset();
    size_t frames = 0;
    float step = 1.0f;
    for (auto _ : state)
    {
        // The sign flips every frame, so the sprites go one unit left, then back, and do not drift
        // off however many iterations run: x goes 239, 238, 239.
        step = -step;
        for (int i = 0; i < moving; ++i)
        {
            const tesmo::Vec2& at = sprites[static_cast<size_t>(i)]->getPosition();
            sprites[static_cast<size_t>(i)]->setPosition(at.x + step, at.y);
        }
        root->visit(renderer, tesmo::Mat4::IDENTITY, 0);
        renderer->render();
        ++frames;
        // The wait for GL is left out of the time, but it still has to happen in each frame, or
        // work would pile up in the driver.
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    tesmo::glCalls = driver;
    state.counters["uploaded_bytes"] = frames > 0 ? static_cast<double>(uploads.bytes()) / static_cast<double>(frames) : 0;
    // Time divided by the number of sprites drawn: a frame of 2 ms comes to 200 ns a sprite.
    // Sprites that stand still are counted as well.
    state.counters["ns_per_sprite"] = benchmark::Counter(static_cast<double>(kSprites) * static_cast<double>(frames),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(std::string(batched ? "batch node" : "self-rendered") + ", " + std::to_string(movingPercent) +
                   " % moving");
    root->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_SpriteFrame)
    ->ArgsProduct({{0, 1}, {0, 10, 100}})
    ->ArgNames({"batch", "moving_percent"})
    ->Unit(benchmark::kMicrosecond);

// Reading a format-2 sheet of 1,000 frames from its file into the cache.
void BM_LoadFormat2Sheet(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::ValueMap frames;
    for (int i = 0; i < 1000; ++i)
    {
        // Lays the frames out in rows of 32 cells of 16 x 16. Frame 999 is in column 7 of row 31,
        // at (112, 496).
        const int x = (i % 32) * 16;
        const int y = (i / 32) * 16;
        frames["frame-" + std::to_string(i) + ".png"] = tesmo::Value(tesmo::ValueMap{
            {"frame", tesmo::Value("{{" + std::to_string(x) + "," + std::to_string(y) + "},{16,16}}")},
            {"offset", tesmo::Value("{0,0}")},
            {"rotated", tesmo::Value(i % 3 == 0)},
            {"sourceSize", tesmo::Value("{16,16}")}});
    }
    const tesmo::ValueMap sheet{{"frames", tesmo::Value(frames)},
                                {"metadata", tesmo::Value(tesmo::ValueMap{{"format", tesmo::Value(2)}})}};
    // The process id in the name keeps two runs at the same time from writing to one file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tesmo-sprite-bench-" + std::to_string(::getpid()) + ".plist"))
            .string();
    if (!tesmo::PropertyList::writeFile(sheet, path))
    {
        state.SkipWithError("cannot write the sheet");
        return;
    }
    tesmo::SpriteFrameCache* cache = tesmo::SpriteFrameCache::getInstance();
    for (auto _ : state)
    {
        cache->addSpriteFramesWithFile(path, smallTexture());
        state.PauseTiming();
        // Checked before the cache is emptied; any other count means frames were lost or left
        // over.
        if (cache->getSpriteFrameCount() != 1000)
            state.SkipWithError("the sheet did not load");
        // An empty cache makes the next iteration add all the frames again.
        cache->removeSpriteFrames();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
// Goes by the wall clock, so time spent waiting for the file is included.
BENCHMARK(BM_LoadFormat2Sheet)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
