/*
 * Builds image elements: the constructor sets the kind, init stores the file path, and create
 * hands the result to the autorelease pool.
 */
#include "ui/RichElementImage.h"

namespace tesmo::ui
{

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity,
                                           const std::string& filePath)
{
    auto* element = new RichElementImage();
    if (element->init(tag, color, opacity, filePath))
    {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

RichElementImage::RichElementImage()
{
    _type = Type::IMAGE;
}

bool RichElementImage::init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath)
{
    if (!RichElement::init(tag, color, opacity))
        return false;
    // Only stored: the file is not opened here, so a bad path does not fail init.
    _filePath = filePath;
    return true;
}

} // namespace tesmo::ui
