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

void StretchableImage::load(Node* image, bool nineSliced, const std::string& name, Widget::TextureResType kind)
{
    if (image == nullptr)
        return;
    if (nineSliced)
    {
        auto* nine = static_cast<extension::Scale9Sprite*>(image);
        if (kind == Widget::TextureResType::LOCAL)
            nine->initWithFile(name);
        else if (kind == Widget::TextureResType::PLIST)
            nine->initWithSpriteFrameName(name);
        return;
    }
    auto* sprite = static_cast<Sprite*>(image);
    if (kind == Widget::TextureResType::LOCAL)
        sprite->setTexture(name);
    else if (kind == Widget::TextureResType::PLIST)
        sprite->setSpriteFrame(name);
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
    Rect rect = sprite->getTextureRect();
    rect.size.width = width;
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void StretchableImage::setFlippedX(Node* image, bool nineSliced, bool flipped)
{
    if (image != nullptr && !nineSliced)
        static_cast<Sprite*>(image)->setFlippedX(flipped);
}

} // namespace tesmo::ui
