/*
 * Redirects drawing into a texture by queuing commands rather than changing GL at once. beginPass
 * takes a free Pass, pushes marked matrices and opens the pass's own queue; what is added until
 * endPass lands there, between a command that binds the framebuffer and one that puts the former
 * state back. Those commands run later, while the frame is drawn, so the node and its Pass objects
 * must live until then. Open passes of all render textures share one list, oldest first, which
 * lets forgotten ones be closed from outside. Misuse is refused and tallied per frame, so a
 * looping script logs a line once, plus a total.
 */
#include "renderer/RenderTexture.h"

#include "actions/StrongHolds.h"
#include "core/Configuration.h"
#include "core/Director.h"
#include "core/DrawRehearsal.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "core/StringUtils.h"
#include "core/Utils.h"
#include "platform/FileUtils.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/Renderer.h"
#include "renderer/ZeroedPixels.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace tesmo
{
namespace
{

constexpr GLenum kDepth24Stencil8 = 0x88F0;

// Shared ending of the create functions. A failed object is released, so its destructor frees
// whatever the initialisation had made; a good one is autoreleased, and the caller must retain it
// to keep it.
RenderTexture* finishCreate(RenderTexture* texture, bool initialised)
{
    if (texture == nullptr)
        return nullptr;
    if (!initialised)
    {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

} // namespace

RenderTexture* RenderTexture::create(int width, int height)
{
    return create(width, height, Texture2D::PixelFormat::RGBA8888, 0);
}

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format)
{
    return create(width, height, format, 0);
}

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat)
{
    auto* texture = new (std::nothrow) RenderTexture();
    return finishCreate(texture,
                        texture != nullptr && texture->initWithWidthAndHeight(width, height, format, depthStencilFormat));
}

// One begin-to-end of a render texture: the queue it draws through, the commands that open,
// clear and close it, and what it returns to.
struct RenderTexture::Pass
{
    // Lets the static functions, which see only the shared list, reach the texture to notify and
    // close.
    RenderTexture* owner = nullptr;
    GroupCommand group;
    CustomCommand beginCommand;
    CustomCommand clearCommand;
    CustomCommand endCommand;
    ClearValues clear;
    // True from beginPass until leavePass. A closed pass is still not free: its commands wait in
    // the queue until the frame named below is drawn.
    bool open = false;
    // The render pass its commands were queued for; free again once that one is drawn.
    uint64_t queuedForRender = 0;
    // The Director's matrices when the pass began, loaded when it opens, and the marks of the stack
    // levels the begin pushed, which its end takes off wherever they have moved to.
    Mat4 projection;
    Mat4 modelView;
    uint64_t projectionMark = 0;
    uint64_t modelViewMark = 0;
    // Read when the pass opens in the frame's draw, put back when it closes.
    GLint returnFramebuffer = 0;
    std::array<GLint, 4> returnViewport{};
    Mat4 returnProjection;
    Mat4 returnModelView;
};

namespace
{

bool isFinite(const Rect& rect)
{
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
           std::isfinite(rect.size.height);
}

// A NaN side fails too, since comparisons with it are false.
bool hasArea(const Rect& rect)
{
    return rect.size.width > 0.0f && rect.size.height > 0.0f;
}

} // namespace

// The passes between begin and end, of all render textures, oldest first because beginPass
// appends. The pointers are not owned: leavePass must take a pass out before its texture goes.
std::vector<RenderTexture::Pass*>& RenderTexture::passesOpen()
{
    static std::vector<Pass*> open;
    return open;
}

size_t RenderTexture::openPassCount()
{
    return passesOpen().size();
}

// Closes the newest passes until `count` are left: with a count of 2 and five open, the fifth,
// fourth and third are ended in that order. The loop ends because endPass takes each one off the
// list.
void RenderTexture::endPassesBegunSince(size_t count)
{
    while (passesOpen().size() > count)
    {
        Pass* newest = passesOpen().back();
        RenderTexture* owner = newest->owner;
        owner->notify(Notice::ClosedAfterFailedCall);
        owner->endPass(*newest);
    }
}

// Has to run before rendering starts: once the renderer is drawing, queue refuses commands, and a
// pass would be left without the command that restores the framebuffer. Newest first, so that
// inner passes close before those around them.
void RenderTexture::closePassesLeftOpen()
{
    while (!passesOpen().empty())
    {
        Pass* newest = passesOpen().back();
        RenderTexture* owner = newest->owner;
        owner->notify(Notice::ClosedLeftOpen);
        owner->endPass(*newest);
    }
}

// Drops a texture from the list once none of its tallies waits for a coming frame; countNotice
// lists it again at its next notice.
void RenderTexture::reportRepeatedLines()
{
    std::erase_if(texturesNoticing(), [](RenderTexture* texture) { return !texture->reportRepeats(false); });
}

// Textures with a tally that may still need its total logged. Not owned: the destructor takes its
// texture out.
std::vector<RenderTexture*>& RenderTexture::texturesNoticing()
{
    static std::vector<RenderTexture*> noticing;
    return noticing;
}

// The wording without particulars. Callers that have a path, a count or rectangles to show ask
// countNotice themselves and log their own line, but the total logged by reportRepeat still uses
// this text.
std::string RenderTexture::noticeText(Notice notice)
{
    switch (notice)
    {
    case Notice::OpenPasses:
        return StringUtils::format("a begin with %zu passes open is refused", kMostOpenPasses);
    case Notice::PassesAFrame:
        return StringUtils::format("a begin past %zu passes in one frame is refused", kMostPassesAFrame);
    case Notice::BeginWhileDrawn:
        return "a begin while the frame is being drawn is ignored";
    case Notice::EndWhileDrawn:
        return "an end while the frame is being drawn is ignored";
    case Notice::EndWithoutBegin:
        return "an end without its begin is ignored";
    case Notice::CrossingEnd:
        return "an end crossing passes begun after it";
    case Notice::ClosedAfterFailedCall:
        return "a begin whose script call failed before its end is closed";
    case Notice::ClosedLeftOpen:
        return "a begin without its end is closed before the frame is drawn";
    case Notice::InitialisedAlready:
        return "the render texture is initialised already";
    case Notice::SpriteRefused:
        return "a sprite that holds the render texture is refused";
    case Notice::ViewportRefused:
        return "a virtual viewport is refused (finite numbers, both rectangles with area)";
    case Notice::SaveOutside:
        return "a save outside the writable folder saves nothing";
    case Notice::QueuedWhileDrawn:
        return "commands cannot be queued while the frame is being drawn";
    case Notice::NothingReadBack:
        return "a save with nothing read back";
    case Notice::WriteFailed:
        return "a save that could not be written";
    case Notice::NoMemoryToRead:
        return "no memory to read back its pixels";
    }
    return {};
}

// Counts the notice and returns true only for the first of its kind in a frame, when the caller
// should log. Three refused begins thus give one line at once and, after the frame, a total of 3
// from reportRepeat.
bool RenderTexture::countNotice(Notice notice)
{
    // The frame a call is made for: the one being drawn, or else the coming one.
    Renderer* renderer = Director::getInstance()->getRenderer();
    // With render pass 7 finished, a call made between frames counts for 8; a call made while 8 is
    // being drawn also counts for 8.
    const uint64_t frame =
        Renderer::currentRenderPass() + (renderer != nullptr && renderer->isRendering() ? 0 : 1);
    NoticeTally& tally = _notices[static_cast<size_t>(notice)];
    if (tally.frame != frame)
    {
        // Not reported yet when the frame it was counted for was never drawn.
        reportRepeat(tally, notice);
        tally.frame = frame;
    }
    if (++tally.count > 1)
        return false;
    // Reached only by the first notice of a count, so a loop of refused calls does not pay for
    // this search.
    if (std::find(texturesNoticing().begin(), texturesNoticing().end(), this) == texturesNoticing().end())
        texturesNoticing().push_back(this);
    return true;
}

void RenderTexture::notify(Notice notice)
{
    if (countNotice(notice))
        log("%s: %s", describe().c_str(), noticeText(notice).c_str());
}

// Logs the totals that are due and returns whether some tally must wait because its frame is not
// drawn yet. The destructor passes true to flush those as well, as there will be no later chance.
bool RenderTexture::reportRepeats(bool anyFrame)
{
    const uint64_t drawn = Renderer::currentRenderPass();
    bool pending = false;
    for (size_t kind = 0; kind < kNoticeKinds; ++kind)
    {
        NoticeTally& tally = _notices[kind];
        if (tally.count == 0)
            continue;
        if (!anyFrame && tally.frame > drawn)
        {
            pending = true;
            continue;
        }
        reportRepeat(tally, static_cast<Notice>(kind));
    }
    return pending;
}

// A count of 1 was logged in full when it happened, so only repeats need a total. The reset to
// zero makes the next notice of this kind a first one again.
void RenderTexture::reportRepeat(NoticeTally& tally, Notice notice)
{
    if (tally.count > 1)
        log("%s: %s: %zu times in that frame", describe().c_str(), noticeText(notice).c_str(), tally.count);
    tally.count = 0;
}

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture()
{
    // Queued commands hold the node, so only a pass begun outside any frame, and left, is open
    // here: its commands go with it, and its queue and matrices leave the stacks.
    for (const std::unique_ptr<Pass>& pass : _passes)
    {
        // Not endPass: that queues a closing command, and queue would retain a node already being
        // destroyed.
        if (pass->open)
            leavePass(*pass);
    }
    // Must come before the texture is released, as describe reads its size.
    reportRepeats(true);
    std::erase(texturesNoticing(), this);
    StrongHolds::noteHeldOutsideChildren(_sprite, nullptr);
    if (_sprite != nullptr)
        _sprite->release();
    if (_texture != nullptr)
        _texture->release();
    if (_textureCopy != nullptr)
        _textureCopy->release();
    // A framebuffer that came with an owner is the owner's to delete; only one generated here is
    // deleted here.
    if (_framebufferOwner != nullptr)
        _framebufferOwner->release();
    else if (_fbo != 0)
        glDeleteFramebuffers(1, &_fbo);
    if (_depthRenderBuffer != 0)
        glDeleteRenderbuffers(1, &_depthRenderBuffer);
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format)
{
    return initWithWidthAndHeight(width, height, format, 0);
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                           GLuint depthStencilFormat)
{
    // A second texture and framebuffer would leak the first and leave its sprite as a second child.
    if (_texture != nullptr || _fbo != 0)
    {
        notify(Notice::InitialisedAlready);
        return false;
    }
    int pw = 0;
    int ph = 0;
    // Also sets the default rectangles that onBegin turns into the viewport.
    if (!pixelSides(width, height, pw, ph))
        return false;
    Configuration* configuration = Configuration::getInstance();

    GLint oldFramebuffer = 0;
    glCalls.getIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
    // Without support for other sizes the sides are rounded up to powers of two: 100 x 60 pixels
    // get a 128 x 64 texture, whose content size stays 100 x 60.
    const int textureWide = configuration->supportsNPOT() ? pw : ccNextPOT(pw);
    const int textureHigh = configuration->supportsNPOT() ? ph : ccNextPOT(ph);
    // Widened before multiplying, so that large sides cannot overflow an int.
    const size_t bytes = static_cast<size_t>(textureWide) * static_cast<size_t>(textureHigh) * 4;
    // Zeros give the texture defined contents before the first pass; GL leaves a texture made
    // without data undefined.
    const ZeroedPixels zeros(bytes);
    if (zeros.data() == nullptr)
    {
        log("RenderTexture: no memory for %d x %d pixels", textureWide, textureHigh);
        return false;
    }

    _pixelFormat = format;
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr || !texture->initWithData(zeros.data(), static_cast<ssize_t>(bytes), format, textureWide,
                                                     textureHigh, Size(static_cast<float>(pw), static_cast<float>(ph))))
    {
        log("RenderTexture: GL cannot make a texture of %d x %d pixels in format %d", textureWide, textureHigh,
            static_cast<int>(format));
        if (texture != nullptr)
            texture->release();
        return false;
    }

    GLint oldRenderBuffer = 0;
    glCalls.getIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderBuffer);
    // The second texture serves only clearCopyTexture, which does nothing when it is null, so a
    // failed allocation here is no failure of the whole.
    if (configuration->checkForGLExtension("GL_QCOM"))
    {
        _textureCopy = new (std::nothrow) Texture2D();
        if (_textureCopy != nullptr)
            _textureCopy->initWithData(zeros.data(), static_cast<ssize_t>(bytes), format, textureWide, textureHigh,
                                       Size(static_cast<float>(pw), static_cast<float>(ph)));
    }

    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    if (depthStencilFormat != 0)
    {
        glGenRenderbuffers(1, &_depthRenderBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, textureWide, textureHigh);
        // A format GL refuses leaves the attachment without storage; the status check below fails.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
        // The packed format keeps depth and stencil in one renderbuffer, so the same one is
        // attached at both points.
        if (depthStencilFormat == kDepth24Stencil8)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
    }
    // Asked while the new framebuffer is still bound, as GL judges the bound one. The former
    // bindings go back before the result is looked at, so both outcomes leave them as they were.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderBuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFramebuffer));
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        log("RenderTexture: the framebuffer is incomplete (0x%x)", status);
        texture->release();
        glDeleteFramebuffers(1, &_fbo);
        // A zeroed id tells the destructor that there is nothing left to delete.
        _fbo = 0;
        if (_depthRenderBuffer != 0)
            glDeleteRenderbuffers(1, &_depthRenderBuffer);
        _depthRenderBuffer = 0;
        return false;
    }

    const bool adopted = adoptTexture(texture);
    // adoptTexture has taken the node's own reference; this drops the one from creation, whether
    // or not a sprite could be made.
    texture->release();
    return adopted;
}

RenderTexture* RenderTexture::createOnFramebuffer(int width, int height, Texture2D* texture,
                                                  GLuint framebuffer, Ref* owner)
{
    auto* made = new (std::nothrow) RenderTexture();
    return finishCreate(made, made != nullptr &&
                                  made->initOnFramebuffer(width, height, texture, framebuffer, owner));
}

// Makes no GL objects: it draws into a framebuffer the caller has made, with `texture` already
// attached to it, or the sprite would not show what is drawn. Holding `owner` keeps that
// framebuffer alive for as long as this node.
bool RenderTexture::initOnFramebuffer(int width, int height, Texture2D* texture, GLuint framebuffer,
                                      Ref* owner)
{
    if (_texture != nullptr || _fbo != 0)
    {
        log("RenderTexture: the render texture is initialised already");
        return false;
    }
    int pw = 0;
    int ph = 0;
    if (texture == nullptr || framebuffer == 0 || owner == nullptr || !pixelSides(width, height, pw, ph))
        return false;
    if (texture->getPixelsWide() < pw || texture->getPixelsHigh() < ph)
    {
        log("RenderTexture: a texture of %d x %d pixels cannot hold %d x %d", texture->getPixelsWide(),
            texture->getPixelsHigh(), pw, ph);
        return false;
    }
    _pixelFormat = texture->getPixelFormat();
    // Taken only after the checks above, so a refused call holds nothing.
    owner->retain();
    _framebufferOwner = owner;
    _fbo = framebuffer;
    return adoptTexture(texture);
}

// Turns a size in points into whole pixels and refuses one that comes to nothing or exceeds GL's
// limit. At a scale of 1.5 a side of 101 gives 151; at 0.5 a side of 1 gives 0 and is refused. On
// success it also sets the default rectangles.
bool RenderTexture::pixelSides(int width, int height, int& pixelsWide, int& pixelsHigh)
{
    if (width <= 0 || height <= 0)
    {
        log("RenderTexture: a render texture of %d x %d has no pixels", width, height);
        return false;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The wider type holds products beyond an int's range, so the limit check below sees the real
    // size.
    const auto wide = static_cast<long long>(static_cast<float>(width) * scale);
    const auto high = static_cast<long long>(static_cast<float>(height) * scale);
    const int maxSide = Configuration::getInstance()->getMaxTextureSize();
    if (wide <= 0 || high <= 0 || (maxSide > 0 && (wide > maxSide || high > maxSide)))
    {
        log("RenderTexture: GL cannot make a texture of %lld x %lld pixels", wide, high);
        return false;
    }
    pixelsWide = static_cast<int>(wide);
    pixelsHigh = static_cast<int>(high);
    // The full rectangle is in points and the viewport in pixels; onBegin uses their quotient as
    // its scale.
    _fullRect = _rtTextureRect = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    _fullviewPort = Rect(0, 0, static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    return true;
}

bool RenderTexture::adoptTexture(Texture2D* texture)
{
    texture->setAliasTexParameters();
    // The node keeps its own reference: a script may give the sprite another texture.
    texture->retain();
    _texture = texture;
    Sprite* sprite = Sprite::createWithTexture(texture);
    if (sprite == nullptr)
        return false;
    setSprite(sprite);
    // GL stores the bottom row first, so the image would stand on its head unflipped.
    _sprite->setFlippedY(true);
    // Blending onto a transparent texture leaves colours already multiplied by alpha; multiplying
    // again on screen would darken translucent edges.
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    _autoDraw = false;
    addChild(_sprite);
    return true;
}

void RenderTexture::setSprite(Sprite* sprite)
{
    // A sprite with this texture below it would keep it alive, and drawing would go round.
    if (!StrongHolds::linkOutsideChildren<Sprite>(this, _sprite, sprite, nullptr))
        notify(Notice::SpriteRefused);
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport)
{
    // The pass divides by the full rectangle and turns the products into pixels.
    if (!std::isfinite(rtBegin.x) || !std::isfinite(rtBegin.y) || !isFinite(fullRect) || !isFinite(fullViewport) ||
        !hasArea(fullRect) || !hasArea(fullViewport))
    {
        if (countNotice(Notice::ViewportRefused))
            log("%s: a virtual viewport from (%g, %g), of (%g, %g, %g, %g) on (%g, %g, %g, %g), is refused "
                "(finite numbers, both rectangles with area)",
                describe().c_str(), static_cast<double>(rtBegin.x), static_cast<double>(rtBegin.y),
                static_cast<double>(fullRect.origin.x), static_cast<double>(fullRect.origin.y),
                static_cast<double>(fullRect.size.width), static_cast<double>(fullRect.size.height),
                static_cast<double>(fullViewport.origin.x), static_cast<double>(fullViewport.origin.y),
                static_cast<double>(fullViewport.size.width), static_cast<double>(fullViewport.size.height));
        return;
    }
    // Only the origin changes; the size from pixelSides stays. onBegin reads these fields while
    // the frame is drawn, so passes already queued for that frame see the new values too.
    _rtTextureRect.origin = rtBegin;
    _fullRect = fullRect;
    _fullviewPort = fullViewport;
}

// Queues `work` to run when the renderer reaches it. Returns false, with the command untouched,
// when there is no renderer or it is already drawing. The command must stay where it is until the
// frame is drawn, as the renderer keeps only its address.
bool RenderTexture::queue(CustomCommand& command, float globalOrder, std::function<void()> work)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer == nullptr || renderer->isRendering())
    {
        notify(Notice::QueuedWhileDrawn);
        return false;
    }
    command.init(globalOrder);
    command.func = std::move(work);
    // Keeps the node, and with it the command, alive until the autorelease pool is next drained,
    // even if a script drops its last reference right after this call.
    retain();
    autorelease();
    renderer->addCommand(&command);
    return true;
}

// Scales the window's projection so that one unit covers as much of the texture as it did of the
// window. With a window 1000 pixels wide and a texture of 250, the ratio is 4 and the box runs
// from -0.25 to 0.25, which stretches x fourfold.
void RenderTexture::adjustProjection()
{
    Director* director = Director::getInstance();
    const Size window = director->getWinSizeInPixels();
    const Size content = _texture->getContentSizeInPixels();
    const float widthRatio = window.width / content.width;
    const float heightRatio = window.height / content.height;
    Mat4 orthoMatrix;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio, 1.0f / heightRatio,
                                      -1.0f, 1.0f, &orthoMatrix);
    director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
}

// Works before initialisation too, giving 0 x 0, since a notice may need it then.
std::string RenderTexture::describe() const
{
    const Size size = _texture != nullptr ? _texture->getContentSizeInPixels() : Size::ZERO;
    const int width = truncateToInt(size.width);
    const int height = truncateToInt(size.height);
    if (getName().empty())
        return StringUtils::format("RenderTexture (%d x %d)", width, height);
    return StringUtils::format("RenderTexture \"%s\" (%d x %d)", getName().c_str(), width, height);
}

// Finds a pass for the coming frame, or returns null when this texture has used up its number.
// Closed passes of earlier frames are used again before a new one is made, so the list grows only
// to the most needed in one frame.
RenderTexture::Pass* RenderTexture::takePass()
{
    const uint64_t comingRender = Renderer::currentRenderPass() + 1;
    // A pass taken stays taken until its frame is drawn: a loop asking past the bound is refused
    // without a look at each pass.
    if (_passesFullFor == comingRender)
        return nullptr;
    for (const std::unique_ptr<Pass>& pass : _passes)
    {
        if (!pass->open && pass->queuedForRender != comingRender)
        {
            pass->queuedForRender = comingRender;
            return pass.get();
        }
    }
    if (_passes.size() >= kMostPassesAFrame)
    {
        _passesFullFor = comingRender;
        return nullptr;
    }
    // Held by pointer, so a pass keeps its address when the vector grows: the render queue, the
    // list of open passes and the queued lambdas all point into it.
    _passes.push_back(std::make_unique<Pass>());
    Pass* pass = _passes.back().get();
    pass->owner = this;
    pass->queuedForRender = comingRender;
    return pass;
}

void RenderTexture::begin()
{
    beginPass(nullptr);
}

// Opens a pass and returns it, or null if refused. The refusals come before any matrix or queue is
// touched, so a refused begin needs no undoing. A null `clear` keeps what the texture already
// shows.
RenderTexture::Pass* RenderTexture::beginPass(const ClearValues* clear)
{
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    if (!isUsable() || renderer == nullptr)
        return nullptr;
    if (renderer->isRendering())
    {
        notify(Notice::BeginWhileDrawn);
        return nullptr;
    }
    // Counts the open passes of all render textures, not just this one's.
    if (passesOpen().size() >= kMostOpenPasses)
    {
        notify(Notice::OpenPasses);
        return nullptr;
    }
    Pass* pass = takePass();
    if (pass == nullptr)
    {
        notify(Notice::PassesAFrame);
        return nullptr;
    }
    pass->projectionMark = director->pushMarkedMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    // Copied before the projection is adjusted below: onBegin loads this copy during the draw and
    // makes the adjustment itself.
    pass->projection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    pass->modelViewMark = director->pushMarkedMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    pass->modelView = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    // The group goes into the surrounding queue at this node's order, which fixes when the whole
    // pass is drawn. After pushGroup, added commands land in the pass's own queue, so the begin
    // command has to follow it.
    pass->group.init(_globalZOrder);
    renderer->addCommand(&pass->group);
    renderer->pushGroup(pass->group.getRenderQueueID());
    // First and last in the pass's own queue, whatever orders its content has.
    queue(pass->beginCommand, -INFINITY, [this, pass] { onBegin(*pass); });
    if (clear != nullptr)
    {
        // A copy, because the caller's values may be gone when the frame is drawn. The command
        // shares the begin command's order; the queue's sort is stable, so the clear still runs
        // second, with the framebuffer bound.
        pass->clear = *clear;
        queue(pass->clearCommand, -INFINITY, [this, pass] { onClear(pass->clear); });
    }
    pass->open = true;
    passesOpen().push_back(pass);

    // Last, as it tells the projection's listeners, which may end the pass or begin others.
    if (!_keepMatrix)
    {
        director->setProjection(director->getProjection());
        // Checked again after the listeners have run: if the pass was ended or another level now
        // lies on top, the adjustment would spoil a matrix that is not this pass's.
        if (pass->open &&
            director->topMatrixMark(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) == pass->projectionMark)
            adjustProjection();
    }
    return pass;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a, 0.0f, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue)
{
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue)
{
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The shorter overloads end up here. The flags decide what is cleared: a depth given without
// GL_DEPTH_BUFFER_BIT is stored but not applied to this pass.
void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   GLbitfield flags)
{
    beginClearing({flags, Color4F(r, g, b, a), depthValue, stencilValue});
}

// Stores the values as the node's own clear settings before opening the pass, so a later automatic
// draw clears with them too. An unusable texture leaves the settings alone.
RenderTexture::Pass* RenderTexture::beginClearing(const ClearValues& clear)
{
    if (!isUsable())
        return nullptr;
    setClearColor(clear.color);
    setClearDepth(clear.depth);
    setClearStencil(clear.stencil);
    setClearFlags(clear.flags);
    return beginPass(&clear);
}

// Ends this texture's newest open pass, which need not be the newest of all: textures may end in
// another order than they began.
void RenderTexture::end()
{
    const auto newest = std::find_if(passesOpen().rbegin(), passesOpen().rend(),
                                     [this](const Pass* pass) { return pass->owner == this; });
    if (newest == passesOpen().rend())
    {
        // An unusable texture had its begin turned down without a notice, so its end stays silent
        // as well.
        if (isUsable())
            notify(Notice::EndWithoutBegin);
        return;
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer != nullptr && renderer->isRendering())
    {
        notify(Notice::EndWhileDrawn);
        return;
    }
    // The number of passes begun after this one: with A, B and C open in that order, ending C
    // gives 0 and ending A gives 2. A crossing end is logged but still carried out.
    const auto later = static_cast<size_t>(newest - passesOpen().rbegin());
    if (later > 0 && countNotice(Notice::CrossingEnd))
        log("%s: its end crosses %zu pass%s begun after it, drawn on into %s own texture%s",
            describe().c_str(), later, later == 1 ? "" : "es", later == 1 ? "its" : "their",
            later == 1 ? "" : "s");
    endPass(**newest);
}

void RenderTexture::endPass(Pass& pass)
{
    if (Renderer* renderer = Director::getInstance()->getRenderer())
    {
        // Into the pass's own queue, last: the queue then closes where it opened, inside the
        // queues of the passes around it, whichever ended first.
        renderer->pushGroup(pass.group.getRenderQueueID());
        // At infinite order it sorts behind the content, and behind content of the same order
        // because it is queued later. The reference stays valid, as the Pass outlives its closing.
        queue(pass.endCommand, INFINITY, [this, &pass] { onEnd(pass); });
        renderer->popGroup();
    }
    leavePass(pass);
}

// Undoes what beginPass did to the shared list, the renderer's groups and the matrix stacks,
// without queuing anything. The pass stays reserved for its frame through queuedForRender.
void RenderTexture::leavePass(Pass& pass)
{
    pass.open = false;
    std::erase(passesOpen(), &pass);
    Director* director = Director::getInstance();
    if (Renderer* renderer = director->getRenderer())
        renderer->leaveGroup(pass.group.getRenderQueueID());
    // Taken off by mark rather than popped: after crossing ends the top level may belong to
    // another pass.
    director->dropMarkedMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, pass.projectionMark);
    director->dropMarkedMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, pass.modelViewMark);
}

// An empty pass: begin, clear and end are queued, so the texture is cleared in its turn when the
// frame is drawn, not during this call.
void RenderTexture::clear(float r, float g, float b, float a)
{
    if (Pass* pass = beginClearing({GL_COLOR_BUFFER_BIT, Color4F(r, g, b, a), 0.0f, 0}))
        endPass(*pass);
}

void RenderTexture::clearDepth(float depthValue)
{
    setClearDepth(depthValue);
    // Built here rather than through beginClearing, which would replace the stored flags and so
    // change what an automatic draw clears.
    const ClearValues clear{GL_DEPTH_BUFFER_BIT, _clearColor, depthValue, _clearStencil};
    if (Pass* pass = beginPass(&clear))
        endPass(*pass);
}

void RenderTexture::clearStencil(int stencilValue)
{
    if (!isUsable())
        return;
    // The clear value is GL state shared with other code, so it is read first and put back
    // afterwards.
    GLint saved = 0;
    glCalls.getIntegerv(GL_STENCIL_CLEAR_VALUE, &saved);
    glCalls.clearStencil(stencilValue);
    glClear(GL_STENCIL_BUFFER_BIT);
    glCalls.clearStencil(saved);
}

// Attaches the second texture in place of the first, clears, and attaches the first again. It acts
// on the bound framebuffer, so onBegin and newImage bind _fbo before calling it.
void RenderTexture::clearCopyTexture()
{
    if (_textureCopy == nullptr)
        return;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
}

// Runs during the draw, as the first command of the pass's queue. It notes the state to return to
// before changing any of it, then sets up matrices, viewport and framebuffer for the content that
// follows.
void RenderTexture::onBegin(Pass& pass)
{
    Director* director = Director::getInstance();
    glCalls.getIntegerv(GL_FRAMEBUFFER_BINDING, &pass.returnFramebuffer);
    glCalls.getIntegerv(GL_VIEWPORT, pass.returnViewport.data());
    pass.returnProjection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    pass.returnModelView = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, pass.projection);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, pass.modelView);
    if (!_keepMatrix)
    {
        director->setProjection(director->getProjection());
        adjustProjection();
    }

    const float viewportWidth = _fullviewPort.size.width;
    const float viewportHeight = _fullviewPort.size.height;
    // Shifts the viewport so that the point chosen as origin falls on the texture's corner. With a
    // full rectangle of 400 x 300 at (0, 0), a viewport of 800 x 600 and an origin of (100, 50), x
    // is 2 * -100 = -200 and y is 2 * -50 = -100. By default both are 0.
    const float x = viewportWidth / _fullRect.size.width * (_fullRect.origin.x - _rtTextureRect.origin.x);
    const float y = viewportHeight / _fullRect.size.height * (_fullRect.origin.y - _rtTextureRect.origin.y);
    glViewport(truncateToInt(x), truncateToInt(y), truncateToInt(viewportWidth), truncateToInt(viewportHeight));

    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    clearCopyTexture();
}

// Puts back what onBegin found rather than assuming the screen, so a pass nested in another
// returns to the outer texture's framebuffer and viewport.
void RenderTexture::onEnd(const Pass& pass)
{
    Director* director = Director::getInstance();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(pass.returnFramebuffer));
    glViewport(pass.returnViewport[0], pass.returnViewport[1], pass.returnViewport[2], pass.returnViewport[3]);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, pass.returnProjection);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, pass.returnModelView);
}

void RenderTexture::onClear(const ClearValues& clear)
{
    if (clear.flags == 0)
        return;
    // Only the values whose flag is set are read, changed and put back; the others keep these
    // placeholders, which are not used.
    GLfloat savedColor[4] = {0, 0, 0, 0};
    GLfloat savedDepth = 0.0f;
    GLint savedStencil = 0;
    if ((clear.flags & GL_COLOR_BUFFER_BIT) != 0)
    {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, savedColor);
        glClearColor(clear.color.r, clear.color.g, clear.color.b, clear.color.a);
    }
    if ((clear.flags & GL_DEPTH_BUFFER_BIT) != 0)
    {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &savedDepth);
        glClearDepthf(clear.depth);
    }
    if ((clear.flags & GL_STENCIL_BUFFER_BIT) != 0)
    {
        glCalls.getIntegerv(GL_STENCIL_CLEAR_VALUE, &savedStencil);
        glCalls.clearStencil(clear.stencil);
    }
    glClear(clear.flags);
    if ((clear.flags & GL_COLOR_BUFFER_BIT) != 0)
        glClearColor(savedColor[0], savedColor[1], savedColor[2], savedColor[3]);
    if ((clear.flags & GL_DEPTH_BUFFER_BIT) != 0)
        glClearDepthf(savedDepth);
    if ((clear.flags & GL_STENCIL_BUFFER_BIT) != 0)
        glCalls.clearStencil(savedStencil);
}

// Visits only the sprite on the node's behalf; the other children are not drawn to the screen but,
// when automatic drawing is on, into the texture by draw.
void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible || renderer == nullptr)
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushModelViewMatrix(_modelViewTransform);
    if (_sprite != nullptr && _fbo != 0)
        _sprite->visit(renderer, _modelViewTransform, flags);
    draw(renderer, _modelViewTransform, flags);
    director->popModelViewMatrix();
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // A rehearsed frame leaves the texture as it is: a pass that keeps what it drew would draw twice.
    if (!_autoDraw || !isUsable() || renderer == nullptr || DrawRehearsal::inProgress())
        return;
    const ClearValues clear{_clearFlags, _clearColor, _clearDepth, _clearStencil};
    Pass* pass = beginPass(&clear);
    if (pass == nullptr)
        return;
    sortAllChildren();
    for (Node* child : _children)
    {
        // The sprite shows this very texture, and GL leaves the result undefined when a texture is
        // sampled while being drawn into.
        if (child != _sprite)
            child->visit(renderer, transform, flags);
    }
    // A child's handler may have ended it; a pass stays taken until the frame is drawn.
    if (pass->open)
        endPass(*pass);
}

// Chooses by name, ignoring case: "Shot.PNG" is saved as PNG and keeps the caller's alpha choice,
// while a name without ".png" is treated as JPG, without alpha.
bool RenderTexture::saveToFile(const std::string& filename, bool isRGBA)
{
    std::string lower = filename;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find(".png") != std::string::npos)
        return saveToFile(filename, Image::Format::PNG, isRGBA);
    return saveToFile(filename, Image::Format::JPG, false);
}

bool RenderTexture::saveToFile(const std::string& filename, Image::Format /*format*/, bool isRGBA)
{
    if (!isUsable())
        return false;
    // Joined first, so that the check judges the whole path that would be written.
    const std::string fullPath = FileUtils::getInstance()->getWritablePath() + filename;
    if (filename.empty() || !utils::isInsideWritableFolders(fullPath))
    {
        if (countNotice(Notice::SaveOutside))
            log("%s: %s is not inside the writable folder; nothing is saved", describe().c_str(),
                filename.c_str());
        return false;
    }
    // Once a frame, so that a loop of saves costs each one once.
    if (const uint64_t comingRender = Renderer::currentRenderPass() + 1; _savesSweptFor != comingRender)
    {
        // Finished saves are removed here rather than by their own lambda, which would destroy the
        // command while it is running.
        _pendingSaves.remove_if([](const std::unique_ptr<PendingSave>& save) { return save->done; });
        _savesSweptFor = comingRender;
    }
    _pendingSaves.push_back(std::make_unique<PendingSave>());
    PendingSave* save = _pendingSaves.back().get();
    // The path is captured by value, as the caller's string may be gone by then. True means the
    // save is queued; a failure to read or write shows up later, in the log alone.
    const bool queued = queue(save->command, _globalZOrder,
                              [this, save, fullPath, isRGBA]
                              {
                                  onSaveToFile(fullPath, isRGBA);
                                  save->done = true;
                              });
    // One never queued would never be done, and a loop would pile them up.
    if (!queued)
        _pendingSaves.pop_back();
    return queued;
}

void RenderTexture::onSaveToFile(const std::string& fileName, bool isRGBA)
{
    Image* image = newImage(true);
    if (image == nullptr)
    {
        if (countNotice(Notice::NothingReadBack))
            log("%s: nothing could be read back for %s", describe().c_str(), fileName.c_str());
        return;
    }
    if (!image->saveToFile(fileName, !isRGBA) && countNotice(Notice::WriteFailed))
        log("%s: could not write %s", describe().c_str(), fileName.c_str());
    // newImage hands over its reference, so it has to be released here.
    image->release();
}

// Reads the pixels back at once, so passes still queued are not in the result. The caller owns the
// image; null means an unusable or empty texture, too little memory or an image that could not be
// made.
Image* RenderTexture::newImage(bool flipImage)
{
    if (!isUsable())
        return nullptr;
    // The content size leaves out the padding of a texture rounded up to powers of two.
    const Size size = _texture->getContentSizeInPixels();
    const auto width = static_cast<int>(size.width);
    const auto height = static_cast<int>(size.height);
    if (width <= 0 || height <= 0)
        return nullptr;
    // Four bytes for each RGBA pixel: 100 x 60 pixels make rows of 400 bytes and 24000 in all.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t bytes = rowBytes * static_cast<size_t>(height);
    std::vector<unsigned char> read;
    std::vector<unsigned char> flipped;
    try
    {
        read.resize(bytes);
        if (flipImage)
            flipped.resize(bytes);
    }
    catch (const std::bad_alloc&)
    {
        notify(Notice::NoMemoryToRead);
        return nullptr;
    }

    GLint previous = 0;
    glCalls.getIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    clearCopyTexture();
    // The buffer has no room for padding between rows, which a larger pack alignment can add: at
    // 8, a row of three pixels would take 16 bytes instead of 12.
    GL::preparePixelPack(1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

    if (flipImage)
    {
        // GL delivers the bottom row first, so the rows are copied in reverse: with a height of
        // 60, row 0 goes to 59 and row 59 to 0.
        for (size_t row = 0; row < static_cast<size_t>(height); ++row)
            std::memcpy(&flipped[(static_cast<size_t>(height) - 1 - row) * rowBytes], &read[row * rowBytes], rowBytes);
    }
    auto* image = new (std::nothrow) Image();
    if (image == nullptr ||
        !image->initWithRawData(flipImage ? flipped.data() : read.data(), static_cast<ssize_t>(bytes), width, height, 8,
                                false))
    {
        if (image != nullptr)
            image->release();
        return nullptr;
    }
    return image;
}

} // namespace tesmo
