/*
 * Declares the middle layer between NodeLoader and the loaders of particular controls.
 */
#pragma once

#include "editor-support/builder/NodeLoader.h"

namespace builder
{

// The control properties of the control loaders.
class ControlLoader : public NodeLoader
{
public:
    ~ControlLoader() override = default;

protected:
    // Takes "enabled" and "selected"; an override should pass names it does not know here.
    void onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent, const char* propertyName, bool check,
                               CCBReader* reader) override;
    // Takes "ccControl".
    void onHandlePropTypeBlockControl(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                      BlockControlData* blockControlData, CCBReader* reader) override;
};

} // namespace builder
