/*
 * Creates colour layers and applies their colour, opacity and blend function, leaving other
 * properties to LayerLoader.
 */
#include "editor-support/builder/LayerColorLoader.h"

#include "core/LayerColor.h"
#include "editor-support/builder/NamedProperty.h"

namespace builder
{

using tesmo::LayerColor;

LayerColorLoader* LayerColorLoader::loader()
{
    auto* loader = new LayerColorLoader();
    // Autoreleased, so the caller retains the loader to keep it.
    loader->autorelease();
    return loader;
}

tesmo::Node* LayerColorLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    // The layer starts with the defaults of create(); its colour and opacity arrive separately
    // through the handlers below.
    return tesmo::LayerColor::create();
}

void LayerColorLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent,
                                              const char* propertyName, tesmo::Color3B color,
                                              CCBReader* reader)
{
    // The fallback is LayerLoader, the direct base, and not NodeLoader, so that what a layer
    // handles itself is not bypassed.
    if (!applyColorProperty<LayerColor>(node, propertyName, color))
        LayerLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LayerColorLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                            unsigned char byte, CCBReader* reader)
{
    // Opacity is a property apart from the colour, whose three components carry no alpha.
    if (!applyOpacityProperty<LayerColor>(node, propertyName, byte))
        LayerLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void LayerColorLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                                 const char* propertyName, tesmo::BlendFunc blendFunc,
                                                 CCBReader* reader)
{
    // The template argument names the node type whose blend setter the shared helper calls.
    if (!applyBlendFuncProperty<LayerColor>(node, propertyName, blendFunc))
        LayerLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

} // namespace builder
