/*
 * Declares the loader for colour layers: it makes the node and overrides the colour, byte and
 * blend handlers. Check properties are not overridden, so the touch and accelerometer switches
 * still come from LayerLoader.
 */
#pragma once

#include "editor-support/builder/LayerLoader.h"

namespace builder
{

// Loads "CCLayerColor" records.
class LayerColorLoader : public LayerLoader
{
public:
    static LayerColorLoader* loader();

    ~LayerColorLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    // Override of the handler that NodeLoader's parseProperty calls with a decoded colour.
    void onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                tesmo::Color3B color, CCBReader* reader) override;
    void onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              unsigned char byte, CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                   tesmo::BlendFunc blendFunc, CCBReader* reader) override;
};

} // namespace builder
