/*
 * Turns file names and sprite frames into sprite nodes and hands them to MenuItemSprite, which
 * keeps the image slots and decides which one shows. The create overloads with file names end in
 * one that allocates the item, runs initWithNormalImage and hands it to autorelease; what a
 * shorter overload lacks is filled in with an empty name or a null callback. The frame setters
 * replace one image of an existing item.
 */
#include "sprites-text-menus/MenuItemImage.h"

#include "sprites-text-menus/Sprite.h"

namespace tesmo
{

namespace
{

Node* spriteFromFile(const std::string& fileName)
{
    // An empty name means that no image is wanted, so no load is tried and the null goes on to the
    // slot.
    return fileName.empty() ? nullptr : Sprite::create(fileName);
}

} // namespace

MenuItemImage* MenuItemImage::create()
{
    // Through init this item starts with three empty slots and no callback; the setters can fill
    // them later.
    auto* item = new MenuItemImage();
    if (!item->init())
    {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage)
{
    return create(normalImage, selectedImage, std::string(), nullptr);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage)
{
    return create(normalImage, selectedImage, disabledImage, nullptr);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const ccMenuCallback& callback)
{
    return create(normalImage, selectedImage, std::string(), callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const ccMenuCallback& callback)
{
    auto* item = new MenuItemImage();
    if (!item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback))
    {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemImage::init()
{
    return initWithNormalImage(std::string(), std::string(), std::string(), nullptr);
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const ccMenuCallback& callback)
{
    return initWithNormalSprite(spriteFromFile(normalImage), spriteFromFile(selectedImage),
                                spriteFromFile(disabledImage), callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame)
{
    // A null frame gives a null sprite, and setNormalImage then removes the present image.
    setNormalImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame)
{
    setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame)
{
    setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

} // namespace tesmo
