/*
 * Wraps one GLSurface as the view's drawing target: create() makes the surface, and resizing,
 * making current and presenting are passed on to it. The backing size is a cached copy of the
 * surface's pixel size, so it is read again after creation and after each resize.
 */
#include "platform/ios/CCES2Renderer.h"

#include "core/StringUtils.h"
#include "platform/linux/GLErrors.h"
#include "platform/linux/GLSurface.h"

#include <cstdint>

namespace tesmo
{

std::unique_ptr<CCES2Renderer> CCES2Renderer::create(GLenum depthFormat, GLenum pixelFormat,
                                                     void* /*sharegroup*/, bool /*multiSampling*/,
                                                     unsigned int /*numberOfSamples*/, int width, int height)
{
    // The environment's settings are loaded first so that the caller's width and height replace
    // theirs; the depth and pixel formats are only recorded in the renderer.
    platform::SurfaceSettings settings = platform::SurfaceSettings::fromEnvironment();
    settings.width = width;
    settings.height = height;
    std::unique_ptr<platform::GLSurface> surface = platform::GLSurface::create(settings);
    if (surface == nullptr)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<CCES2Renderer> renderer(new CCES2Renderer(std::move(surface), depthFormat, pixelFormat));
    renderer->readBackingSize();
    platform::reportGLErrors("CCES2Renderer::create", __LINE__);
    return renderer;
}

CCES2Renderer::CCES2Renderer(std::unique_ptr<platform::GLSurface> context, GLenum depthFormat,
                             GLenum pixelFormat)
    : _depthFormat(depthFormat), _pixelFormat(pixelFormat), _context(std::move(context))
{
}

// The surface leaves no context current when it was the current one.
CCES2Renderer::~CCES2Renderer() = default;

bool CCES2Renderer::resizeFromLayer(int width, int height)
{
    const bool resized = _context->resize(width, height);
    // Read whether or not the resize succeeded, so the cache follows the surface, not the size
    // asked for.
    readBackingSize();
    platform::reportGLErrors("CCES2Renderer::resizeFromLayer", __LINE__);
    return resized;
}

void CCES2Renderer::readBackingSize()
{
    _backingWidth = _context->getPixelWidth();
    _backingHeight = _context->getPixelHeight();
}

Size CCES2Renderer::backingSize() const
{
    return {static_cast<float>(_backingWidth), static_cast<float>(_backingHeight)};
}

std::string CCES2Renderer::description() const
{
    // %08X takes an unsigned int, so a 64-bit address keeps only its low 32 bits: 0x7F0012345678
    // prints as 12345678.
    return StringUtils::format("<CCES2Renderer = %08X | size = %ix%i>",
                               static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(this)),
                               _backingWidth, _backingHeight);
}

bool CCES2Renderer::makeCurrent()
{
    return _context->makeCurrent();
}

void CCES2Renderer::present()
{
    _context->swapBuffers();
}

} // namespace tesmo
