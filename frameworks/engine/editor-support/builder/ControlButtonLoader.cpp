#include "editor-support/builder/ControlButtonLoader.h"

#include "extensions/ControlButton.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <cstring>

namespace builder
{

ControlButtonLoader* ControlButtonLoader::loader()
{
    auto* loader = new ControlButtonLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* ControlButtonLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return tesmo::extension::ControlButton::create();
}

void ControlButtonLoader::onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, bool check, CCBReader* reader)
{
    if (std::strcmp(propertyName, "zoomOnTouchDown") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setZoomOnTouchDown(check);
    }
    else
        ControlLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ControlButtonLoader::onHandlePropTypeString(tesmo::Node* node, tesmo::Node* parent,
                                                 const char* propertyName, const char* text,
                                                 CCBReader* reader)
{
    if (std::strcmp(propertyName, "title|1") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleForState(text, static_cast<tesmo::extension::Control::State>(1));
    }
    else if (std::strcmp(propertyName, "title|2") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleForState(text, static_cast<tesmo::extension::Control::State>(2));
    }
    else if (std::strcmp(propertyName, "title|3") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleForState(text, static_cast<tesmo::extension::Control::State>(4));
    }
    else
        ControlLoader::onHandlePropTypeString(node, parent, propertyName, text, reader);
}

void ControlButtonLoader::onHandlePropTypeFontTTF(tesmo::Node* node, tesmo::Node* parent,
                                                  const char* propertyName, const char* fontTTF,
                                                  CCBReader* reader)
{
    if (std::strcmp(propertyName, "titleTTF|1") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleTTFForState(fontTTF, static_cast<tesmo::extension::Control::State>(1));
    }
    else if (std::strcmp(propertyName, "titleTTF|2") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleTTFForState(fontTTF, static_cast<tesmo::extension::Control::State>(2));
    }
    else if (std::strcmp(propertyName, "titleTTF|3") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleTTFForState(fontTTF, static_cast<tesmo::extension::Control::State>(4));
    }
    else
        ControlLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

void ControlButtonLoader::onHandlePropTypeFloatScale(tesmo::Node* node, tesmo::Node* parent,
                                                     const char* propertyName, float floatScale,
                                                     CCBReader* reader)
{
    if (std::strcmp(propertyName, "titleTTFSize|1") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleTTFSizeForState(floatScale, static_cast<tesmo::extension::Control::State>(1));
    }
    else if (std::strcmp(propertyName, "titleTTFSize|2") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleTTFSizeForState(floatScale, static_cast<tesmo::extension::Control::State>(2));
    }
    else if (std::strcmp(propertyName, "titleTTFSize|3") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleTTFSizeForState(floatScale, static_cast<tesmo::extension::Control::State>(4));
    }
    else
        ControlLoader::onHandlePropTypeFloatScale(node, parent, propertyName, floatScale, reader);
}

void ControlButtonLoader::onHandlePropTypePoint(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, tesmo::Vec2 point,
                                                CCBReader* reader)
{
    if (std::strcmp(propertyName, "labelAnchorPoint") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setLabelAnchorPoint(point);
    }
    else
        ControlLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void ControlButtonLoader::onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, tesmo::Size size, CCBReader* reader)
{
    if (std::strcmp(propertyName, "preferedSize") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setPreferredSize(size);
    }
    else
        ControlLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void ControlButtonLoader::onHandlePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent,
                                                      const char* propertyName,
                                                      tesmo::SpriteFrame* spriteFrame, CCBReader* reader)
{
    if (std::strcmp(propertyName, "backgroundSpriteFrame|1") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
        {
            if (spriteFrame != nullptr)
                target->setBackgroundSpriteFrameForState(spriteFrame,
                                                         static_cast<tesmo::extension::Control::State>(1));
        }
    }
    else if (std::strcmp(propertyName, "backgroundSpriteFrame|2") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
        {
            if (spriteFrame != nullptr)
                target->setBackgroundSpriteFrameForState(spriteFrame,
                                                         static_cast<tesmo::extension::Control::State>(2));
        }
    }
    else if (std::strcmp(propertyName, "backgroundSpriteFrame|3") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
        {
            if (spriteFrame != nullptr)
                target->setBackgroundSpriteFrameForState(spriteFrame,
                                                         static_cast<tesmo::extension::Control::State>(4));
        }
    }
    else
        ControlLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

void ControlButtonLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent,
                                                 const char* propertyName, tesmo::Color3B color,
                                                 CCBReader* reader)
{
    if (std::strcmp(propertyName, "titleColor|1") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleColorForState(color, static_cast<tesmo::extension::Control::State>(1));
    }
    else if (std::strcmp(propertyName, "titleColor|2") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleColorForState(color, static_cast<tesmo::extension::Control::State>(2));
    }
    else if (std::strcmp(propertyName, "titleColor|3") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ControlButton*>(node))
            target->setTitleColorForState(color, static_cast<tesmo::extension::Control::State>(4));
    }
    else
        ControlLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

} // namespace builder
