/*
 * Stores the tag, colour and opacity common to rich text elements.
 */
#include "ui/RichElement.h"

namespace tesmo::ui
{

bool RichElement::init(int tag, const Color3B& color, uint8_t opacity)
{
    _tag = tag;
    _color = color;
    _opacity = opacity;
    return true;
}

} // namespace tesmo::ui
