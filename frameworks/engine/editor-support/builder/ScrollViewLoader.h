/*
 * Declares the NodeLoader subclass for scroll views, which overrides creation and the property
 * types that need the view's own setters.
 */
#pragma once

#include "editor-support/builder/NodeLoader.h"

namespace builder
{

// Loads "CCScrollView" records: the content comes from a nested document.
class ScrollViewLoader : public NodeLoader
{
public:
    static ScrollViewLoader* loader();

    ~ScrollViewLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    // Redirects "contentSize" to the size of the view; other sizes go to the base class.
    void onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              tesmo::Size size, CCBReader* reader) override;
    // Takes the nested document's root node under the name "container" and makes it the scrolled
    // content.
    void onHandlePropTypeCCBFile(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                 tesmo::Node* ccbFileNode, CCBReader* reader) override;
    // Covers "clipsToBounds" and "bounces".
    void onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent, const char* propertyName, bool check,
                               CCBReader* reader) override;
    void onHandlePropTypeFloat(tesmo::Node* node, tesmo::Node* parent, const char* propertyName, float value,
                               CCBReader* reader) override;
    // Covers "direction", whose integer becomes a ScrollView::Direction.
    void onHandlePropTypeIntegerLabeled(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                        int integerLabeled, CCBReader* reader) override;
};

} // namespace builder
