#include "editor-support/builder/LabelTTFLoader.h"

#include "core/NumericConversions.h"
#include "sprites-text-menus/Label.h"

#include <cstring>

namespace builder
{

LabelTTFLoader* LabelTTFLoader::loader()
{
    auto* loader = new LabelTTFLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* LabelTTFLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return tesmo::Label::create();
}

void LabelTTFLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                            tesmo::Color3B color, CCBReader* reader)
{
    if (std::strcmp(propertyName, "color") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Label*>(node))
            target->setColor(color);
    }
    else
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LabelTTFLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                          unsigned char byte, CCBReader* reader)
{
    if (std::strcmp(propertyName, "opacity") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Label*>(node))
            target->setOpacity(byte);
    }
    else
        NodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void LabelTTFLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, tesmo::BlendFunc blendFunc,
                                               CCBReader* reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Label*>(node))
            target->setBlendFunc(blendFunc);
    }
    else
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void LabelTTFLoader::onHandlePropTypeFontTTF(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                             const char* fontTTF, CCBReader* reader)
{
    if (std::strcmp(propertyName, "fontName") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Label*>(node))
            target->setSystemFontName(fontTTF);
    }
    else
        NodeLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

void LabelTTFLoader::onHandlePropTypeText(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                          const char* text, CCBReader* reader)
{
    if (std::strcmp(propertyName, "string") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Label*>(node))
            target->setString(text);
    }
    else
        NodeLoader::onHandlePropTypeText(node, parent, propertyName, text, reader);
}

void LabelTTFLoader::onHandlePropTypeFloatScale(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, float floatScale, CCBReader* reader)
{
    if (std::strcmp(propertyName, "fontSize") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Label*>(node))
            target->setSystemFontSize(floatScale);
    }
    else
        NodeLoader::onHandlePropTypeFloatScale(node, parent, propertyName, floatScale, reader);
}

void LabelTTFLoader::onHandlePropTypeIntegerLabeled(tesmo::Node* node, tesmo::Node* parent,
                                                    const char* propertyName, int integerLabeled,
                                                    CCBReader* reader)
{
    if (std::strcmp(propertyName, "horizontalAlignment") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Label*>(node))
            target->setAlignment(static_cast<tesmo::TextHAlignment>(integerLabeled),
                                 target->getVerticalAlignment());
    }
    else if (std::strcmp(propertyName, "verticalAlignment") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Label*>(node))
            target->setAlignment(target->getHorizontalAlignment(),
                                 static_cast<tesmo::TextVAlignment>(integerLabeled));
    }
    else
        NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, integerLabeled, reader);
}

void LabelTTFLoader::onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                          tesmo::Size size, CCBReader* reader)
{
    if (std::strcmp(propertyName, "dimensions") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Label*>(node))
            target->setDimensions(tesmo::truncateToUnsigned(size.width),
                                  tesmo::truncateToUnsigned(size.height));
    }
    else
        NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

} // namespace builder
