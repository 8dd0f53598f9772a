/*
 * Creates labels and gives them the colour, opacity, blending, bitmap font and text a document
 * names. Each handler offers the property to a helper that reports whether the name matched. On no
 * match the call goes to NodeLoader with the same arguments.
 */
#include "editor-support/builder/LabelBMFontLoader.h"

#include "editor-support/builder/NamedProperty.h"
#include "sprites-text-menus/Label.h"

namespace builder
{

using tesmo::Label;

LabelBMFontLoader* LabelBMFontLoader::loader()
{
    auto* loader = new LabelBMFontLoader();
    // Hands the reference to the autorelease pool, so a caller that keeps the loader must retain
    // it.
    loader->autorelease();
    return loader;
}

tesmo::Node* LabelBMFontLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    // The label is created without a font; the "fntFile" property supplies it.
    return Label::create();
}

void LabelBMFontLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, tesmo::Color3B color,
                                               CCBReader* reader)
{
    // No property name appears here because applyColorProperty holds it; only its result decides
    // on the fallback.
    if (!applyColorProperty<Label>(node, propertyName, color))
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LabelBMFontLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                             unsigned char byte, CCBReader* reader)
{
    if (!applyOpacityProperty<Label>(node, propertyName, byte))
        NodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void LabelBMFontLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                                  const char* propertyName, tesmo::BlendFunc blendFunc,
                                                  CCBReader* reader)
{
    if (!applyBlendFuncProperty<Label>(node, propertyName, blendFunc))
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void LabelBMFontLoader::onHandlePropTypeFntFile(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, const char* fntFile,
                                                CCBReader* reader)
{
    const auto setFont = [&](Label& label)
    {
        // An empty path skips the setter and leaves the label's font alone. The first character is
        // read directly, so fntFile must not be null.
        if (fntFile[0] != '\0')
            label.setBMFontFilePath(fntFile, tesmo::Vec2::ZERO);
    };
    if (!applyNamedProperty<Label>(node, propertyName, "fntFile", setFont))
        NodeLoader::onHandlePropTypeFntFile(node, parent, propertyName, fntFile, reader);
}

void LabelBMFontLoader::onHandlePropTypeText(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                             const char* text, CCBReader* reader)
{
    // The property called "string" arrives as the text type, so it is handled here and not in
    // onHandlePropTypeString.
    if (!applyNamedProperty<Label>(node, propertyName, "string",
                                   [&](Label& label) { label.setString(text); }))
        NodeLoader::onHandlePropTypeText(node, parent, propertyName, text, reader);
}

} // namespace builder
