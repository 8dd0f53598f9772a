/*
 * Applies the enabled and selected flags and the callback binding to controls, and passes other
 * property names to NodeLoader.
 */
#include "editor-support/builder/ControlLoader.h"

#include "extensions/Control.h"

#include <cstring>

namespace builder
{

void ControlLoader::onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                          bool check, CCBReader* reader)
{
    if (std::strcmp(propertyName, "enabled") == 0)
    {
        // The name has already matched, so a node that is no Control is skipped silently and the
        // property does not go on to NodeLoader.
        if (auto* target = dynamic_cast<tesmo::extension::Control*>(node))
            target->setEnabled(check);
    }
    else if (std::strcmp(propertyName, "selected") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::Control*>(node))
            target->setSelected(check);
    }
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ControlLoader::onHandlePropTypeBlockControl(tesmo::Node* node, tesmo::Node* parent,
                                                 const char* propertyName, BlockControlData* blockControlData,
                                                 CCBReader* reader)
{
    if (std::strcmp(propertyName, "ccControl") == 0)
    {
        // Target, handler and events are registered together in one call. The data is read only
        // when the name matches and the node is a Control, and must then be non-null.
        if (auto* target = dynamic_cast<tesmo::extension::Control*>(node))
            target->addTargetWithActionForControlEvents(blockControlData->target,
                                                        blockControlData->selControlHandler,
                                                        blockControlData->controlEvents);
    }
    else
        NodeLoader::onHandlePropTypeBlockControl(node, parent, propertyName, blockControlData, reader);
}

} // namespace builder
