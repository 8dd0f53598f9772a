/*
 * Declares the loader for system font labels. It overrides the handlers for the property types
 * such a label uses, and a name that is not matched goes on to NodeLoader.
 */
#pragma once

#include "editor-support/builder/NodeLoader.h"

namespace builder
{

// Loads "CCLabelTTF" records: a label in a system font.
class LabelTTFLoader : public NodeLoader
{
public:
    // Returns an autoreleased loader; retain it to keep it.
    static LabelTTFLoader* loader();

    ~LabelTTFLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                tesmo::Color3B color, CCBReader* reader) override;
    void onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              unsigned char byte, CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                   tesmo::BlendFunc blendFunc, CCBReader* reader) override;
    // Takes "fontName", a system font's name.
    void onHandlePropTypeFontTTF(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                 const char* fontTTF, CCBReader* reader) override;
    void onHandlePropTypeText(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              const char* text, CCBReader* reader) override;
    // Takes "fontSize"; the float is the size itself.
    void onHandlePropTypeFloatScale(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                    float floatScale, CCBReader* reader) override;
    // Takes "horizontalAlignment" and "verticalAlignment"; setting one keeps the other as it is.
    void onHandlePropTypeIntegerLabeled(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                        int integerLabeled, CCBReader* reader) override;
    // Takes "dimensions" and converts both sides to unsigned.
    void onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              tesmo::Size size, CCBReader* reader) override;
};

} // namespace builder
