/*
 * Creates plain layers and applies their input switches, leaving other check properties to
 * NodeLoader.
 */
#include "editor-support/builder/LayerLoader.h"

#include "core/Layer.h"

#include <cstring>

namespace builder
{

LayerLoader* LayerLoader::loader()
{
    auto* loader = new LayerLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* LayerLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return tesmo::Layer::create();
}

// The mouse and keyboard names are matched by empty branches on purpose of order: without them
// they would fall to NodeLoader, which stores unknown checks as custom properties.
void LayerLoader::onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                        bool check, CCBReader* reader)
{
    if (std::strcmp(propertyName, "isTouchEnabled") == 0)
    {
        // A node of another class takes nothing, yet the name still counts as handled.
        if (auto* target = dynamic_cast<tesmo::Layer*>(node))
            target->setTouchEnabled(check);
    }
    else if (std::strcmp(propertyName, "isAccelerometerEnabled") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Layer*>(node))
            target->setAccelerometerEnabled(check);
    }
    else if (std::strcmp(propertyName, "isMouseEnabled") == 0)
    {
    }
    else if (std::strcmp(propertyName, "isKeyboardEnabled") == 0)
    {
    }
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

} // namespace builder
