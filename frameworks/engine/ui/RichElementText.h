/*
 * Declares the element that carries a string with its font name and size, which RichText reads
 * when it makes labels.
 */
#pragma once

#include "ui/RichElement.h"

#include <string>

namespace tesmo::ui
{

// A text run in its own font and size.
class RichElementText : public RichElement
{
public:
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize);

    RichElementText();

    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& text, const std::string& fontName,
              float fontSize);

    const std::string& getText() const { return _text; }
    // May name a font file or a system font: RichText tests whether a file of that name exists.
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }

protected:
    std::string _text;
    std::string _fontName;
    float _fontSize = 0.0f;
};

} // namespace tesmo::ui
