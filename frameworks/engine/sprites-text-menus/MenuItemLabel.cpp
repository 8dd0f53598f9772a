/*
 * Wraps a node as a menu item and animates the item's scale and colour as its state changes. The
 * label is a child and _label points at it: setLabel changes both, and forgetChild clears the
 * pointer when the child leaves. selected and unselected run their zooms under one tag around
 * _originalScale, which activate restores at once.
 */
#include "sprites-text-menus/MenuItemLabel.h"

#include "actions/ScaleTo.h"
#include "core/Log.h"
#include "sprites-text-menus/LabelProtocol.h"

namespace tesmo
{

namespace
{

constexpr float kZoomDuration = 0.1f;
constexpr float kZoomFactor = 1.2f;

} // namespace

MenuItemLabel* MenuItemLabel::create(Node* label)
{
    return create(label, nullptr);
}

MenuItemLabel* MenuItemLabel::create(Node* label, const ccMenuCallback& callback)
{
    auto* item = new MenuItemLabel();
    if (!item->initWithLabel(label, callback))
    {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemLabel::initWithLabel(Node* label, const ccMenuCallback& callback)
{
    // A null or refused label still gives a working item without a label, as the result is true
    // either way.
    initWithCallback(callback);
    _originalScale = 1.0f;
    _colorBackup = Color3B::WHITE;
    _disabledColor = Color3B(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemLabel::setLabel(Node* label)
{
    if (label == _label)
        return;
    if (label != nullptr && label->getParent() != nullptr)
    {
        log("MenuItemLabel: the label already has a parent");
        return;
    }
    if (label != nullptr)
    {
        label->setAnchorPoint(Vec2::ZERO);
        setContentSize(label->getContentSize());
        addChild(label);
    }
    // The pointer is written after the removal, because the leaving child can clear it through
    // forgetChild.
    if (_label != nullptr)
        removeChild(_label, true);
    _label = label;
}

void MenuItemLabel::forgetChild(Node* child)
{
    if (child == _label)
        _label = nullptr;
}

void MenuItemLabel::setString(const std::string& text)
{
    auto* textNode = dynamic_cast<LabelProtocol*>(_label);
    if (textNode == nullptr)
        return;
    textNode->setString(text);
    setContentSize(_label->getContentSize());
}

void MenuItemLabel::activate()
{
    if (!_enabled)
        return;
    // The zoom ends and the resting scale returns before the base class activates, so an item
    // activated in mid-zoom does not stay enlarged.
    stopAllActions();
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected()
{
    if (!_enabled)
        return;
    MenuItem::selected();
    // A zoom still running keeps the resting scale it started from, so reselecting does not
    // compound the zoom.
    if (Action* zoom = getActionByTag(kZoomActionTag))
        stopAction(zoom);
    else
        _originalScale = getScale();
    // From a resting scale of 0.5 the item grows to 0.6 in a tenth of a second.
    Action* zoomIn = ScaleTo::create(kZoomDuration, _originalScale * kZoomFactor);
    zoomIn->setTag(kZoomActionTag);
    runAction(zoomIn);
}

void MenuItemLabel::unselected()
{
    if (!_enabled)
        return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    Action* zoomOut = ScaleTo::create(kZoomDuration, _originalScale);
    zoomOut->setTag(kZoomActionTag);
    runAction(zoomOut);
}

void MenuItemLabel::setEnabled(bool enabled)
{
    if (_enabled != enabled)
    {
        if (!enabled)
        {
            // The colour is saved only on the change from enabled to disabled; a second
            // setEnabled(false) would otherwise save the disabled colour as the one to restore.
            _colorBackup = getColor();
            setColor(_disabledColor);
        }
        else
        {
            setColor(_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace tesmo
