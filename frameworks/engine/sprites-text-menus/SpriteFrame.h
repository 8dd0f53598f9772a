#pragma once

#include "core/Clonable.h"
#include "core/Ref.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"

#include <string>

namespace tesmo
{

class Texture2D;

// A named piece of a texture: where the trimmed image lies (possibly turned by 90 degrees), how far
// its centre sits from the centre of the untrimmed image, and the untrimmed size. Every value is
// kept in points and in pixels (points times the Director's content scale factor).
class SpriteFrame : public Ref, public Clonable
{
public:
    // Rectangles in points; no rotation, no offset, the original size is the rectangle's.
    static SpriteFrame* create(const std::string& textureFilename, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // Every value in pixels.
    static SpriteFrame* create(const std::string& textureFilename, const Rect& rect, bool rotated,
                               const Vec2& offset, const Size& originalSize);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);

    // Rectangles in points.
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithTextureFilename(const std::string& textureFilename, const Rect& rect);
    // Every value in pixels; always true.
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    bool initWithTextureFilename(const std::string& textureFilename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize);

    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect);
    const Rect& getRectInPixels() const { return _rectInPixels; }
    void setRectInPixels(const Rect& rectInPixels);
    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset);
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    void setOffsetInPixels(const Vec2& offsetInPixels);
    // The two size setters store only their own value.
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& size) { _originalSize = size; }
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    void setOriginalSizeInPixels(const Size& size) { _originalSizeInPixels = size; }
    const std::string& getTextureFilename() const { return _textureFilename; }

    // The texture when set; else the cached texture of the file name, not kept; else null.
    Texture2D* getTexture() const;
    void setTexture(Texture2D* texture);

    SpriteFrame* clone() const override;

    SpriteFrame(const SpriteFrame&) = delete;
    SpriteFrame& operator=(const SpriteFrame&) = delete;

protected:
    SpriteFrame();
    ~SpriteFrame() override;

private:
    void setPixelValues(const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    Vec2 _offset;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;
    std::string _textureFilename;
};

} // namespace tesmo
