/*
 * Fills a panel, or one of the scrolling kinds built on it, from a layout file's options: size,
 * clipping, background colours, colour vector, background image and layout type. The JSON path
 * looks each key up with a default and sets the panel as it goes. The binary path gets one key and
 * its text at a time, so it gathers colour components, vector, insets and layout type in locals
 * and sets them after the walk. Missing colours therefore differ: JSON falls back to fixed
 * defaults, some chosen by panel kind, while binary takes 0 for each component.
 */
#include "editor-support/studio/LayoutReader.h"

#include "core/Director.h"
#include "editor-support/studio/LayoutJson.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

ObjectFactory::TInfo LayoutReader::__Type("LayoutReader", &LayoutReader::createInstance);

LayoutReader* LayoutReader::getInstance()
{
    static LayoutReader* instance = new LayoutReader();
    return instance;
}

Ref* LayoutReader::createInstance()
{
    return getInstance();
}

namespace
{

struct PanelColourDefaults
{
    Color3B solid;
    Color3B end;
};

// The JSON colour defaults of a panel by its kind, most derived first.
PanelColourDefaults colourDefaultsOf(const ui::Widget* widget)
{
    // dynamic_cast also matches derived classes, so a base class tested earlier would take its
    // subclasses' defaults away from them.
    if (dynamic_cast<const ui::PageView*>(widget) != nullptr)
        return {Color3B(150, 150, 100), Color3B(255, 150, 100)};
    if (dynamic_cast<const ui::ListView*>(widget) != nullptr)
        return {Color3B(150, 150, 255), Color3B(150, 150, 255)};
    if (dynamic_cast<const ui::ScrollView*>(widget) != nullptr)
        return {Color3B(255, 150, 100), Color3B(255, 150, 100)};
    return {Color3B(150, 200, 255), Color3B(150, 200, 255)};
}

} // namespace

void LayoutReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* panel = static_cast<ui::Layout*>(widget);
    // With "adaptScreen" the window size replaces "width" and "height", which are then not read
    // here.
    if (boolOf(options, "adaptScreen"))
        panel->setContentSize(Director::getInstance()->getWinSize());
    else
        panel->setContentSize(Size(floatOf(options, "width"), floatOf(options, "height")));
    panel->setClippingEnabled(boolOf(options, "clipAble"));
    const bool backGroundScale9 = boolOf(options, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(backGroundScale9);

    // Defaults apply per component: a list view that gives only "bgColorR" 10 gets the solid
    // colour 10, 150, 255.
    const PanelColourDefaults defaults = colourDefaultsOf(widget);
    const Color3B solid = colourOf(options, "bgColor", defaults.solid);
    const Color3B start = colourOf(options, "bgStartColor", Color3B::WHITE);
    const Color3B end = colourOf(options, "bgEndColor", defaults.end);
    // With neither key present the vector is 0, -0.5.
    panel->setBackGroundColorVector(Vec2(floatOf(options, "vectorX"), floatOf(options, "vectorY", -0.5f)));
    const int colourOpacity = intOf(options, "bgColorOpacity", 100);
    panel->setBackGroundColorType(static_cast<ui::Layout::BackGroundColorType>(intOf(options, "colorType", 1)));
    panel->setBackGroundColor(start, end);
    panel->setBackGroundColor(solid);
    // Only the low 8 bits count: 255 stays 255, 256 becomes 0 and 300 becomes 44.
    panel->setBackGroundColorOpacity(lowByte(colourOpacity));

    loadResource(panel, &ui::Layout::setBackGroundImage, options, "backGroundImageData");
    // Insets without a size get width and height 1; without nine-slicing they are not read.
    if (backGroundScale9)
        panel->setBackGroundImageCapInsets(capInsetsOf(options, 1.0f));
    panel->setLayoutType(static_cast<ui::Layout::Type>(intOf(options, "layoutType")));
    // This tints the background image, not the colour fill. Missing keys give white here and full
    // opacity in the next call.
    panel->setBackGroundImageColor(colourOf(options, "color", Color3B::WHITE));
    panel->setBackGroundImageOpacity(lowByte(intOf(options, "opacity", 255)));
    setColorPropsFromJsonDictionary(widget, options);
}

void LayoutReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    WidgetReader::setPropsFromBinary(widget, loader, options);
    auto* panel = static_cast<ui::Layout*>(widget);
    beginSetBasicProperties(widget);
    // Starts from the panel's present opacity, so a file without "bgColorOpacity" leaves it as it
    // was, whereas the colours below start from 0 and are set either way.
    int colourOpacity = panel->getBackGroundColorOpacity();
    int solid[3] = {};
    int start[3] = {};
    int end[3] = {};
    Vec2 vector;
    Rect capInsets;
    int layoutType = 0;
    // Keys that need no partner, such as "clipAble" and "colorType", are set on the spot. An image
    // entry without child nodes is skipped, so no background image is loaded for it.
    walkBinaryOptions(
        widget, loader, options,
        [&](const stExpCsbNode& child, const std::string& key, const std::string& value)
        {
            if (setCapInsetFromBinary(capInsets, key, value))
                return;
            if (key == "adaptScreen")
                _isAdaptScreen = textToBool(value);
            else if (key == "clipAble")
                panel->setClippingEnabled(textToBool(value));
            else if (key == "backGroundScale9Enable")
                panel->setBackGroundImageScale9Enabled(textToBool(value));
            else if (key == "bgColorR")
                solid[0] = textToInt(value);
            else if (key == "bgColorG")
                solid[1] = textToInt(value);
            else if (key == "bgColorB")
                solid[2] = textToInt(value);
            else if (key == "bgStartColorR")
                start[0] = textToInt(value);
            else if (key == "bgStartColorG")
                start[1] = textToInt(value);
            else if (key == "bgStartColorB")
                start[2] = textToInt(value);
            else if (key == "bgEndColorR")
                end[0] = textToInt(value);
            else if (key == "bgEndColorG")
                end[1] = textToInt(value);
            else if (key == "bgEndColorB")
                end[2] = textToInt(value);
            else if (key == "vectorX")
                vector.x = textToFloat(value);
            else if (key == "vectorY")
                vector.y = textToFloat(value);
            else if (key == "bgColorOpacity")
                colourOpacity = textToInt(value);
            else if (key == "colorType")
                panel->setBackGroundColorType(static_cast<ui::Layout::BackGroundColorType>(textToInt(value)));
            else if (key == "backGroundImageData" && child.GetChildNum() > 0)
                loadResource(panel, &ui::Layout::setBackGroundImage, loader, &child);
            else if (key == "layoutType")
                layoutType = textToInt(value);
        });
    auto colourFrom = [](const int (&rgb)[3])
    { return Color3B(lowByte(rgb[0]), lowByte(rgb[1]), lowByte(rgb[2])); };
    panel->setBackGroundColor(colourFrom(start), colourFrom(end));
    panel->setBackGroundColor(colourFrom(solid));
    panel->setBackGroundColorVector(vector);
    panel->setBackGroundColorOpacity(lowByte(colourOpacity));
    // Colour and opacity come from fields of the shared reader, not from the handler above, which
    // has no case for them. They must be read before another widget goes through this reader.
    panel->setBackGroundImageColor(_color);
    panel->setBackGroundImageOpacity(lowByte(_opacity));
    // The panel is asked after the walk, so the order of the nine-slice key and the inset keys
    // does not matter.
    if (panel->isBackGroundImageScale9Enabled())
        panel->setBackGroundImageCapInsets(capInsets);
    panel->setLayoutType(static_cast<ui::Layout::Type>(layoutType));
    endSetBasicProperties(widget);
}

} // namespace studio
