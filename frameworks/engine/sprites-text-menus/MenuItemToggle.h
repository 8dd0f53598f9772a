#pragma once

#include "core/Vector.h"
#include "sprites-text-menus/MenuItem.h"

#include <climits>

namespace tesmo
{

// An item that shows one of its sub-items and advances to the next on each activation.
// The shown sub-item is a child of the toggle; the list retains all of them.
class MenuItemToggle : public MenuItem
{
public:
    static constexpr int kCurrentItemTag = static_cast<int>(0xC0C05001u);
    static constexpr unsigned int kNoIndex = UINT_MAX;

    // An empty toggle.
    static MenuItemToggle* create();
    // A toggle showing the item (none when it is null).
    static MenuItemToggle* create(MenuItem* item);
    static MenuItemToggle* createWithCallback(const ccMenuCallback& callback, const Vector<MenuItem*>& items);

    // Null, the toggle itself and its ancestors are refused.
    void addSubItem(MenuItem* item);
    // Shows the new list's sub-item at the selected index, or the first when the index is past
    // its end; an empty list shows nothing and leaves no index.
    void setSubItems(const Vector<MenuItem*>& items);
    const Vector<MenuItem*>& getSubItems() const { return _subItems; }

    // An index past the end, or the current one, changes nothing.
    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return _selectedIndex; }
    // Null when no sub-item is shown.
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    using MenuItem::initWithCallback;
    bool initWithItem(MenuItem* item);
    bool initWithCallback(const ccMenuCallback& callback, const Vector<MenuItem*>& items);

protected:
    MenuItemToggle();
    ~MenuItemToggle() override;

    bool refusesSubItem(MenuItem* item) const;
    void hideCurrentItem();

    unsigned int _selectedIndex = kNoIndex;
    Vector<MenuItem*> _subItems;
};

} // namespace tesmo
