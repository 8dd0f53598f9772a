/*
 * Keeps up to three image nodes as children of a menu item and switches their visibility with its
 * state. The setters swap a child and then call updateImagesVisibility, which chooses between the
 * normal and the disabled image, while selected and unselected switch the images directly. The
 * slots are plain pointers into the child list, so forgetChild clears a slot when its node leaves.
 */
#include "sprites-text-menus/MenuItemSprite.h"

#include "core/Log.h"

namespace tesmo
{

namespace
{

void showIfPresent(Node* image, bool visible)
{
    if (image != nullptr)
        image->setVisible(visible);
}

} // namespace

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite)
{
    return create(normalSprite, selectedSprite, disabledSprite, nullptr);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, const ccMenuCallback& callback)
{
    return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const ccMenuCallback& callback)
{
    auto* item = new MenuItemSprite();
    if (!item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback))
    {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const ccMenuCallback& callback)
{
    initWithCallback(callback);
    // The normal image goes first: if the same node is also passed as selected or disabled image,
    // replaceImage turns it away and that slot stays empty.
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (_normalImage != nullptr)
        setContentSize(_normalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool MenuItemSprite::refusesImage(Node* image) const
{
    // The item holds its images only as children, so one owned elsewhere cannot be shown.
    if (image != nullptr && image->getParent() != nullptr)
    {
        log("MenuItemSprite: the image already has a parent");
        return true;
    }
    return false;
}

void MenuItemSprite::forgetChild(Node* child)
{
    for (Node** slot : {&_normalImage, &_selectedImage, &_disabledImage})
    {
        if (*slot == child)
            *slot = nullptr;
    }
}

void MenuItemSprite::setNormalImage(Node* image)
{
    if (image == _normalImage || refusesImage(image))
        return;
    if (image != nullptr)
    {
        addChild(image, 0, kNormalTag);
        image->setAnchorPoint(Vec2::ZERO);
    }
    // The slot is written after the removal, because forgetChild clears the slot of the node that
    // leaves.
    if (_normalImage != nullptr)
        removeChild(_normalImage, true);
    _normalImage = image;
    // A null image leaves the content size as it was.
    if (_normalImage != nullptr)
        setContentSize(_normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    replaceImage(_selectedImage, image, kSelectedTag);
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    replaceImage(_disabledImage, image, kDisabledTag);
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag)
{
    // The slot is compared before refusesImage is asked: an image already in place has the item as
    // its parent and would be logged as refused.
    if (image == _normalImage || image == slot || refusesImage(image))
        return;
    if (image != nullptr)
    {
        addChild(image, 0, tag);
        image->setAnchorPoint(Vec2::ZERO);
    }
    if (slot != nullptr)
        removeChild(slot, true);
    slot = image;
    updateImagesVisibility();
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    // Without a normal image the visibility stays as updateImagesVisibility left it, so a selected
    // image alone is not shown.
    if (_normalImage == nullptr)
        return;
    showIfPresent(_disabledImage, false);
    if (_selectedImage != nullptr)
    {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    }
    else
    {
        // With no selected image the normal one stands in.
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    if (_normalImage == nullptr)
        return;
    _normalImage->setVisible(true);
    showIfPresent(_selectedImage, false);
    showIfPresent(_disabledImage, false);
}

void MenuItemSprite::setEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    // The base class takes the new state first, since updateImagesVisibility reads _enabled.
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    // A disabled item without a disabled image falls through to the normal one. The selected image
    // is hidden on both paths, so replacing an image during a press brings back the unselected
    // look.
    if (!_enabled && _disabledImage != nullptr)
    {
        showIfPresent(_normalImage, false);
        showIfPresent(_selectedImage, false);
        _disabledImage->setVisible(true);
        return;
    }
    showIfPresent(_normalImage, true);
    showIfPresent(_selectedImage, false);
    showIfPresent(_disabledImage, false);
}

} // namespace tesmo
