/*
 * Measures the CPU cost of visiting and rendering a crowd of nine-slice sprites that share one
 * white texture. Setup draws one full frame through the real driver, then the timed loop runs with
 * the draw call stubbed out in the global GL table. The table has to be put back before the
 * function ends, since later benchmarks in the process draw through it.
 */
#include "BenchDirector.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "extensions/Scale9Sprite.h"
#include "renderer/GLCallTable.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

constexpr int kNineSliceSprites = 1000;

tesmo::Texture2D* nineSliceTexture()
{
    // Built on the first call, so that call must come after the view check, when GL is ready; the
    // texture is never released and serves both runs.
    static tesmo::Texture2D* texture = []
    {
        const std::vector<unsigned char> pixels(24 * 24 * 4, 0xFF);
        auto* made = new tesmo::Texture2D();
        made->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), tesmo::Texture2D::PixelFormat::RGBA8888,
                           24, 24, tesmo::Size(24, 24));
        return made;
    }();
    return texture;
}

// Visit plus render of 1,000 nine-slice sprites, still (0) or each given a new preferred size
// before every frame (1), which lays its nine slices out again; the GL driver's own work stays
// outside, as in the sprite benchmark. CPU time.
void BM_NineSliceFrame(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const bool resized = state.range(0) != 0;
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    tesmo::SpriteFrame* frame = tesmo::SpriteFrame::createWithTexture(nineSliceTexture(), tesmo::Rect(0, 0, 24, 24));
    tesmo::Node* root = tesmo::Node::create();
    // The pool is cleared below, so this reference keeps the root alive, and through it the
    // sprites that the vector holds as bare pointers.
    root->retain();
    std::vector<tesmo::extension::Scale9Sprite*> sprites;
    sprites.reserve(kNineSliceSprites);
    for (int i = 0; i < kNineSliceSprites; ++i)
    {
        auto* sprite = tesmo::extension::Scale9Sprite::createWithSpriteFrame(frame, tesmo::Rect(8, 8, 8, 8));
        sprite->setPreferredSize(tesmo::Size(40, 30));
        // The coordinate pairs repeat only after 1,800 steps, so no two sprites coincide; sprite
        // 17 lands at (29, 1).
        sprite->setPosition(static_cast<float>((i * 37) % 600), static_cast<float>((i * 53) % 900));
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    root->visit(renderer, tesmo::Mat4::IDENTITY, 0);
    renderer->render();
    glFinish();

    const tesmo::GLCallTable driver = tesmo::glCalls;
    tesmo::glCalls.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
    float width = 40.0f;
    for (auto _ : state)
    {
        if (resized)
        {
            // Starts from the setup width of 40, so the first timed frame already changes to 60
            // and no frame repeats a size.
            width = width == 40.0f ? 60.0f : 40.0f;
            for (tesmo::extension::Scale9Sprite* sprite : sprites)
                sprite->setPreferredSize(tesmo::Size(width, 30.0f));
        }
        root->visit(renderer, tesmo::Mat4::IDENTITY, 0);
        renderer->render();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    tesmo::glCalls = driver;
    // Inverted rate: a 2 ms frame over 1,000 sprites reports 2 µs each.
    state.counters["ns_per_sprite"] =
        benchmark::Counter(static_cast<double>(kNineSliceSprites) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(resized ? "resized every frame" : "still");
    root->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_NineSliceFrame)->Arg(0)->Arg(1)->ArgName("resized")->Unit(benchmark::kMicrosecond);

} // namespace
