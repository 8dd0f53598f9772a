/*
 * Declares the loader for bitmap font labels, which overrides the handlers for the property types
 * a label uses and leaves the rest to NodeLoader.
 */
#pragma once

#include "editor-support/builder/NodeLoader.h"

namespace builder
{

// Loads "CCLabelBMFont" records: a label over a bitmap font.
class LabelBMFontLoader : public NodeLoader
{
public:
    // Returns an autoreleased loader; retain it to keep it.
    static LabelBMFontLoader* loader();

    ~LabelBMFontLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                tesmo::Color3B color, CCBReader* reader) override;
    void onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              unsigned char byte, CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                   tesmo::BlendFunc blendFunc, CCBReader* reader) override;
    // Takes "fntFile", which must be non-null; an empty path changes nothing.
    void onHandlePropTypeFntFile(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                 const char* fntFile, CCBReader* reader) override;
    // Takes "string", the text the label shows.
    void onHandlePropTypeText(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              const char* text, CCBReader* reader) override;
};

} // namespace builder
