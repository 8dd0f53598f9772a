#pragma once

#include "core/ForgetsLeavingChildren.h"
#include "sprites-text-menus/MenuItem.h"

namespace tesmo
{

// An item with three image nodes, normal, selected and disabled, of which one is visible.
// The images are children of the item; a node that already has a parent is refused, and an
// image that leaves the item empties its slot.
class MenuItemSprite : public ForgetsLeavingChildren<MenuItem>
{
public:
    static constexpr int kNormalTag = 1;
    static constexpr int kSelectedTag = 2;
    static constexpr int kDisabledTag = 3;

    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const ccMenuCallback& callback);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const ccMenuCallback& callback);

    Node* getNormalImage() const { return _normalImage; }
    void setNormalImage(Node* image);
    Node* getSelectedImage() const { return _selectedImage; }
    void setSelectedImage(Node* image);
    Node* getDisabledImage() const { return _disabledImage; }
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const ccMenuCallback& callback);

protected:
    MenuItemSprite() = default;

    virtual void updateImagesVisibility();
    // The common step of the selected and disabled setters.
    void replaceImage(Node*& slot, Node* image, int tag);
    bool refusesImage(Node* image) const;
    void forgetChild(Node* child) override;

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

} // namespace tesmo
