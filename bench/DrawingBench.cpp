/*
 * Times how long it takes to draw draw nodes, nested clippers, a render texture, motion streaks
 * and progress timers, and to read a render texture back. Each benchmark first asks for the
 * director's view and skips with an error when there is none. The drawing ones build a tree of
 * nodes outside the timing, retain its root and hand it to frame once per iteration, with no scene
 * or main loop involved. Because frame empties the autorelease pool, that retain keeps the tree
 * alive until the release at the end.
 */
#include "BenchDirector.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/LayerColor.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "platform/ios/GLView.h"
#include "renderer/ClippingNode.h"
#include "renderer/DrawNode.h"
#include "renderer/GLCallTable.h"
#include "renderer/MotionStreak.h"
#include "renderer/ProgressTimer.h"
#include "renderer/RenderTexture.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{


using tesmo::bench::directorWithView;

// A white texture shared by the sprites, streaks and timers. It is made on the first call, so the
// caller must already have a GL view, and it is never released: later benchmarks get the same
// pointer.
tesmo::Texture2D* smallTexture()
{
    static tesmo::Texture2D* texture = []
    {
        // 8 * 8 pixels of 4 bytes make 256 bytes of 0xFF, which is opaque white in RGBA8888.
        const std::vector<unsigned char> pixels(8 * 8 * 4, 0xFF);
        auto* made = new tesmo::Texture2D();
        made->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), tesmo::Texture2D::PixelFormat::RGBA8888,
                           8, 8, tesmo::Size(8, 8));
        return made;
    }();
    return texture;
}


// One visit and render of the root, the driver's finish outside the timing.
void frame(benchmark::State& state, tesmo::Node* root)
{
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    root->visit(renderer, tesmo::Mat4::IDENTITY, 0);
    renderer->render();
    // Waiting for the GPU here keeps the work of one frame from spilling into the time of the
    // next. The pool is emptied in the same pause, so freeing temporary objects is not timed
    // either.
    state.PauseTiming();
    glFinish();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    state.ResumeTiming();
}

// A draw node of 10,000 dots per frame: unchanged (0) or cleared and refilled (1).
void BM_DrawNodeDots(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const bool refill = state.range(0) != 0;
    tesmo::DrawNode* node = tesmo::DrawNode::create();
    node->retain();
    const auto fill = [node]
    {
        // The integer division comes before the factor of 10, which puts the dots in rows of 640:
        // dot 9,999 lands at x 399 and y 15 * 10 = 150, in the sixteenth row.
        for (int i = 0; i < 10000; ++i)
            node->drawDot(tesmo::Vec2(static_cast<float>(i % 640), static_cast<float>(i / 640 * 10)), 2.0f,
                          tesmo::Color4F(1, 0, 0, 1));
    };
    fill();
    // Counting starts after the first fill but before the first frame, so whatever that frame
    // uploads is included and spread over the frames of the run.
    tesmo::bench::UploadCounter uploads(tesmo::bench::UploadCounter::Targets::All);
    uploads.reset();
    size_t frames = 0;
    for (auto _ : state)
    {
        if (refill)
        {
            // Without the clear, each frame would add another 10,000 dots to those already there.
            node->clear();
            fill();
        }
        frame(state, node);
        ++frames;
    }
    state.counters["uploaded_bytes"] = frames > 0 ? static_cast<double>(uploads.bytes()) / static_cast<double>(frames) : 0;
    state.SetLabel(refill ? "refilled" : "unchanged");
    node->release();
}
BENCHMARK(BM_DrawNodeDots)->Arg(0)->Arg(1)->ArgName("refill")->Unit(benchmark::kMicrosecond);

// range(0) clipping nodes nested, each clipping a colour layer.
void BM_NestedClipping(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::Node* root = tesmo::Node::create();
    root->retain();
    tesmo::Node* parent = root;
    for (int level = 0; level < state.range(0); ++level)
    {
        tesmo::DrawNode* stencil = tesmo::DrawNode::create();
        // Each stencil lies 10 units further in than the one around it: at level 7 the inset is 70
        // and the polygon runs from (70, 70) to (530, 830).
        const float inset = static_cast<float>(level) * 10.0f;
        const tesmo::Vec2 corners[4] = {tesmo::Vec2(inset, inset), tesmo::Vec2(600 - inset, inset),
                                        tesmo::Vec2(600 - inset, 900 - inset), tesmo::Vec2(inset, 900 - inset)};
        stencil->drawPolygon(corners, 4, tesmo::Color4F(1, 1, 1, 1), 0, tesmo::Color4F(0, 0, 0, 0));
        tesmo::ClippingNode* clipper = tesmo::ClippingNode::create(stencil);
        clipper->addChild(tesmo::LayerColor::create(tesmo::Color4B(255, 0, 0, 255), 640, 960));
        parent->addChild(clipper);
        // The next clipper becomes a child of this one, so the clippers nest instead of standing
        // side by side, and the innermost layer is subject to every stencil above it.
        parent = clipper;
    }
    for (auto _ : state)
        frame(state, root);
    root->release();
}
BENCHMARK(BM_NestedClipping)->DenseRange(1, 8)->ArgName("levels")->Unit(benchmark::kMicrosecond);

// A 512 x 512 render texture drawing 100 sprites every frame.
void BM_RenderTextureSprites(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::RenderTexture* target = tesmo::RenderTexture::create(512, 512);
    if (target == nullptr)
    {
        state.SkipWithError("no render texture");
        return;
    }
    target->retain();
    // The loop only visits and renders the target, so drawing the children into the texture rests
    // on auto draw being on.
    target->setAutoDraw(true);
    target->setClearFlags(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < 100; ++i)
    {
        tesmo::Sprite* sprite = tesmo::Sprite::createWithTexture(smallTexture());
        sprite->setPosition(static_cast<float>(i * 5), static_cast<float>(i * 5));
        target->addChild(sprite);
    }
    for (auto _ : state)
        frame(state, target);
    target->release();
}
BENCHMARK(BM_RenderTextureSprites)->Unit(benchmark::kMicrosecond);

// 100 motion streaks, each with a moving head.
void BM_MotionStreaks(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::Node* root = tesmo::Node::create();
    root->retain();
    std::vector<tesmo::MotionStreak*> streaks;
    for (int i = 0; i < 100; ++i)
    {
        tesmo::MotionStreak* streak =
            tesmo::MotionStreak::create(0.5f, 1.0f, 8.0f, tesmo::Color3B(255, 255, 255), smallTexture());
        root->addChild(streak);
        streaks.push_back(streak);
    }
    float x = 0.0f;
    for (auto _ : state)
    {
        // The head moves 3 units a frame and jumps back to the start after passing 600: 597, 600,
        // 603, 0, 3. The jump makes one long segment every 202 frames.
        x = x > 600.0f ? 0.0f : x + 3.0f;
        for (size_t i = 0; i < streaks.size(); ++i)
        {
            streaks[i]->setPosition(x, static_cast<float>(i * 9));
            // Nothing here runs a scheduler, so each streak is advanced by hand with a fixed step
            // of a sixtieth of a second, after its head has moved.
            streaks[i]->update(1.0f / 60.0f);
        }
        frame(state, root);
    }
    root->release();
}
BENCHMARK(BM_MotionStreaks)->Unit(benchmark::kMicrosecond);

// 1,000 radial progress timers given a new percentage every frame.
void BM_RadialProgressTimers(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::Node* root = tesmo::Node::create();
    root->retain();
    std::vector<tesmo::ProgressTimer*> timers;
    for (int i = 0; i < 1000; ++i)
    {
        tesmo::ProgressTimer* timer = tesmo::ProgressTimer::create(tesmo::Sprite::createWithTexture(smallTexture()));
        timer->setPosition(static_cast<float>(i % 64 * 10), static_cast<float>(i / 64 * 10));
        root->addChild(timer);
        timers.push_back(timer);
    }
    float percentage = 0.0f;
    for (auto _ : state)
    {
        // Runs 0.5, 1.0 and so on up to 100 and then starts again at 0.5, so the value differs
        // from the last one in every frame and no call sets an unchanged percentage.
        percentage = percentage >= 100.0f ? 0.5f : percentage + 0.5f;
        for (tesmo::ProgressTimer* timer : timers)
            timer->setPercentage(percentage);
        frame(state, root);
    }
    root->release();
}
BENCHMARK(BM_RadialProgressTimers)->Unit(benchmark::kMicrosecond);

// Reading a 1024 x 1024 render texture back as an image.
void BM_RenderTextureNewImage(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::RenderTexture* target = tesmo::RenderTexture::create(1024, 1024);
    if (target == nullptr)
    {
        state.SkipWithError("no render texture");
        return;
    }
    target->retain();
    for (auto _ : state)
    {
        // The caller owns the image and releases it inside the timed loop; otherwise every
        // iteration would keep another 1024 x 1024 image in memory.
        tesmo::Image* image = target->newImage();
        benchmark::DoNotOptimize(image);
        if (image != nullptr)
            image->release();
    }
    target->release();
}
BENCHMARK(BM_RenderTextureNewImage)->Unit(benchmark::kMillisecond);

} // namespace
