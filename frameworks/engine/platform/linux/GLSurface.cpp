#include "platform/linux/GLSurface.h"

#include "core/Log.h"
#include "platform/linux/GLErrors.h"
#include "platform/linux/VideoSystem.h"

#include <GLES2/gl2.h>
#include <SDL.h>

namespace tesmo::platform
{

namespace
{

constexpr int kColourBits = 8;
constexpr int kDepthBits = 24;
constexpr int kStencilBits = 8;

bool isValidSide(int side)
{
    return side >= 1 && side <= SurfaceSettings::kMaxSide;
}

// SDL keeps these per process, so they are set before every window and context.
void requestSurfaceAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, kColourBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, kColourBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, kColourBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, kColourBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, kStencilBits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

SDL_Window* openWindow(const std::string& title, int width, int height, bool windowed)
{
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (windowed)
        flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window == nullptr)
        log("Cannot open a %dx%d window: %s", width, height, SDL_GetError());
    return window;
}

// Every surface draws with one context, so that a texture, buffer, program or vertex array made
// while one view is current stays valid, and keeps its name, under any other: objects that
// outlive the view they were made under are the engine's caches and nodes. Made with the first
// surface, deleted with the last.
struct SharedContext
{
    SDL_GLContext context = nullptr;
    int surfaces = 0;
};

SharedContext& sharedContext()
{
    static SharedContext shared;
    return shared;
}

} // namespace

std::unique_ptr<GLSurface> GLSurface::create(const SurfaceSettings& settings)
{
    if (!isValidSide(settings.width) || !isValidSide(settings.height))
    {
        log("Cannot open a %dx%d surface: each side must be 1..%d pixels", settings.width, settings.height,
            SurfaceSettings::kMaxSide);
        return nullptr;
    }
    if (!VideoSystem::start(settings.window))
        return nullptr;
    bool windowed = VideoSystem::isWindowed();
    requestSurfaceAttributes();
    SDL_Window* window = openWindow(settings.title, settings.width, settings.height, windowed);
    if (window == nullptr)
        return nullptr;
    SharedContext& shared = sharedContext();
    if (shared.context == nullptr)
        shared.context = SDL_GL_CreateContext(window);
    if (shared.context == nullptr)
    {
        log("OpenGL ES 2.O is required. (%s)", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    ++shared.surfaces;
    std::unique_ptr<GLSurface> surface(new GLSurface(window, shared.context, windowed));
    surface->title_ = settings.title;
    if (!surface->makeCurrent())
        return nullptr;
    // The frame driver paces frames; a blocking swap would only delay its ticks.
    SDL_GL_SetSwapInterval(0);
    if (!windowed)
        surface->frames_ = std::make_unique<FrameFences>();
    surface->readBufferBits();
    reportGLErrors("GLSurface::create", __LINE__);
    return surface;
}

GLSurface::GLSurface(SDL_Window* window, void* context, bool windowed)
    : window_(window), context_(context), windowed_(windowed)
{
}

GLSurface::~GLSurface()
{
    frames_.reset();
    if (SDL_GL_GetCurrentWindow() == window_)
        SDL_GL_MakeCurrent(window_, nullptr);
    SDL_DestroyWindow(window_);
    SharedContext& shared = sharedContext();
    if (--shared.surfaces > 0)
        return;
    SDL_GL_DeleteContext(shared.context);
    shared.context = nullptr;
}

bool GLSurface::makeCurrent()
{
    if (SDL_GL_MakeCurrent(window_, context_) != 0)
    {
        log("Cannot make the GL context current: %s", SDL_GetError());
        return false;
    }
    return true;
}

void GLSurface::swapBuffers()
{
    if (windowed_)
    {
        SDL_GL_SwapWindow(window_);
        return;
    }
    // Nothing shows an offscreen surface: its buffer is a pbuffer, whose swap EGL defines as doing
    // nothing, yet Mesa's swap path keeps a few kilobytes every call. The frame stays in the buffer,
    // where read-backs find it; it is handed to the driver, and waited for a frame later, as a
    // window's swap would.
    frames_->frameDone();
}

int GLSurface::getPixelWidth() const
{
    int width = 0;
    SDL_GL_GetDrawableSize(window_, &width, nullptr);
    return width;
}

int GLSurface::getPixelHeight() const
{
    int height = 0;
    SDL_GL_GetDrawableSize(window_, nullptr, &height);
    return height;
}

float GLSurface::getPixelsPerWindowUnit() const
{
    int windowWidth = 0;
    SDL_GetWindowSize(window_, &windowWidth, nullptr);
    if (windowWidth <= 0)
        return 1.0f;
    return static_cast<float>(getPixelWidth()) / static_cast<float>(windowWidth);
}

std::uint32_t GLSurface::getWindowId() const
{
    return SDL_GetWindowID(window_);
}

bool GLSurface::resize(int width, int height)
{
    if (!isValidSide(width) || !isValidSide(height))
    {
        log("Cannot resize the surface to %dx%d: each side must be 1..%d pixels", width, height,
            SurfaceSettings::kMaxSide);
        return false;
    }
    if (width == getPixelWidth() && height == getPixelHeight())
        return makeCurrent();
    return windowed_ ? resizeWindow(width, height) : resizeOffscreen(width, height);
}

bool GLSurface::resizeWindow(int width, int height)
{
    SDL_SetWindowSize(window_, width, height);
    // The window system may pick another size; the drawable follows it at the next make-current.
    return makeCurrent();
}

bool GLSurface::resizeOffscreen(int width, int height)
{
    // An offscreen window's buffer has a fixed size, so a new window of the new size
    // takes over the same context (and with it every GL object).
    requestSurfaceAttributes();
    SDL_Window* replacement = openWindow(title_, width, height, false);
    if (replacement == nullptr)
        return false;
    if (SDL_GL_MakeCurrent(replacement, context_) != 0)
    {
        log("Cannot move the GL context to a %dx%d surface: %s", width, height, SDL_GetError());
        SDL_DestroyWindow(replacement);
        makeCurrent();
        return false;
    }
    SDL_DestroyWindow(window_);
    window_ = replacement;
    return true;
}

void GLSurface::readBufferBits()
{
    GLint depth = 0;
    GLint stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    depthBits_ = depth;
    stencilBits_ = stencil;
    if (depthBits_ < kDepthBits || stencilBits_ < kStencilBits)
        log("The surface has %d depth and %d stencil bits, fewer than the %d and %d asked for", depthBits_,
            stencilBits_, kDepthBits, kStencilBits);
}

} // namespace tesmo::platform
