#include "editor-support/builder/LayerColorLoader.h"

#include "core/LayerColor.h"

#include <cstring>

namespace builder
{

LayerColorLoader* LayerColorLoader::loader()
{
    auto* loader = new LayerColorLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* LayerColorLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return tesmo::LayerColor::create();
}

void LayerColorLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent,
                                              const char* propertyName, tesmo::Color3B color,
                                              CCBReader* reader)
{
    if (std::strcmp(propertyName, "color") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::LayerColor*>(node))
            target->setColor(color);
    }
    else
        LayerLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LayerColorLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                            unsigned char byte, CCBReader* reader)
{
    if (std::strcmp(propertyName, "opacity") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::LayerColor*>(node))
            target->setOpacity(byte);
    }
    else
        LayerLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void LayerColorLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                                 const char* propertyName, tesmo::BlendFunc blendFunc,
                                                 CCBReader* reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::LayerColor*>(node))
            target->setBlendFunc(blendFunc);
    }
    else
        LayerLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

} // namespace builder
