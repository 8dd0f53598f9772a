/*
 * Builds text elements: create allocates one, init fills in the text and its font, and the
 * autorelease pool takes the new object.
 */
#include "ui/RichElementText.h"

namespace tesmo::ui
{

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize)
{
    auto* element = new RichElementText();
    if (element->init(tag, color, opacity, text, fontName, fontSize))
    {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

RichElementText::RichElementText()
{
    // RichText switches on this kind before it casts to the class, so the two must agree.
    _type = Type::TEXT;
}

bool RichElementText::init(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                           const std::string& fontName, float fontSize)
{
    if (!RichElement::init(tag, color, opacity))
        return false;
    _text = text;
    _fontName = fontName;
    _fontSize = fontSize;
    return true;
}

} // namespace tesmo::ui
