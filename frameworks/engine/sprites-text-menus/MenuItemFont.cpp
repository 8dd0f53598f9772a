#include "sprites-text-menus/MenuItemFont.h"

#include "sprites-text-menus/Label.h"

namespace tesmo
{

namespace
{

int s_defaultFontSize = MenuItemFont::kDefaultFontSize;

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
    _fontSize = s_defaultFontSize;
    Label* label = Label::createWithSystemFont(text, _fontName, static_cast<float>(_fontSize), Size::ZERO,
                                               TextHAlignment::LEFT, TextVAlignment::TOP);
    return initWithLabel(label, callback);
}

Label* MenuItemFont::fontLabel() const
{
    return dynamic_cast<Label*>(_label);
}

void MenuItemFont::setFontSizeObj(int size)
{
    _fontSize = size;
    if (Label* label = fontLabel())
    {
        label->setSystemFontSize(static_cast<float>(size));
        setContentSize(label->getContentSize());
    }
}

void MenuItemFont::setFontNameObj(const std::string& name)
{
    _fontName = name;
    if (Label* label = fontLabel())
    {
        label->setSystemFontName(name);
        setContentSize(label->getContentSize());
    }
}

} // namespace tesmo
