#include "editor-support/builder/LabelBMFontLoader.h"

#include "sprites-text-menus/Label.h"

#include <cstring>

namespace builder
{

LabelBMFontLoader* LabelBMFontLoader::loader()
{
    auto* loader = new LabelBMFontLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* LabelBMFontLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return tesmo::Label::create();
}

void LabelBMFontLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, tesmo::Color3B color,
                                               CCBReader* reader)
{
    if (std::strcmp(propertyName, "color") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Label*>(node))
            target->setColor(color);
    }
    else
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LabelBMFontLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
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

void LabelBMFontLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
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

void LabelBMFontLoader::onHandlePropTypeFntFile(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, const char* fntFile,
                                                CCBReader* reader)
{
    if (std::strcmp(propertyName, "fntFile") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Label*>(node))
        {
            if (fntFile[0] != '\0')
                target->setBMFontFilePath(fntFile, tesmo::Vec2::ZERO);
        }
    }
    else
        NodeLoader::onHandlePropTypeFntFile(node, parent, propertyName, fntFile, reader);
}

void LabelBMFontLoader::onHandlePropTypeText(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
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

} // namespace builder
