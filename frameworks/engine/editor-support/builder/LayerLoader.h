#pragma once

#include "editor-support/builder/NodeLoader.h"

namespace builder
{

// Loads "CCLayer" records: a layer with its touch and accelerometer switches.
class LayerLoader : public NodeLoader
{
public:
    static LayerLoader* loader();

    ~LayerLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent, const char* propertyName, bool check,
                               CCBReader* reader) override;
};

} // namespace builder
