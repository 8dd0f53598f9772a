/*
 * Fills a button from layout options, either JSON or binary. Both paths let the base reader handle
 * the common widget properties first and then set images, nine-slicing and title. JSON options are
 * looked up by key, so they are applied in a fixed order. Binary options arrive one by one in file
 * order, so values that depend on each other are gathered in locals during the walk and applied
 * after it. One shared instance serves every button and keeps no state between calls.
 */
#include "editor-support/studio/ButtonReader.h"

#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutJson.h"
#include "editor-support/studio/LayoutResourceNames.h"
#include "editor-support/studio/LayoutWidgetJson.h"
#include "ui/Button.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

// Registers the reader by name during static initialisation; the factory's create function hands
// out the shared instance, not a new object.
ObjectFactory::TInfo ButtonReader::__Type("ButtonReader", &ButtonReader::createInstance);

ButtonReader* ButtonReader::getInstance()
{
    static ButtonReader* instance = new ButtonReader();
    return instance;
}

Ref* ButtonReader::createInstance()
{
    return getInstance();
}

void ButtonReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    // The cast is unchecked, so the caller must pass a ui::Button.
    auto* button = static_cast<ui::Button*>(widget);
    // Read once and kept, because the slicing step further down needs the same flag.
    const bool scale9 = boolOf(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    loadResource(button, &ui::Button::loadTextureNormal, options, "normalData");
    loadResource(button, &ui::Button::loadTexturePressed, options, "pressedData");
    loadResource(button, &ui::Button::loadTextureDisabled, options, "disabledData");
    setButtonSlicingAndTitle(button, options, scale9);
    // A layout without a font size gets 14.
    button->setTitleFontSize(static_cast<float>(intOf(options, "fontSize", 14)));
    setLayoutFontName(button, &ui::Button::setTitleFontName, GUIReader::getInstance()->getFilePath(),
                      stringOf(options, "fontName", "微软雅黑"));
    setColorPropsFromJsonDictionary(widget, options);
}

void ButtonReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    WidgetReader::setPropsFromBinary(widget, loader, options);
    auto* button = static_cast<ui::Button*>(widget);
    beginSetBasicProperties(widget);
    // The insets, size and title colour come as separate options, so each part waits here until
    // the walk is over.
    Rect capInsets;
    float scale9Width = 0.0f;
    float scale9Height = 0.0f;
    int titleRed = 255;
    int titleGreen = 255;
    int titleBlue = 255;
    // The callback gets the child node as well as its text, because image options are loaded from
    // the node itself.
    walkBinaryOptions(widget, loader, options,
                    [&](const stExpCsbNode& child, const std::string& key, const std::string& value)
                    {
                        // A key taken as part of the cap insets needs no further matching.
                        if (setCapInsetFromBinary(capInsets, key, value))
                            return;
                        if (key == "scale9Enable")
                            button->setScale9Enabled(textToBool(value));
                        else if (key == "normalData")
                            loadResource(button, &ui::Button::loadTextureNormal, loader, &child);
                        else if (key == "pressedData")
                            loadResource(button, &ui::Button::loadTexturePressed, loader, &child);
                        else if (key == "disabledData")
                            loadResource(button, &ui::Button::loadTextureDisabled, loader, &child);
                        else if (key == "text")
                            button->setTitleText(laidOutText(loader, value));
                        else if (key == "scale9Width")
                            scale9Width = textToFloat(value);
                        else if (key == "scale9Height")
                            scale9Height = textToFloat(value);
                        else if (key == "textColorR")
                            titleRed = textToInt(value);
                        else if (key == "textColorG")
                            titleGreen = textToInt(value);
                        else if (key == "textColorB")
                            titleBlue = textToInt(value);
                        else if (key == "fontSize")
                            button->setTitleFontSize(textToFloat(value));
                        else if (key == "fontName" && isLayoutNameAllowed("", value))
                            button->setTitleFontName(value);
                    });
    endSetBasicProperties(widget);
    // Tested after the walk because the flag may come later in the file than the insets or the
    // size. When slicing is on, a missing width or height counts as 0; when it is off, the
    // gathered values are dropped.
    if (button->isScale9Enabled())
    {
        button->setCapInsets(capInsets);
        button->setSize(Size(scale9Width, scale9Height));
    }
    // The title colour is set even when the file names none. A missing channel stays 255: with
    // only textColorR given as 0, the title becomes (0, 255, 255).
    button->setTitleColor(Color3B(lowByte(titleRed), lowByte(titleGreen), lowByte(titleBlue)));
}

} // namespace studio
