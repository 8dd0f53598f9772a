#pragma once

#include "sprites-text-menus/MenuItemLabel.h"

#include <string>

namespace tesmo
{

class Label;

// A label item whose label is a system-font Label made from a string. New items take the
// shared default font name and size; changing the defaults leaves existing items alone.
class MenuItemFont : public MenuItemLabel
{
public:
    static constexpr int kDefaultFontSize = 32;

    static MenuItemFont* create(const std::string& text);
    static MenuItemFont* create(const std::string& text, const ccMenuCallback& callback);

    static void setFontSize(int size);
    static int getFontSize();
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

    // A size the label refuses leaves the item at the size it shows; without a font label
    // nothing changes.
    void setFontSizeObj(int size);
    int getFontSizeObj() const { return _fontSize; }
    void setFontNameObj(const std::string& name);
    const std::string& getFontNameObj() const { return _fontName; }

    bool initWithString(const std::string& text, const ccMenuCallback& callback);

protected:
    MenuItemFont() = default;

    // Null when the label is some other node.
    Label* fontLabel() const;
    static int sizeInUse(const Label* label);

    int _fontSize = 0;
    std::string _fontName;
};

} // namespace tesmo
