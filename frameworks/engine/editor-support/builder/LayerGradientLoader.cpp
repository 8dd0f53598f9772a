/*
 * Builds gradient layers and sets their two end colours, two end opacities, direction vector and
 * blending. NodeLoader decodes a value and calls the handler for its type; the handler compares
 * the name with those it knows. A name it knows stops there, and any other goes to the base
 * handler. No state is kept here between properties.
 */
#include "editor-support/builder/LayerGradientLoader.h"

#include "core/LayerGradient.h"
#include "editor-support/builder/NamedProperty.h"

namespace builder
{

using tesmo::LayerGradient;

// The returned loader is autoreleased, so a caller that wants to keep it must retain it.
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
    // The && chain tries the names in turn: for "endColor" the first call returns false, the
    // second sets the colour and returns true, and the base is not called. A matching name counts
    // as handled even if the node is no LayerGradient.
    if (!applyNamedProperty<LayerGradient>(node, propertyName, "startColor",
                                           [&](LayerGradient& target) { target.setStartColor(color); }) &&
        !applyNamedProperty<LayerGradient>(node, propertyName, "endColor",
                                           [&](LayerGradient& target) { target.setEndColor(color); }))
        LayerLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LayerGradientLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, unsigned char byte,
                                               CCBReader* reader)
{
    // The byte is passed on as it was read, without scaling. For "startOpacity" the first call
    // returns true, so the && chain ends before "endOpacity" is compared.
    if (!applyNamedProperty<LayerGradient>(node, propertyName, "startOpacity",
                                           [&](LayerGradient& target) { target.setStartOpacity(byte); }) &&
        !applyNamedProperty<LayerGradient>(node, propertyName, "endOpacity",
                                           [&](LayerGradient& target) { target.setEndOpacity(byte); }))
        LayerLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void LayerGradientLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                                    const char* propertyName, tesmo::BlendFunc blendFunc,
                                                    CCBReader* reader)
{
    // The name compared here is "blendFunc", held in the shared helper.
    if (!applyBlendFuncProperty<LayerGradient>(node, propertyName, blendFunc))
        LayerLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void LayerGradientLoader::onHandlePropTypePoint(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, tesmo::Vec2 point,
                                                CCBReader* reader)
{
    // Unlike an anchor point, "vector" is a direction for the gradient; "anchorPoint" does not
    // match and reaches NodeLoader through the base call.
    if (!applyNamedProperty<LayerGradient>(node, propertyName, "vector",
                                           [&](LayerGradient& target) { target.setVector(point); }))
        LayerLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

} // namespace builder
