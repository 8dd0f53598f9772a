/*
 * Measures what particle systems cost per frame and what it costs to create one from a property
 * list with an embedded image. The frame benchmark builds its emitters, runs them until they are
 * populated, and then counts uploads, allocations and particles with drawing stubbed out in the
 * global GL call table, which it restores afterwards. The loading benchmark first makes its own
 * image text by PNG encoding, zlib compression and base64. Both need the director's view and clear
 * the autorelease pool, so objects do not pile up between cases.
 */
#include "BenchDirector.h"
#include "AllocationCounter.h"
#include "../frameworks/tools/PngEncoding.h"

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Value.h"
#include "effects/ParticleBatchNode.h"
#include "effects/ParticleExplosion.h"
#include "effects/ParticleFire.h"
#include "effects/ParticleRain.h"
#include "effects/ParticleTextureLoader.h"
#include "platform/ios/GLView.h"
#include "renderer/GLCallTable.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace
{

constexpr float kFrame = 1.0f / 60.0f;

using tesmo::bench::directorWithView;


// The emitters of one case, under one root, warmed up to a steady state.
struct Scene
{
    // Holds a reference taken by makeScene; whoever receives the scene must release it.
    tesmo::Node* root = nullptr;
    // Not owned: each entry is either the root itself or a child that the root keeps alive.
    std::vector<tesmo::ParticleSystem*> systems;
    long long particles = 0;
};

Scene makeScene(int kind)
{
    Scene scene;
    if (kind == 3)
    {
        // The texture comes from a temporary fire, so that the batch uses the one its children are
        // made with. The capacity of 10,000 is exactly 20 emitters of 500 particles.
        auto* batch = tesmo::ParticleBatchNode::createWithTexture(tesmo::ParticleFire::create()->getTexture(), 10000);
        for (int i = 0; i < 20; ++i)
        {
            tesmo::ParticleFire* fire = tesmo::ParticleFire::createWithTotalParticles(500);
            fire->setPosition(static_cast<float>(i * 30), 100.0f);
            batch->addChild(fire);
            scene.systems.push_back(fire);
        }
        scene.root = batch;
    }
    else
    {
        tesmo::ParticleSystem* system = nullptr;
        if (kind == 0)
            system = tesmo::ParticleFire::create();
        else if (kind == 1)
            system = tesmo::ParticleExplosion::create();
        else
            system = tesmo::ParticleRain::create();
        scene.root = system;
        scene.systems.push_back(system);
    }
    // The created nodes are autoreleased, and the benchmark clears the pool before measuring;
    // without this reference the scene would be gone by then.
    scene.root->retain();
    return scene;
}

// The index must be 0 to 3, in the order of makeScene's cases and of the registered range; nothing
// checks it.
const char* kindName(int kind)
{
    static const char* names[] = {"Fire 250", "Explosion 700", "Rain 1000", "20 x 500 in a batch node"};
    return names[kind];
}

// One frame per iteration: every emitter's update (moves, quad writes, standalone uploads), then
// the visit and render that submit and upload the batch. The driver's draws are skipped.
void BM_ParticleFrame(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const auto kind = static_cast<int>(state.range(0));
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    Scene scene = makeScene(kind);
    // 120 steps of a sixtieth are two simulated seconds, time for the emitters to fill before
    // anything is counted.
    for (int i = 0; i < 120; ++i)
    {
        for (tesmo::ParticleSystem* system : scene.systems)
            system->update(kFrame);
    }
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    // One untimed frame takes the first-use work of visiting and rendering out of the figures.
    scene.root->visit(renderer, tesmo::Mat4::IDENTITY, 0);
    renderer->render();

    // Saved before the draw entry is replaced, since the table is global and later benchmarks need
    // the real functions back.
    const tesmo::GLCallTable driver = tesmo::glCalls;
    tesmo::bench::UploadCounter uploads(tesmo::bench::UploadCounter::Targets::VertexBuffersOnly);
    tesmo::glCalls.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
    uploads.reset();
    long long frames = 0;
    long long particles = 0;
    const size_t allocationsBefore = tesmo::bench::allocationCount();
    for (auto _ : state)
    {
        for (tesmo::ParticleSystem* system : scene.systems)
        {
            system->update(kFrame);
            particles += system->getParticleCount();
        }
        scene.root->visit(renderer, tesmo::Mat4::IDENTITY, 0);
        renderer->render();
        ++frames;
        // The explosion bursts once: start it again before its particles are all gone.
        if (kind == 1 && frames % 120 == 0)
            scene.systems[0]->resetSystem();
    }
    const size_t allocations = tesmo::bench::allocationCount() - allocationsBefore;
    tesmo::glCalls = driver;
    // Avoids dividing by zero if no frame ran.
    const double frameCount = frames > 0 ? static_cast<double>(frames) : 1.0;
    state.counters["uploaded_bytes"] = static_cast<double>(uploads.bytes()) / frameCount;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / frameCount;
    // An inverted rate is seconds per particle: 1,000,000 particle updates in 0.02 s give 20 ns.
    // Particles are summed after each update, so the figure follows the live count, not the
    // capacity.
    state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(particles),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(kindName(kind));
    scene.root->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_ParticleFrame)->DenseRange(0, 3)->ArgName("kind")->Unit(benchmark::kMicrosecond);

// Builds the text in the order a loader has to undo: pixels to PNG, PNG to a zlib stream, stream
// to base64.
std::string embeddedImageText(int size)
{
    pngencoding::Pixels rgba(static_cast<size_t>(size * size * 4));
    // The cast keeps the low eight bits, so the pattern wraps: i = 9 gives 279, stored as 23.
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>(i * 31);
    std::string png;
    pngencoding::encodePng(rgba, size, size, png);
    // compressBound gives the worst-case size. compress2 takes it as the capacity and overwrites
    // it with the real length, to which the buffer is then cut.
    uLongf length = compressBound(static_cast<uLong>(png.size()));
    std::vector<unsigned char> packed(length);
    compress2(packed.data(), &length, reinterpret_cast<const Bytef*>(png.data()), static_cast<uLong>(png.size()),
              Z_BEST_COMPRESSION);
    packed.resize(length);
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap around for an unsigned size below 2.
    for (; i + 2 < packed.size(); i += 3)
    {
        // Three bytes become four 6-bit indices, highest first: 77, 97, 110 give 19, 22, 5, 46,
        // which is "TWFu".
        const unsigned value = (packed[i] << 16) | (packed[i + 1] << 8) | packed[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            text.push_back(alphabet[(value >> shift) & 63]);
    }
    const size_t left = packed.size() - i;
    if (left > 0)
    {
        // One or two leftover bytes are padded with zero bits and the text with '=' to four
        // characters: 77 alone gives "TQ==", 77 and 97 give "TWE=".
        const unsigned value = (packed[i] << 16) | (left == 2 ? packed[i + 1] << 8 : 0);
        text.push_back(alphabet[(value >> 18) & 63]);
        text.push_back(alphabet[(value >> 12) & 63]);
        text.push_back(left == 2 ? alphabet[(value >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

// A list embedding a 64 x 64 image: decoded and uploaded (fresh, 0) or found in the cache (1).
void BM_LoadEmbeddedList(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const bool cached = state.range(0) != 0;
    const tesmo::ValueMap list{{"maxParticles", tesmo::Value(100)},
                               {"particleLifespan", tesmo::Value(1.0f)},
                               {"textureImageData", tesmo::Value(embeddedImageText(64))}};
    tesmo::TextureCache* cache = tesmo::Director::getInstance()->getTextureCache();
    for (auto _ : state)
    {
        // The copy is made inside the timed span, so fresh and cached runs both carry its cost.
        tesmo::ValueMap copy = list;
        tesmo::ParticleSystemQuad* system = tesmo::ParticleSystemQuad::create(copy);
        // The check, the cache removal and the destruction of the system stay out of the measured
        // time.
        state.PauseTiming();
        if (system == nullptr || system->getTexture() == nullptr)
            state.SkipWithError("the list did not load");
        // Forces the next pass to decode and upload again. It has to come before the pool is
        // cleared, while the system that names the texture still exists.
        if (!cached && system != nullptr && system->getTexture() != nullptr)
            cache->removeTexture(system->getTexture());
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetLabel(cached ? "cached" : "fresh");
}
BENCHMARK(BM_LoadEmbeddedList)->Arg(0)->Arg(1)->ArgName("cached")->Unit(benchmark::kMicrosecond);

} // namespace
