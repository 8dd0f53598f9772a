/*
 * Stores where an image lies in a texture and converts each measure between points and pixels with
 * the Director's content scale factor. The factories and the short initialisers end in
 * setPixelValues, which takes pixels and derives the points. The texture is either held directly
 * or looked up by file name on request, and a held one takes precedence.
 */
#include "sprites-text-menus/SpriteFrame.h"

#include "core/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tesmo
{

namespace
{

// Read afresh for each conversion. Values already stored are not converted again when the factor
// changes later.
float contentScale()
{
    return Director::getInstance()->getContentScaleFactor();
}

Rect scaled(const Rect& rect, float factor)
{
    return Rect(rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor,
                rect.size.height * factor);
}

// Needs no failure path, because the initialisers passed in always return true. The frame is
// handed out autoreleased, so a caller that keeps it must retain it.
template <typename Init>
SpriteFrame* made(SpriteFrame* frame, Init init)
{
    init(frame);
    frame->autorelease();
    return frame;
}

} // namespace

SpriteFrame* SpriteFrame::create(const std::string& textureFilename, const Rect& rect)
{
    return made(new SpriteFrame(), [&](SpriteFrame* f) { f->initWithTextureFilename(textureFilename, rect); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect)
{
    return made(new SpriteFrame(), [&](SpriteFrame* f) { f->initWithTexture(texture, rect); });
}

SpriteFrame* SpriteFrame::create(const std::string& textureFilename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize)
{
    return made(new SpriteFrame(), [&](SpriteFrame* f)
                { f->initWithTextureFilename(textureFilename, rect, rotated, offset, originalSize); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize)
{
    return made(new SpriteFrame(),
                [&](SpriteFrame* f) { f->initWithTexture(texture, rect, rotated, offset, originalSize); });
}

SpriteFrame::SpriteFrame() = default;

SpriteFrame::~SpriteFrame()
{
    if (_texture != nullptr)
        _texture->release();
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect)
{
    // At a factor of 2, a 30 by 40 rectangle in points becomes 60 by 80 here, and setPixelValues
    // halves it again for the point values. The five-argument overload expects pixels, so passing
    // the points on unscaled would shrink the frame.
    const Rect inPixels = scaled(rect, contentScale());
    return initWithTexture(texture, inPixels, false, Vec2::ZERO, inPixels.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& textureFilename, const Rect& rect)
{
    const Rect inPixels = scaled(rect, contentScale());
    return initWithTextureFilename(textureFilename, inPixels, false, Vec2::ZERO, inPixels.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize)
{
    setTexture(texture);
    setPixelValues(rect, rotated, offset, originalSize);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& textureFilename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize)
{
    // A texture held from before would win over the file name in getTexture, so it is let go
    // first.
    setTexture(nullptr);
    _textureFilename = textureFilename;
    setPixelValues(rect, rotated, offset, originalSize);
    return true;
}

void SpriteFrame::setPixelValues(const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize)
{
    // The factor must not be zero, as every point value below is divided by it.
    const float factor = contentScale();
    _rectInPixels = rect;
    _rect = scaled(rect, 1.0f / factor);
    _offsetInPixels = offset;
    _offset = Vec2(offset.x / factor, offset.y / factor);
    _originalSizeInPixels = originalSize;
    _originalSize = Size(originalSize.width / factor, originalSize.height / factor);
    _rotated = rotated;
}

void SpriteFrame::setRect(const Rect& rect)
{
    _rect = rect;
    // Both units are written together, since the getters return the stored values without
    // converting.
    _rectInPixels = scaled(rect, contentScale());
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels)
{
    _rectInPixels = rectInPixels;
    _rect = scaled(rectInPixels, 1.0f / contentScale());
}

void SpriteFrame::setOffset(const Vec2& offset)
{
    const float factor = contentScale();
    _offset = offset;
    _offsetInPixels = Vec2(offset.x * factor, offset.y * factor);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels)
{
    const float factor = contentScale();
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / factor, offsetInPixels.y / factor);
}

Texture2D* SpriteFrame::getTexture() const
{
    // The held texture comes first; the file name matters only without one, and then each call
    // asks the cache again.
    if (_texture != nullptr)
        return _texture;
    if (_textureFilename.empty())
        return nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return cache != nullptr ? cache->addImage(_textureFilename) : nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture)
{
    if (texture == _texture)
        return;
    // Retaining comes before releasing, and null is allowed: it simply drops the held texture.
    if (texture != nullptr)
        texture->retain();
    if (_texture != nullptr)
        _texture->release();
    _texture = texture;
}

SpriteFrame* SpriteFrame::clone() const
{
    auto* copy = new SpriteFrame();
    // Passes the pixel values, from which the copy derives its points at the current factor.
    copy->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels,
                                  _originalSizeInPixels);
    // Must follow the initialiser, which clears the texture. Both frames then hold a reference to
    // the same texture rather than a copy of it.
    copy->setTexture(_texture);
    copy->autorelease();
    return copy;
}

} // namespace tesmo
