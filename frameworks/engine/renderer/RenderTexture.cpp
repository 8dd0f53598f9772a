#include "renderer/RenderTexture.h"

#include "actions/StrongHolds.h"
#include "core/Configuration.h"
#include "core/Director.h"
#include "core/DrawRehearsal.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/Log.h"
#include "core/Utils.h"
#include "platform/FileUtils.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace tesmo
{
namespace
{

constexpr GLenum kDepth24Stencil8 = 0x88F0;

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

namespace
{

// One entry per open pass, of whichever render texture, in the order they were begun.
std::vector<RenderTexture*>& passesOpen()
{
    static std::vector<RenderTexture*> open;
    return open;
}

void forgetNewestPassOf(const RenderTexture* texture)
{
    std::vector<RenderTexture*>& open = passesOpen();
    const auto newest = std::find(open.rbegin(), open.rend(), texture);
    if (newest != open.rend())
        open.erase(std::next(newest).base());
}

} // namespace

size_t RenderTexture::openPassCount()
{
    return passesOpen().size();
}

void RenderTexture::endPassesBegunSince(size_t count)
{
    while (passesOpen().size() > count)
    {
        log("RenderTexture: a begin whose script call failed before its end is closed");
        passesOpen().back()->end();
    }
}

RenderTexture::~RenderTexture()
{
    std::erase(passesOpen(), this);
    if (_afterVisitListener != nullptr)
    {
        _afterVisitDispatcher->removeEventListener(_afterVisitListener);
        _afterVisitListener->release();
        _afterVisitDispatcher->release();
    }
    StrongHolds::noteHeldOutsideChildren(_sprite, nullptr);
    if (_sprite != nullptr)
        _sprite->release();
    if (_texture != nullptr)
        _texture->release();
    if (_textureCopy != nullptr)
        _textureCopy->release();
    if (_fbo != 0)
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
        log("RenderTexture: the render texture is initialised already");
        return false;
    }
    if (width <= 0 || height <= 0)
    {
        log("RenderTexture: a render texture of %d x %d has no pixels", width, height);
        return false;
    }
    Director* director = Director::getInstance();
    const float scale = director->getContentScaleFactor();
    const auto pixelsWide = static_cast<long long>(static_cast<float>(width) * scale);
    const auto pixelsHigh = static_cast<long long>(static_cast<float>(height) * scale);
    Configuration* configuration = Configuration::getInstance();
    const int maxSide = configuration->getMaxTextureSize();
    if (pixelsWide <= 0 || pixelsHigh <= 0 || (maxSide > 0 && (pixelsWide > maxSide || pixelsHigh > maxSide)))
    {
        log("RenderTexture: GL cannot make a texture of %lld x %lld pixels", pixelsWide, pixelsHigh);
        return false;
    }
    const int pw = static_cast<int>(pixelsWide);
    const int ph = static_cast<int>(pixelsHigh);
    _fullRect = _rtTextureRect = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    _fullviewPort = Rect(0, 0, static_cast<float>(pw), static_cast<float>(ph));

    glCalls.getIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    const int textureWide = configuration->supportsNPOT() ? pw : ccNextPOT(pw);
    const int textureHigh = configuration->supportsNPOT() ? ph : ccNextPOT(ph);
    const size_t bytes = static_cast<size_t>(textureWide) * static_cast<size_t>(textureHigh) * 4;
    std::vector<unsigned char> zeros;
    try
    {
        zeros.resize(bytes);
    }
    catch (const std::bad_alloc&)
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
        if (depthStencilFormat == kDepth24Stencil8)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderBuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        log("RenderTexture: the framebuffer is incomplete (0x%x)", status);
        texture->release();
        glDeleteFramebuffers(1, &_fbo);
        _fbo = 0;
        if (_depthRenderBuffer != 0)
            glDeleteRenderbuffers(1, &_depthRenderBuffer);
        _depthRenderBuffer = 0;
        return false;
    }

    texture->setAliasTexParameters();
    // The node keeps its own reference: a script may give the sprite another texture.
    _texture = texture;
    Sprite* sprite = Sprite::createWithTexture(texture);
    if (sprite == nullptr)
        return false;
    setSprite(sprite);
    _sprite->setFlippedY(true);
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    _autoDraw = false;
    addChild(_sprite);
    return true;
}

void RenderTexture::setSprite(Sprite* sprite)
{
    // A sprite with this texture below it would keep it alive, and drawing would go round.
    StrongHolds::linkOutsideChildren<Sprite>(this, _sprite, sprite,
                                             "RenderTexture: a sprite that holds the render texture is refused");
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport)
{
    _rtTextureRect.origin = rtBegin;
    _fullRect = fullRect;
    _fullviewPort = fullViewport;
}

void RenderTexture::queue(CustomCommand& command, std::function<void()> work)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer == nullptr || renderer->isRendering())
    {
        log("RenderTexture: commands cannot be queued while the frame is being drawn");
        return;
    }
    command.init(_globalZOrder);
    command.func = std::move(work);
    retain();
    autorelease();
    renderer->addCommand(&command);
}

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

void RenderTexture::begin()
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!isUsable() || renderer == nullptr || renderer->isRendering())
    {
        if (renderer != nullptr && renderer->isRendering())
            log("RenderTexture: begin while the frame is being drawn is ignored");
        return;
    }
    Director* director = Director::getInstance();
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    _projectionMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _transformMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    if (!_keepMatrix)
    {
        director->setProjection(director->getProjection());
        adjustProjection();
    }

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());
    queue(_beginCommand, [this] { onBegin(); });
    ++_openPasses;
    passesOpen().push_back(this);

    if (_afterVisitListener == nullptr)
    {
        _afterVisitDispatcher = director->getEventDispatcher();
        _afterVisitDispatcher->retain();
        _afterVisitListener = _afterVisitDispatcher->addCustomEventListener(
            Director::EVENT_AFTER_VISIT, [this](EventCustom*) { closeOpenPasses(); });
        _afterVisitListener->retain();
    }
}

void RenderTexture::closeOpenPasses()
{
    while (_openPasses > 0)
    {
        log("RenderTexture: a begin without its end is closed before the frame is drawn");
        end();
    }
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

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   GLbitfield flags)
{
    if (!isUsable())
        return;
    setClearColor(Color4F(r, g, b, a));
    setClearDepth(depthValue);
    setClearStencil(stencilValue);
    setClearFlags(flags);
    const int before = _openPasses;
    begin();
    if (_openPasses > before)
        queue(_beginWithClearCommand, [this] { onClear(); });
}

void RenderTexture::end()
{
    if (_openPasses <= 0)
    {
        if (isUsable())
            log("RenderTexture: end without its begin is ignored");
        return;
    }
    --_openPasses;
    forgetNewestPassOf(this);
    Director* director = Director::getInstance();
    queue(_endCommand, [this] { onEnd(); });
    if (Renderer* renderer = director->getRenderer())
        renderer->popGroup();
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void RenderTexture::clear(float r, float g, float b, float a)
{
    const int before = _openPasses;
    beginWithClear(r, g, b, a);
    if (_openPasses > before)
        end();
}

void RenderTexture::clearDepth(float depthValue)
{
    setClearDepth(depthValue);
    const int before = _openPasses;
    begin();
    if (_openPasses == before)
        return;
    queue(_clearDepthCommand, [this] { onClearDepth(); });
    end();
}

void RenderTexture::clearStencil(int stencilValue)
{
    if (!isUsable())
        return;
    GLint saved = 0;
    glCalls.getIntegerv(GL_STENCIL_CLEAR_VALUE, &saved);
    glCalls.clearStencil(stencilValue);
    glClear(GL_STENCIL_BUFFER_BIT);
    glCalls.clearStencil(saved);
}

void RenderTexture::clearCopyTexture()
{
    if (_textureCopy == nullptr)
        return;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
}

void RenderTexture::onBegin()
{
    Director* director = Director::getInstance();
    _oldProjMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, _projectionMatrix);
    _oldTransMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _transformMatrix);
    if (!_keepMatrix)
    {
        director->setProjection(director->getProjection());
        adjustProjection();
    }

    const float viewportWidth = _fullviewPort.size.width;
    const float viewportHeight = _fullviewPort.size.height;
    const float x = viewportWidth / _fullRect.size.width * (_fullRect.origin.x - _rtTextureRect.origin.x);
    const float y = viewportHeight / _fullRect.size.height * (_fullRect.origin.y - _rtTextureRect.origin.y);
    glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(viewportWidth),
               static_cast<GLsizei>(viewportHeight));

    glCalls.getIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    clearCopyTexture();
}

void RenderTexture::onEnd()
{
    Director* director = Director::getInstance();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    director->setViewport();
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, _oldProjMatrix);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _oldTransMatrix);
}

void RenderTexture::onClear()
{
    GLfloat savedColor[4] = {0, 0, 0, 0};
    GLfloat savedDepth = 0.0f;
    GLint savedStencil = 0;
    if ((_clearFlags & GL_COLOR_BUFFER_BIT) != 0)
    {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, savedColor);
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    }
    if ((_clearFlags & GL_DEPTH_BUFFER_BIT) != 0)
    {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &savedDepth);
        glClearDepthf(_clearDepth);
    }
    if ((_clearFlags & GL_STENCIL_BUFFER_BIT) != 0)
    {
        glCalls.getIntegerv(GL_STENCIL_CLEAR_VALUE, &savedStencil);
        glCalls.clearStencil(_clearStencil);
    }
    glClear(_clearFlags);
    if ((_clearFlags & GL_COLOR_BUFFER_BIT) != 0)
        glClearColor(savedColor[0], savedColor[1], savedColor[2], savedColor[3]);
    if ((_clearFlags & GL_DEPTH_BUFFER_BIT) != 0)
        glClearDepthf(savedDepth);
    if ((_clearFlags & GL_STENCIL_BUFFER_BIT) != 0)
        glCalls.clearStencil(savedStencil);
}

void RenderTexture::onClearDepth()
{
    GLfloat savedDepth = 0.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &savedDepth);
    glClearDepthf(_clearDepth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(savedDepth);
}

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
    const int before = _openPasses;
    begin();
    if (_openPasses == before)
        return;
    queue(_clearCommand, [this] { onClear(); });
    sortAllChildren();
    for (Node* child : _children)
    {
        if (child != _sprite)
            child->visit(renderer, transform, flags);
    }
    end();
}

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
    const std::string fullPath = FileUtils::getInstance()->getWritablePath() + filename;
    if (filename.empty() || !utils::isInsideWritableFolders(fullPath))
    {
        log("RenderTexture: %s is not inside the writable folder; nothing is saved", filename.c_str());
        return false;
    }
    _pendingSaves.remove_if([](const std::unique_ptr<PendingSave>& save) { return save->done; });
    _pendingSaves.push_back(std::make_unique<PendingSave>());
    PendingSave* save = _pendingSaves.back().get();
    queue(save->command, [this, save, fullPath, isRGBA] {
        onSaveToFile(fullPath, isRGBA);
        save->done = true;
    });
    return true;
}

void RenderTexture::onSaveToFile(const std::string& fileName, bool isRGBA)
{
    Image* image = newImage(true);
    if (image == nullptr)
    {
        log("RenderTexture: nothing could be read back for %s", fileName.c_str());
        return;
    }
    if (!image->saveToFile(fileName, !isRGBA))
        log("RenderTexture: could not write %s", fileName.c_str());
    image->release();
}

Image* RenderTexture::newImage(bool flipImage)
{
    if (!isUsable())
        return nullptr;
    const Size size = _texture->getContentSizeInPixels();
    const auto width = static_cast<int>(size.width);
    const auto height = static_cast<int>(size.height);
    if (width <= 0 || height <= 0)
        return nullptr;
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
        log("RenderTexture: no memory to read back %d x %d pixels", width, height);
        return nullptr;
    }

    GLint previous = 0;
    glCalls.getIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    clearCopyTexture();
    GL::preparePixelPack(1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

    if (flipImage)
    {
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
