/*
 * Lets a widget keep an image as a plain Node pointer whether it is a sprite or a nine-sliced one.
 * The nineSliced flag picks the unchecked cast, so it must match the value the image was created
 * with. Operations that suit only one kind do nothing for the other, and a null image is ignored.
 * The last two functions keep a widget's ignore-size setting in step with nine-slicing.
 */
#include "ui/StretchableImage.h"

#include "extensions/Scale9Sprite.h"
#include "sprites-text-menus/Sprite.h"

namespace tesmo::ui
{

Node* StretchableImage::create(bool nineSliced)
{
    if (nineSliced)
        return extension::Scale9Sprite::create();
    return Sprite::create();
}

// False means a null image or an unsupported kind. True says only that the name was passed on, not
// that the file or frame was found.
bool StretchableImage::load(Node* image, bool nineSliced, const std::string& name, Widget::TextureResType kind)
{
    if (image == nullptr)
        return false;
    if (nineSliced)
    {
        auto* nine = static_cast<extension::Scale9Sprite*>(image);
        if (kind == Widget::TextureResType::LOCAL)
            nine->initWithFile(name);
        else if (kind == Widget::TextureResType::PLIST)
            nine->initWithSpriteFrameName(name);
        else
            return false;
        return true;
    }
    auto* sprite = static_cast<Sprite*>(image);
    if (kind == Widget::TextureResType::LOCAL)
        sprite->setTexture(name);
    else if (kind == Widget::TextureResType::PLIST)
        sprite->setSpriteFrame(name);
    else
        return false;
    return true;
}

void StretchableImage::setPreferredSize(Node* image, bool nineSliced, const Size& preferredSize)
{
    if (image != nullptr && nineSliced)
        static_cast<extension::Scale9Sprite*>(image)->setPreferredSize(preferredSize);
}

void StretchableImage::setCapInsets(Node* image, bool nineSliced, const Rect& capInsets)
{
    if (image != nullptr && nineSliced)
        static_cast<extension::Scale9Sprite*>(image)->setCapInsets(capInsets);
}

void StretchableImage::cropToWidth(Node* image, bool nineSliced, float width)
{
    if (image == nullptr || nineSliced)
        return;
    auto* sprite = static_cast<Sprite*>(image);
    // Only the width changes; the origin stays, so the image is cut from the right. The width is
    // replaced rather than reduced, so a later call can widen it again.
    Rect rect = sprite->getTextureRect();
    rect.size.width = width;
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void StretchableImage::setFlippedX(Node* image, bool nineSliced, bool flipped)
{
    if (image != nullptr && !nineSliced)
        static_cast<Sprite*>(image)->setFlippedX(flipped);
}

void StretchableImage::mirrorX(Node* image, bool nineSliced, bool mirrored)
{
    if (image == nullptr)
        return;
    // The scale is overwritten, not multiplied, so another horizontal scale is lost.
    if (nineSliced)
        image->setScaleX(mirrored ? -1.0f : 1.0f);
    else
        static_cast<Sprite*>(image)->setFlippedX(mirrored);
}

void StretchableImage::mirrorY(Node* image, bool nineSliced, bool mirrored)
{
    if (image == nullptr)
        return;
    if (nineSliced)
        image->setScaleY(mirrored ? -1.0f : 1.0f);
    else
        static_cast<Sprite*>(image)->setFlippedY(mirrored);
}

// Returns the scale for the caller's use, or nothing if none was worked out. A 100 by 100 texture
// in a size of 200 by 50 gives (2, 0.5) and the position (100, 25).
std::optional<Vec2> StretchableImage::fitToSize(Node* image, bool nineSliced, bool keepImageSize, const Size& size,
                                                const Size& textureSize)
{
    if (image == nullptr)
        return std::nullopt;
    std::optional<Vec2> scale;
    if (!keepImageSize)
    {
        if (nineSliced)
        {
            static_cast<extension::Scale9Sprite*>(image)->setPreferredSize(size);
            scale = Vec2(1.0f, 1.0f);
        }
        else
        {
            // Written as a negation so that NaN is caught along with zero and negative sizes
            // before the division.
            if (!(textureSize.width > 0.0f) || !(textureSize.height > 0.0f))
            {
                image->setScale(1.0f);
                return std::nullopt;
            }
            scale = Vec2(size.width / textureSize.width, size.height / textureSize.height);
            image->setScaleX(scale->x);
            image->setScaleY(scale->y);
        }
    }
    else if (!nineSliced)
    {
        image->setScale(1.0f);
        scale = Vec2(1.0f, 1.0f);
    }
    image->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
    return scale;
}

void StretchableImage::followNineSlicing(Widget& widget, bool nineSliced, bool& ignoreSizeBefore)
{
    if (nineSliced)
    {
        // Turning ignoring off must not lose the setting that switching back restores.
        const bool ignoreBefore = widget.isIgnoreContentAdaptWithSize();
        widget.ignoreContentAdaptWithSize(false);
        // Must follow the call above: an override such as the slider's writes the new false into
        // this same variable. A setting of true would otherwise come back as false.
        ignoreSizeBefore = ignoreBefore;
    }
    else
    {
        widget.ignoreContentAdaptWithSize(ignoreSizeBefore);
    }
}

void StretchableImage::ignoreContentAdaptWithSize(Widget& widget, bool nineSliced, bool ignore,
                                                  bool& ignoreSizeBefore)
{
    // Nine-slicing needs ignoring off, so a request to turn it on is dropped and not remembered.
    if (nineSliced && ignore)
        return;
    // The qualified call avoids virtual dispatch, which would lead back into the override that
    // called this and recurse.
    widget.Widget::ignoreContentAdaptWithSize(ignore);
    ignoreSizeBefore = ignore;
}

} // namespace tesmo::ui
