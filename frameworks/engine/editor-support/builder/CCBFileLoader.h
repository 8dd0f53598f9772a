#pragma once

#include "editor-support/builder/NodeLoader.h"

namespace builder
{

// Loads "CCBFile" records: a holder for the root of a nested document.
class CCBFileLoader : public NodeLoader
{
public:
    static CCBFileLoader* loader();

    ~CCBFileLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeCCBFile(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                 tesmo::Node* ccbFileNode, CCBReader* reader) override;
};

} // namespace builder
