/*
 * Builds, loads and adjusts a nine-sliced image behind a plain Node pointer, so that callers need
 * not know Scale9Sprite. The casts are unchecked: each image passed in must really be a
 * Scale9Sprite, such as createNineSliced returns.
 */
#include "ui/LayoutBackGroundImage.h"

#include "extensions/Scale9Sprite.h"

namespace tesmo::ui
{

Node* LayoutBackGroundImage::createNineSliced(const Size& preferredSize)
{
    extension::Scale9Sprite* image = extension::Scale9Sprite::create();
    image->setPreferredSize(preferredSize);
    return image;
}

void LayoutBackGroundImage::loadNineSliced(Node* image, const std::string& name, bool isSpriteFrame,
                                           const Size& preferredSize)
{
    auto* nineSliced = static_cast<extension::Scale9Sprite*>(image);
    if (isSpriteFrame)
        nineSliced->initWithSpriteFrameName(name);
    else
        nineSliced->initWithFile(name);
    // The init calls are not given the size, so it is applied after them.
    nineSliced->setPreferredSize(preferredSize);
}

void LayoutBackGroundImage::setPreferredSize(Node* image, const Size& preferredSize)
{
    static_cast<extension::Scale9Sprite*>(image)->setPreferredSize(preferredSize);
}

void LayoutBackGroundImage::setCapInsets(Node* image, const Rect& capInsets)
{
    static_cast<extension::Scale9Sprite*>(image)->setCapInsets(capInsets);
}

} // namespace tesmo::ui
