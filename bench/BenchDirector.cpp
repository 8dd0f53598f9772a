/*
 * Gives benchmarks a Director with a GL view, switches its running scene, and counts uploaded
 * bytes by swapping two entries of glCalls for functions that add up sizes and forward the call.
 * The counts and saved pointers are file-wide, so just one UploadCounter may be alive at a time: a
 * second would save the counting functions as the originals, and they would then call themselves.
 */
#include "BenchDirector.h"

#include "core/Director.h"
#include "core/Scene.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/GLView.h"
#include "renderer/GLCallTable.h"

namespace tesmo::bench
{
namespace
{

size_t g_uploadedBytes = 0;
bool g_vertexBuffersOnly = false;
void (*g_bufferData)(GLenum, GLsizeiptr, const void*, GLenum) = nullptr;
void (*g_bufferSubData)(GLenum, GLintptr, GLsizeiptr, const void*) = nullptr;

bool counted(GLenum target)
{
    return !g_vertexBuffersOnly || target == GL_ARRAY_BUFFER;
}

void countingBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    // The size counts even when data is null: allocating 1,024 bytes and then filling them through
    // glBufferSubData adds 2,048.
    if (counted(target))
        g_uploadedBytes += static_cast<size_t>(size);
    g_bufferData(target, size, data, usage);
}

void countingBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    if (counted(target))
        g_uploadedBytes += static_cast<size_t>(size);
    g_bufferSubData(target, offset, size, data);
}

} // namespace

bool directorWithView()
{
    // A failed creation is remembered as well, so later calls return false without trying again.
    static const bool ready = []
    {
        GLView* view = GLView::createWithRect("tesmo_bench", Rect(0, 0, 640, 960));
        if (view == nullptr)
            return false;
        Director::getInstance()->setOpenGLView(view);
        return true;
    }();
    if (!ready)
        return false;
    // Other benchmarks may have made their own context current meanwhile.
    if (auto* eaglView = static_cast<CCEAGLView*>(Director::getInstance()->getOpenGLView()->getEAGLView()))
        eaglView->makeCurrent();
    return true;
}

void showScene(Scene* scene)
{
    Director* director = Director::getInstance();
    if (director->getRunningScene() == nullptr)
        director->runWithScene(scene);
    else
        director->replaceScene(scene);
    director->mainLoop();
    director->mainLoop();
}

UploadCounter::UploadCounter(Targets targets)
{
    g_vertexBuffersOnly = targets == Targets::VertexBuffersOnly;
    // Saved before the entries are overwritten, since the counting functions forward through these
    // pointers.
    g_bufferData = glCalls.bufferData;
    g_bufferSubData = glCalls.bufferSubData;
    glCalls.bufferData = countingBufferData;
    glCalls.bufferSubData = countingBufferSubData;
    g_uploadedBytes = 0;
}

UploadCounter::~UploadCounter()
{
    glCalls.bufferData = g_bufferData;
    glCalls.bufferSubData = g_bufferSubData;
}

size_t UploadCounter::bytes() const
{
    return g_uploadedBytes;
}

void UploadCounter::reset()
{
    g_uploadedBytes = 0;
}

} // namespace tesmo::bench
