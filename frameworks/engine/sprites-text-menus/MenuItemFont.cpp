/*
 * Builds menu items whose label uses a system font. New items take their name and size from shared
 * defaults, while the Obj setters change one existing item and then copy the label's new content
 * size to it.
 */
#include "sprites-text-menus/MenuItemFont.h"

#include "sprites-text-menus/Label.h"

namespace tesmo
{

namespace
{

int s_defaultFontSize = MenuItemFont::kDefaultFontSize;

// The name is built on first use, so it is ready even for calls made during static initialisation.
std::string& defaultFontName()
{
    static std::string name = "Marker Felt";
    return name;
}

} // namespace

MenuItemFont* MenuItemFont::create(const std::string& text)
{
    return create(text, nullptr);
}

MenuItemFont* MenuItemFont::create(const std::string& text, const ccMenuCallback& callback)
{
    auto* item = new MenuItemFont();
    if (!item->initWithString(text, callback))
    {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

void MenuItemFont::setFontSize(int size)
{
    // Affects only items created afterwards; existing ones keep their size.
    s_defaultFontSize = size;
}

int MenuItemFont::getFontSize()
{
    return s_defaultFontSize;
}

void MenuItemFont::setFontName(const std::string& name)
{
    defaultFontName() = name;
}

const std::string& MenuItemFont::getFontName()
{
    return defaultFontName();
}

bool MenuItemFont::initWithString(const std::string& text, const ccMenuCallback& callback)
{
    _fontName = defaultFontName();
    Label* label = Label::createWithSystemFont(text, _fontName, static_cast<float>(s_defaultFontSize), Size::ZERO,
                                               TextHAlignment::LEFT, TextVAlignment::TOP);
    _fontSize = sizeInUse(label);
    return initWithLabel(label, callback);
}

int MenuItemFont::sizeInUse(const Label* label)
{
    // The label keeps its size when it refuses a new one (not a number, not above 0, too large).
    return static_cast<int>(label->getSystemFontSize());
}

Label* MenuItemFont::fontLabel() const
{
    // Null when the item holds no label or one of another type, so callers must check.
    return dynamic_cast<Label*>(_label);
}

void MenuItemFont::setFontSizeObj(int size)
{
    Label* label = fontLabel();
    if (label == nullptr)
        return;
    label->setSystemFontSize(static_cast<float>(size));
    _fontSize = sizeInUse(label);
    // Touch hits are tested against the item's content size, so it must follow the label's.
    setContentSize(label->getContentSize());
}

void MenuItemFont::setFontNameObj(const std::string& name)
{
    // The name is recorded even without a font label, whereas setFontSizeObj then changes nothing.
    _fontName = name;
    if (Label* label = fontLabel())
    {
        label->setSystemFontName(name);
        setContentSize(label->getContentSize());
    }
}

} // namespace tesmo
