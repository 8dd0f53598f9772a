/*
 * Declares the loader that creates a control button and overrides the handlers for the property
 * types a button adds names to. A name it does not know goes on to ControlLoader, and from there
 * to NodeLoader.
 */
#pragma once

#include "editor-support/builder/ControlLoader.h"

namespace builder
{

// Loads "CCControlButton" records; "|1", "|2" and "|3" name the normal, highlighted and disabled states.
class ControlButtonLoader : public ControlLoader
{
public:
    // Returns an autoreleased loader; retain it to keep it.
    static ControlButtonLoader* loader();

    ~ControlButtonLoader() override = default;

protected:
    // Ignores both parameters and returns a new button.
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    // Takes "zoomOnTouchDown"; "enabled" and "selected" are left to ControlLoader.
    void onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent, const char* propertyName, bool check,
                               CCBReader* reader) override;
    void onHandlePropTypeString(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                const char* text, CCBReader* reader) override;
    void onHandlePropTypeFontTTF(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                 const char* fontTTF, CCBReader* reader) override;
    // Takes the "titleTTFSize" names, where the float is a font size and not a factor.
    void onHandlePropTypeFloatScale(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                    float floatScale, CCBReader* reader) override;
    void onHandlePropTypePoint(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                               tesmo::Vec2 point, CCBReader* reader) override;
    void onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              tesmo::Size size, CCBReader* reader) override;
    // Takes the "backgroundSpriteFrame" names; a null frame leaves the background unchanged.
    void onHandlePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                     tesmo::SpriteFrame* spriteFrame, CCBReader* reader) override;
    void onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                tesmo::Color3B color, CCBReader* reader) override;
};

} // namespace builder
