#include "editor-support/builder/LayerGradientLoader.h"

#include "core/LayerGradient.h"

#include <cstring>

namespace builder
{

LayerGradientLoader* LayerGradientLoader::loader()
{
    auto* loader = new LayerGradientLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* LayerGradientLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return tesmo::LayerGradient::create();
}

void LayerGradientLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent,
                                                 const char* propertyName, tesmo::Color3B color,
                                                 CCBReader* reader)
{
    if (std::strcmp(propertyName, "startColor") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::LayerGradient*>(node))
            target->setStartColor(color);
    }
    else if (std::strcmp(propertyName, "endColor") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::LayerGradient*>(node))
            target->setEndColor(color);
    }
    else
        LayerLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LayerGradientLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, unsigned char byte,
                                               CCBReader* reader)
{
    if (std::strcmp(propertyName, "startOpacity") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::LayerGradient*>(node))
            target->setStartOpacity(byte);
    }
    else if (std::strcmp(propertyName, "endOpacity") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::LayerGradient*>(node))
            target->setEndOpacity(byte);
    }
    else
        LayerLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void LayerGradientLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                                    const char* propertyName, tesmo::BlendFunc blendFunc,
                                                    CCBReader* reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::LayerGradient*>(node))
            target->setBlendFunc(blendFunc);
    }
    else
        LayerLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void LayerGradientLoader::onHandlePropTypePoint(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, tesmo::Vec2 point,
                                                CCBReader* reader)
{
    if (std::strcmp(propertyName, "vector") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::LayerGradient*>(node))
            target->setVector(point);
    }
    else
        LayerLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

} // namespace builder
