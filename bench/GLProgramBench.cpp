/*
 * Times GL calls that change nothing, a matrix uniform sent again and a texture bound again, both
 * through the engine's caching layer and straight to GL. The two matrix runs share one program,
 * built on first use, and look its uniform location up before the loop so that just the send is
 * timed. Each benchmark needs the shared surface and skips with an error when there is none.
 */
#include "core/math/Mat4.h"
#include "platform/linux/GLSurface.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

#include <GLES2/gl2.h>
#include "BenchSurface.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{


// The lambda runs on the first call only and its result is kept even when null, so a failed build
// is not tried again. Callers test the surface first, and the short-circuit || keeps the build
// from running without one.
tesmo::GLProgram* matrixProgram()
{
    static tesmo::GLProgram* program = []
    {
        tesmo::GLProgram* built = tesmo::GLProgram::createWithByteArrays(
            "attribute vec4 a_position; void main() { gl_Position = CC_MVPMatrix * a_position; }",
            "void main() { gl_FragColor = vec4(1.0); }");
        // No release matches this retain, so the static pointer stays valid between benchmarks.
        if (built != nullptr)
            built->retain();
        return built;
    }();
    return program;
}

// Re-sending an unchanged matrix: a lookup and a byte comparison, no GL call.
void BM_UnchangedMatrixThroughTheValueCache(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr || matrixProgram() == nullptr)
    {
        state.SkipWithError("no GL surface");
        return;
    }
    tesmo::GLProgram* program = matrixProgram();
    program->use();
    const GLint location = program->getBuiltinUniformLocation(tesmo::GLProgram::UNIFORM_MVP_MATRIX);
    for (auto _ : state)
        program->setUniformLocationWithMatrix4fv(location, tesmo::Mat4::IDENTITY.m, 1);
}
BENCHMARK(BM_UnchangedMatrixThroughTheValueCache);

// The same send straight to GL, every time: what the cache saves.
void BM_UnchangedMatrixStraightToGL(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr || matrixProgram() == nullptr)
    {
        state.SkipWithError("no GL surface");
        return;
    }
    tesmo::GLProgram* program = matrixProgram();
    program->use();
    const GLint location = program->getBuiltinUniformLocation(tesmo::GLProgram::UNIFORM_MVP_MATRIX);
    for (auto _ : state)
        glUniformMatrix4fv(location, 1, GL_FALSE, tesmo::Mat4::IDENTITY.m);
}
BENCHMARK(BM_UnchangedMatrixStraightToGL);

// Repeated binds of the bound texture through the state cache, against GL itself.
void BM_RepeatedTextureBind(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr)
    {
        state.SkipWithError("no GL surface");
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    const bool throughCache = state.range(0) != 0;
    // Bound once before the clock starts, so that even the first timed bind is a repeat.
    tesmo::GL::bindTexture2D(texture);
    for (auto _ : state)
    {
        if (throughCache)
            tesmo::GL::bindTexture2D(texture);
        else
            glBindTexture(GL_TEXTURE_2D, texture);
    }
    tesmo::GL::deleteTexture(texture);
    state.SetLabel(throughCache ? "state cache" : "GL");
}
BENCHMARK(BM_RepeatedTextureBind)->Arg(1)->Arg(0);

} // namespace
