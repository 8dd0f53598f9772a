#include "BenchDirector.h"
#include "core/AutoreleasePool.h"
#include "core/Configuration.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "platform/linux/GLSurface.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/VertexTypes.h"

#include "AllocationCounter.h"
#include "BenchSurface.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace
{

// Keeps the measuring thread on the CPU it runs on while it lives, so that no frame starts on a
// CPU whose caches another thread just used: that would measure the scheduler, not the engine.
class ScopedPinToThisCpu
{
public:
    ScopedPinToThisCpu()
    {
        const int cpu = sched_getcpu();
        _saved = cpu >= 0 && pthread_getaffinity_np(pthread_self(), sizeof(_before), &_before) == 0;
        if (!_saved)
            return;
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(cpu, &only);
        pthread_setaffinity_np(pthread_self(), sizeof(only), &only);
    }
    ~ScopedPinToThisCpu()
    {
        if (_saved)
            pthread_setaffinity_np(pthread_self(), sizeof(_before), &_before);
    }
    ScopedPinToThisCpu(const ScopedPinToThisCpu&) = delete;
    ScopedPinToThisCpu& operator=(const ScopedPinToThisCpu&) = delete;

private:
    cpu_set_t _before{};
    bool _saved = false;
};



// What a sprite does each frame: one quad command with its own quad in local space.
class QuadNode : public tesmo::Node
{
public:
    static QuadNode* create(GLuint texture, tesmo::GLProgramState* state)
    {
        auto* node = new QuadNode();
        node->_texture = texture;
        node->setGLProgramState(state);
        node->setContentSize(tesmo::Size(1, 1));
        const tesmo::Color4B white(255, 255, 255, 255);
        node->_quad.tl = {tesmo::Vec3(0, 1, 0), white, tesmo::Tex2F(0, 1)};
        node->_quad.bl = {tesmo::Vec3(0, 0, 0), white, tesmo::Tex2F(0, 0)};
        node->_quad.tr = {tesmo::Vec3(1, 1, 0), white, tesmo::Tex2F(1, 1)};
        node->_quad.br = {tesmo::Vec3(1, 0, 0), white, tesmo::Tex2F(1, 0)};
        node->autorelease();
        return node;
    }

    void draw(tesmo::Renderer* renderer, const tesmo::Mat4& transform, uint32_t /*flags*/) override
    {
        _command.init(getGlobalZOrder(), _texture, getGLProgramState(), tesmo::BlendFunc::ALPHA_PREMULTIPLIED,
                      &_quad, 1, transform);
        renderer->addCommand(&_command);
    }

private:
    GLuint _texture = 0;
    tesmo::V3F_C4B_T2F_Quad _quad;
    tesmo::QuadCommand _command;
};

// Visit and render of range(0) quad nodes under one root, per frame; range(1) alternates between
// two textures from node to node; range(2) selects vertex-array mode; range(3) skips the draw
// calls. glFinish stays outside the timed span; every GL call the renderer makes is inside it.
void BM_VisitAndRender(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr)
    {
        state.SkipWithError("no GL surface");
        return;
    }
    const auto quads = static_cast<int>(state.range(0));
    const bool alternating = state.range(1) != 0;
    const bool vertexArrays = state.range(2) != 0;
    // The software GL driver shades and rasterises on this thread inside the draw calls; this
    // mode leaves them out to show the engine's own share.
    const bool withoutDrawing = state.range(3) != 0;

    tesmo::Director::getInstance();
    tesmo::Configuration* configuration = tesmo::Configuration::getInstance();
    configuration->gatherGPUInfo();
    const tesmo::Configuration::Capabilities probed = configuration->getCapabilities();
    if (vertexArrays && !probed.supportsShareableVAO)
    {
        state.SkipWithError("no vertex array objects");
        return;
    }
    tesmo::Configuration::Capabilities mode = probed;
    mode.supportsShareableVAO = vertexArrays;
    configuration->setCapabilitiesForTesting(mode);
    tesmo::GL::invalidateStateCache();

    std::array<GLuint, 2> textures{};
    glGenTextures(2, textures.data());
    const std::array<std::uint8_t, 16> white{255, 255, 255, 255, 255, 255, 255, 255,
                                             255, 255, 255, 255, 255, 255, 255, 255};
    for (GLuint texture : textures)
    {
        tesmo::GL::bindTexture2D(texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    }
    tesmo::GLProgramState* sprites = tesmo::GLProgramState::getOrCreateWithGLProgramName(
        tesmo::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);

    auto renderer = std::make_unique<tesmo::Renderer>();
    renderer->initGLView();
    tesmo::Node* root = tesmo::Node::create();
    root->retain();
    for (int i = 0; i < quads; ++i)
    {
        QuadNode* node = QuadNode::create(textures[alternating ? i % 2 : 0], sprites);
        node->setPosition(tesmo::Vec2(static_cast<float>(i % 256), static_cast<float>((i / 256) % 256)));
        root->addChild(node);
    }
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();

    const tesmo::GLCallTable driver = tesmo::glCalls;
    tesmo::bench::UploadCounter uploads(tesmo::bench::UploadCounter::Targets::All);
    if (withoutDrawing)
        tesmo::glCalls.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
    // The first frame computes every transform; the measured ones reuse them, as static sprites do.
    root->visit(renderer.get(), tesmo::Mat4::IDENTITY, 0);
    renderer->render();
    glFinish();

    const ScopedPinToThisCpu pinned;
    using Clock = std::chrono::steady_clock;
    Clock::duration visitTime{};
    Clock::duration renderTime{};
    size_t frames = 0;
    size_t allocations = 0;
    uploads.reset();
    for (auto _ : state)
    {
        const size_t allocationsBefore = tesmo::bench::allocationCount();
        const auto start = Clock::now();
        root->visit(renderer.get(), tesmo::Mat4::IDENTITY, 0);
        const auto visited = Clock::now();
        renderer->render();
        renderTime += Clock::now() - visited;
        visitTime += visited - start;
        allocations += tesmo::bench::allocationCount() - allocationsBefore;
        ++frames;
        // The driver's work on the frame, and the next frame's clear, stay outside the span.
        state.PauseTiming();
        glFinish();
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        state.ResumeTiming();
    }
    tesmo::glCalls = driver;

    const double perFrame = frames > 0 ? 1.0 / static_cast<double>(frames) : 0.0;
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
    state.counters["uploaded_bytes"] = static_cast<double>(uploads.bytes()) * perFrame;
    state.counters["allocations"] = static_cast<double>(allocations) * perFrame;
    const double perQuad = 1.0 / (static_cast<double>(quads) * static_cast<double>(frames > 0 ? frames : 1));
    state.counters["visit_ns_per_quad"] =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(visitTime).count()) *
        perQuad;
    state.counters["render_ns_per_quad"] =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(renderTime).count()) *
        perQuad;
    state.counters["ns_per_quad"] =
        benchmark::Counter(static_cast<double>(quads) * static_cast<double>(frames),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(std::string(alternating ? "alternating" : "one material") +
                   (vertexArrays ? ", vertex arrays" : ", buffers") +
                   (withoutDrawing ? ", draws skipped" : ""));

    root->release();
    renderer.reset();
    for (GLuint texture : textures)
        tesmo::GL::deleteTexture(texture);
    configuration->setCapabilitiesForTesting(probed);
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_VisitAndRender)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"quads", "alternating", "vao", "no_draw"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Renderer::render alone over range(0) quad commands of one material that stay queued
// every frame; draw calls skipped, so the time is the walk, the transforms and the upload.
void BM_RenderOnly(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr)
    {
        state.SkipWithError("no GL surface");
        return;
    }
    const auto count = static_cast<size_t>(state.range(0));
    tesmo::Director::getInstance();
    tesmo::Configuration::getInstance()->gatherGPUInfo();
    tesmo::GL::invalidateStateCache();
    tesmo::GLProgramState* sprites = tesmo::GLProgramState::getOrCreateWithGLProgramName(
        tesmo::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    std::vector<tesmo::V3F_C4B_T2F_Quad> quads(count);
    std::vector<tesmo::QuadCommand> commands(count);
    for (size_t i = 0; i < count; ++i)
        commands[i].init(0.0f, 1, sprites, tesmo::BlendFunc::DISABLE, &quads[i], 1, tesmo::Mat4::IDENTITY);
    auto renderer = std::make_unique<tesmo::Renderer>();
    renderer->initGLView();
    const tesmo::GLCallTable driver = tesmo::glCalls;
    tesmo::glCalls.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
    for (auto _ : state)
    {
        for (auto& command : commands)
            renderer->addCommand(&command);
        renderer->render();
    }
    tesmo::glCalls = driver;
    state.counters["ns_per_quad"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Taking and giving back a render queue while many groups (layouts, clipping nodes) live: the
// cost must not grow with their number.
void BM_GroupIDWithLiveGroups(benchmark::State& state)
{
    tesmo::Renderer renderer;
    tesmo::GroupCommandManager* manager = renderer.getGroupCommandManager();
    for (int64_t i = 0; i < state.range(0); ++i)
        manager->getGroupID();
    for (auto _ : state)
    {
        const int groupID = manager->getGroupID();
        benchmark::DoNotOptimize(groupID);
        manager->releaseGroupID(groupID);
    }
}
BENCHMARK(BM_GroupIDWithLiveGroups)->Arg(1000)->Arg(64000);

} // namespace
