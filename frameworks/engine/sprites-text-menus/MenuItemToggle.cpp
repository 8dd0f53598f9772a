#include "sprites-text-menus/MenuItemToggle.h"

#include "actions/StrongHolds.h"
#include "core/Log.h"

#include <vector>

namespace tesmo
{

namespace
{

// The sub-items not shown are held beside the children: one holding the toggle (as its user
// object, say) would keep both alive for good.
void appendSubItemsHeld(const Ref* holder, std::vector<const Ref*>& held)
{
    if (const auto* toggle = dynamic_cast<const MenuItemToggle*>(holder))
        held.insert(held.end(), toggle->getSubItems().begin(), toggle->getSubItems().end());
}

[[maybe_unused]] const bool kSubItemsHeldNamed = StrongHolds::addHolderKind(&appendSubItemsHeld);

} // namespace

MenuItemToggle::MenuItemToggle()
{
    // It may hold sub-items outside its children for as long as it lives.
    StrongHolds::noteHeldOutsideChildren(nullptr, this);
}

MenuItemToggle* MenuItemToggle::create()
{
    return create(nullptr);
}

MenuItemToggle* MenuItemToggle::create(MenuItem* item)
{
    auto* toggle = new MenuItemToggle();
    if (!toggle->initWithItem(item))
    {
        delete toggle;
        return nullptr;
    }
    toggle->autorelease();
    return toggle;
}

MenuItemToggle* MenuItemToggle::createWithCallback(const ccMenuCallback& callback, const Vector<MenuItem*>& items)
{
    auto* toggle = new MenuItemToggle();
    if (!toggle->initWithCallback(callback, items))
    {
        delete toggle;
        return nullptr;
    }
    toggle->autorelease();
    return toggle;
}

MenuItemToggle::~MenuItemToggle()
{
    StrongHolds::noteHeldOutsideChildren(this, nullptr);
    for (MenuItem* item : _subItems)
        item->cleanup();
}

bool MenuItemToggle::initWithItem(MenuItem* item)
{
    Vector<MenuItem*> items;
    if (item != nullptr)
        items.pushBack(item);
    return initWithCallback(nullptr, items);
}

bool MenuItemToggle::initWithCallback(const ccMenuCallback& callback, const Vector<MenuItem*>& items)
{
    MenuItem::initWithCallback(callback);
    for (MenuItem* item : items)
        addSubItem(item);
    _selectedIndex = kNoIndex;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool MenuItemToggle::refusesSubItem(MenuItem* item) const
{
    if (item == nullptr)
        return true;
    // A sub-item becomes the toggle's child, so neither the toggle nor an ancestor can be one.
    for (const Node* node = this; node != nullptr; node = node->getParent())
    {
        if (node == item)
        {
            log("MenuItemToggle: a sub-item cannot be the toggle or one of its ancestors");
            return true;
        }
    }
    if (StrongHolds::holds(item, this))
    {
        log("MenuItemToggle: a sub-item that holds the toggle is refused");
        return true;
    }
    return false;
}

void MenuItemToggle::addSubItem(MenuItem* item)
{
    if (refusesSubItem(item))
        return;
    _subItems.pushBack(item);
    item->markLinked();
}

void MenuItemToggle::hideCurrentItem()
{
    // Without cleanup: the sub-item keeps its actions and callbacks for when it shows again.
    removeChildByTag(kCurrentItemTag, false);
}

void MenuItemToggle::setSubItems(const Vector<MenuItem*>& items)
{
    // Kept alive while the old list lets go of them, in case the new list shares items.
    const Vector<MenuItem*> oldItems = _subItems;
    hideCurrentItem();
    _subItems.clear();
    for (MenuItem* item : items)
        addSubItem(item);
    const unsigned int previous = _selectedIndex;
    _selectedIndex = kNoIndex;
    if (_subItems.empty())
        return;
    setSelectedIndex(previous < _subItems.size() ? previous : 0);
}

void MenuItemToggle::setSelectedIndex(unsigned int index)
{
    if (index == _selectedIndex || _subItems.empty() || index >= _subItems.size())
        return;
    _selectedIndex = index;
    hideCurrentItem();
    MenuItem* item = _subItems.at(index);
    addChild(item, 0, kCurrentItemTag);
    const Size& size = item->getContentSize();
    setContentSize(size);
    item->setPosition(size.width / 2, size.height / 2);
}

MenuItem* MenuItemToggle::getSelectedItem() const
{
    return _selectedIndex < _subItems.size() ? _subItems.at(_selectedIndex) : nullptr;
}

void MenuItemToggle::activate()
{
    if (!_enabled)
        return;
    retain();
    if (!_subItems.empty())
    {
        // From no index the next is the first.
        const unsigned int next = _selectedIndex < _subItems.size() ? _selectedIndex + 1 : 0;
        setSelectedIndex(static_cast<unsigned int>(next % _subItems.size()));
    }
    MenuItem::activate();
    release();
}

void MenuItemToggle::selected()
{
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem())
        item->selected();
}

void MenuItemToggle::unselected()
{
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem())
        item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : _subItems)
        item->setEnabled(enabled);
}

} // namespace tesmo
