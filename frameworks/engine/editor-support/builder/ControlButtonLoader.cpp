/*
 * Creates control buttons and routes their document properties to the button's setters. Each
 * handler tries its own property names first and, when none matches, passes the call with
 * unchanged arguments to ControlLoader. Properties that differ by button state carry a numbered
 * suffix and go through applyStateProperty, which turns the suffix into a Control::State. The
 * others go straight to applyNamedProperty with a fixed name.
 */
#include "editor-support/builder/ControlButtonLoader.h"

#include "editor-support/builder/NamedProperty.h"
#include "extensions/ControlButton.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <string>

namespace builder
{

using tesmo::extension::Control;
using tesmo::extension::ControlButton;

namespace
{

// The states the properties "name|1", "name|2" and "name|3" set: normal, highlighted, disabled.
constexpr int kStatesBySuffix[] = {1, 2, 4};

// Applies a per-state property, apply(button, state), when the name is one of base's three; false
// for any other name.
template <typename Apply>
bool applyStateProperty(tesmo::Node* node, const char* propertyName, const std::string& base, Apply&& apply)
{
    // Suffixes count from 1 while the table is indexed from 0, hence the subtraction below.
    for (int suffix = 1; suffix <= 3; ++suffix)
    {
        // For base "title" and suffix 2 the name is "title|2" and the state value is 2; suffix 3
        // gives 4, so the suffix itself cannot stand in for the state.
        const std::string name = base + "|" + std::to_string(suffix);
        const auto state = static_cast<Control::State>(kStatesBySuffix[suffix - 1]);
        // applyNamedProperty hands over only the button, so this inner lambda adds the state. The
        // first match ends the loop.
        if (applyNamedProperty<ControlButton>(node, propertyName, name.c_str(),
                                              [&](ControlButton& target) { apply(target, state); }))
            return true;
    }
    // The false result is what makes the calling handler fall back to ControlLoader.
    return false;
}

} // namespace

ControlButtonLoader* ControlButtonLoader::loader()
{
    auto* loader = new ControlButtonLoader();
    // The caller does not own the result and must retain it to keep it beyond the autorelease
    // pool's next drain.
    loader->autorelease();
    return loader;
}

tesmo::Node* ControlButtonLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    // Parent and reader play no part: the button starts with the defaults of its create(), and the
    // handlers below then change it.
    return ControlButton::create();
}

void ControlButtonLoader::onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, bool check, CCBReader* reader)
{
    // The lambda captures the handler's arguments by reference, so it must not be stored beyond
    // this call; the same holds for the lambdas in the handlers below.
    const auto setZoom = [&](ControlButton& target) { target.setZoomOnTouchDown(check); };
    if (!applyNamedProperty<ControlButton>(node, propertyName, "zoomOnTouchDown", setZoom))
        ControlLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ControlButtonLoader::onHandlePropTypeString(tesmo::Node* node, tesmo::Node* parent,
                                                 const char* propertyName, const char* text,
                                                 CCBReader* reader)
{
    const auto setTitle = [&](ControlButton& target, Control::State state)
    { target.setTitleForState(text, state); };
    // The suffix picks which state's title changes, so a document gives up to three separate
    // "title" properties, one for each state.
    if (!applyStateProperty(node, propertyName, "title", setTitle))
        ControlLoader::onHandlePropTypeString(node, parent, propertyName, text, reader);
}

void ControlButtonLoader::onHandlePropTypeFontTTF(tesmo::Node* node, tesmo::Node* parent,
                                                  const char* propertyName, const char* fontTTF,
                                                  CCBReader* reader)
{
    const auto setFont = [&](ControlButton& target, Control::State state)
    { target.setTitleTTFForState(fontTTF, state); };
    if (!applyStateProperty(node, propertyName, "titleTTF", setFont))
        ControlLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

void ControlButtonLoader::onHandlePropTypeFloatScale(tesmo::Node* node, tesmo::Node* parent,
                                                     const char* propertyName, float floatScale,
                                                     CCBReader* reader)
{
    // The float is used as a font size and passed on as it is; no scale factor is applied to it.
    const auto setSize = [&](ControlButton& target, Control::State state)
    { target.setTitleTTFSizeForState(floatScale, state); };
    if (!applyStateProperty(node, propertyName, "titleTTFSize", setSize))
        ControlLoader::onHandlePropTypeFloatScale(node, parent, propertyName, floatScale, reader);
}

void ControlButtonLoader::onHandlePropTypePoint(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, tesmo::Vec2 point,
                                                CCBReader* reader)
{
    // The label anchor is a single value for the button, so its name has no state suffix.
    const auto setAnchor = [&](ControlButton& target) { target.setLabelAnchorPoint(point); };
    if (!applyNamedProperty<ControlButton>(node, propertyName, "labelAnchorPoint", setAnchor))
        ControlLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void ControlButtonLoader::onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, tesmo::Size size, CCBReader* reader)
{
    const auto setSize = [&](ControlButton& target) { target.setPreferredSize(size); };
    // The key is spelled with a single r, unlike the setter, and has to equal the property name as
    // it arrives.
    if (!applyNamedProperty<ControlButton>(node, propertyName, "preferedSize", setSize))
        ControlLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void ControlButtonLoader::onHandlePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent,
                                                      const char* propertyName,
                                                      tesmo::SpriteFrame* spriteFrame, CCBReader* reader)
{
    const auto setBackground = [&](ControlButton& target, Control::State state)
    {
        // The check sits inside the lambda, so a null frame skips only the setter and leaves that
        // state's background as it was.
        if (spriteFrame != nullptr)
            target.setBackgroundSpriteFrameForState(spriteFrame, state);
    };
    if (!applyStateProperty(node, propertyName, "backgroundSpriteFrame", setBackground))
        ControlLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

void ControlButtonLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent,
                                                 const char* propertyName, tesmo::Color3B color,
                                                 CCBReader* reader)
{
    const auto setColor = [&](ControlButton& target, Control::State state)
    { target.setTitleColorForState(color, state); };
    // For "titleColor|3" the loop reaches its last suffix and colours the title of the disabled
    // state only.
    if (!applyStateProperty(node, propertyName, "titleColor", setColor))
        ControlLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

} // namespace builder
