/*
 * Creates labels drawn in a system font and applies their document properties. Each handler tries
 * the names it knows and falls back to NodeLoader when none matches. Colour, opacity and blending
 * go through shared helpers, while font, text, size, alignment and dimensions are set by lambdas
 * defined in the handlers. The two alignments depend on each other's current value, because the
 * label has one setter for both.
 */
#include "editor-support/builder/LabelTTFLoader.h"

#include "core/NumericConversions.h"
#include "editor-support/builder/NamedProperty.h"
#include "sprites-text-menus/Label.h"

namespace builder
{

using tesmo::Label;

LabelTTFLoader* LabelTTFLoader::loader()
{
    auto* loader = new LabelTTFLoader();
    // The pool takes over the reference made by new, so the caller retains the loader if it has to
    // last.
    loader->autorelease();
    return loader;
}

tesmo::Node* LabelTTFLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    // Font name, size and text are not chosen here; they come through the property handlers below.
    return Label::create();
}

void LabelTTFLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                            tesmo::Color3B color, CCBReader* reader)
{
    if (!applyColorProperty<Label>(node, propertyName, color))
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LabelTTFLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                          unsigned char byte, CCBReader* reader)
{
    // The byte goes on unscaled, so opacity stays in the range 0 to 255.
    if (!applyOpacityProperty<Label>(node, propertyName, byte))
        NodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void LabelTTFLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, tesmo::BlendFunc blendFunc,
                                               CCBReader* reader)
{
    if (!applyBlendFuncProperty<Label>(node, propertyName, blendFunc))
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void LabelTTFLoader::onHandlePropTypeFontTTF(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                             const char* fontTTF, CCBReader* reader)
{
    // The name goes to the system font setter, so it selects a font by name and does not load a
    // bitmap font file.
    const auto setFont = [&](Label& label) { label.setSystemFontName(fontTTF); };
    if (!applyNamedProperty<Label>(node, propertyName, "fontName", setFont))
        NodeLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

void LabelTTFLoader::onHandlePropTypeText(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                          const char* text, CCBReader* reader)
{
    if (!applyNamedProperty<Label>(node, propertyName, "string",
                                   [&](Label& label) { label.setString(text); }))
        NodeLoader::onHandlePropTypeText(node, parent, propertyName, text, reader);
}

void LabelTTFLoader::onHandlePropTypeFloatScale(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, float floatScale, CCBReader* reader)
{
    // The float is the font size itself, not a multiplier of the current size.
    const auto setSize = [&](Label& label) { label.setSystemFontSize(floatScale); };
    if (!applyNamedProperty<Label>(node, propertyName, "fontSize", setSize))
        NodeLoader::onHandlePropTypeFloatScale(node, parent, propertyName, floatScale, reader);
}

void LabelTTFLoader::onHandlePropTypeIntegerLabeled(tesmo::Node* node, tesmo::Node* parent,
                                                    const char* propertyName, int integerLabeled,
                                                    CCBReader* reader)
{
    // setAlignment sets both axes at once, so the vertical one is read back and passed in again;
    // otherwise this property would undo it. The cast relies on the integer agreeing with the
    // values of TextHAlignment.
    const auto setHorizontal = [&](Label& label)
    { label.setAlignment(static_cast<tesmo::TextHAlignment>(integerLabeled), label.getVerticalAlignment()); };
    // The mirror case keeps the horizontal axis, so the two properties can arrive in either order
    // and both take effect.
    const auto setVertical = [&](Label& label) {
        label.setAlignment(label.getHorizontalAlignment(),
                           static_cast<tesmo::TextVAlignment>(integerLabeled));
    };
    // The second name is tried only when the first does not match, and NodeLoader is called only
    // when both fail.
    if (!applyNamedProperty<Label>(node, propertyName, "horizontalAlignment", setHorizontal) &&
        !applyNamedProperty<Label>(node, propertyName, "verticalAlignment", setVertical))
        NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, integerLabeled, reader);
}

void LabelTTFLoader::onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                          tesmo::Size size, CCBReader* reader)
{
    // Each side is converted through the helper because a plain cast to unsigned is undefined in
    // C++ for a float that does not fit, such as -5.
    const auto setDimensions = [&](Label& label)
    { label.setDimensions(tesmo::truncateToUnsigned(size.width), tesmo::truncateToUnsigned(size.height)); };
    if (!applyNamedProperty<Label>(node, propertyName, "dimensions", setDimensions))
        NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

} // namespace builder
