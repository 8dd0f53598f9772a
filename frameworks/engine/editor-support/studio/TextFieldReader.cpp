/*
 * Fills a text field from a JSON object or a binary node. The JSON path supplies defaults for
 * missing options and applies the length limit and the password character only when their switches
 * are on. The binary path applies each option as it is met, with no defaults, so what a node
 * leaves out stays as the field had it. Both send font names through the same check.
 */
#include "editor-support/studio/TextFieldReader.h"

#include "editor-support/studio/LayoutJson.h"
#include "editor-support/studio/LayoutResourceNames.h"
#include "ui/TextField.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

ObjectFactory::TInfo TextFieldReader::__Type("TextFieldReader", &TextFieldReader::createInstance);

TextFieldReader* TextFieldReader::getInstance()
{
    static TextFieldReader* instance = new TextFieldReader();
    return instance;
}

Ref* TextFieldReader::createInstance()
{
    return getInstance();
}

namespace
{

void setFieldFontName(ui::TextField* field, const std::string& name)
{
    // A name that is not allowed is dropped, and the field keeps the font it has.
    if (isLayoutNameAllowed("", name))
        field->setFontName(name);
}

} // namespace

void TextFieldReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* field = static_cast<ui::TextField*>(widget);
    // Without this member the field keeps its own placeholder; the default text is not applied.
    if (helper().checkObjectExist_json(options, "placeHolder"))
        field->setPlaceHolder(stringOf(options, "placeHolder", "input words here"));
    field->setText(stringOf(options, "text", "Text Tield"));
    field->setFontSize(intOf(options, "fontSize", 20));
    setFieldFontName(field, stringOf(options, "fontName", "微软雅黑"));
    // Both sides are needed: a width alone is ignored here, though the binary path would apply it.
    if (has(options, "touchSizeWidth") && has(options, "touchSizeHeight"))
        field->setTouchSize(Size(floatOf(options, "touchSizeWidth"), floatOf(options, "touchSizeHeight")));
    const bool maxLengthEnabled = boolOf(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLengthEnabled);
    // The limit is touched only when switched on, and is then 10 if the layout gives none.
    if (maxLengthEnabled)
        field->setMaxLength(intOf(options, "maxLength", 10));
    const bool passwordEnabled = boolOf(options, "passwordEnable");
    field->setPasswordEnabled(passwordEnabled);
    if (passwordEnabled)
        field->setPasswordStyleText(stringOf(options, "passwordStyleText", "*").c_str());
    setColorPropsFromJsonDictionary(widget, options);
}

void TextFieldReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    auto* field = static_cast<ui::TextField*>(widget);
    beginSetBasicProperties(widget);
    walkBinaryOptions(widget, loader, options,
                      [&](const stExpCsbNode&, const std::string& key, const std::string& value)
                      {
                          // Touch width and height arrive as separate options, so each keeps the
                          // other side from the field. Width 200 and then height 50 gives 200 by
                          // the old height, then 200 by 50; the reverse order ends the same. A
                          // maximum length or password character is stored here whatever its
                          // switch says.
                          if (key == "placeHolder")
                              field->setPlaceHolder(laidOutText(loader, value));
                          else if (key == "text")
                              field->setText(laidOutText(loader, value));
                          else if (key == "fontSize")
                              field->setFontSize(textToInt(value));
                          else if (key == "fontName")
                              setFieldFontName(field, value);
                          else if (key == "touchSizeWidth")
                              field->setTouchSize(Size(textToFloat(value), field->getTouchSize().height));
                          else if (key == "touchSizeHeight")
                              field->setTouchSize(Size(field->getTouchSize().width, textToFloat(value)));
                          else if (key == "maxLengthEnable")
                              field->setMaxLengthEnabled(textToBool(value));
                          else if (key == "maxLength")
                              field->setMaxLength(textToInt(value));
                          else if (key == "passwordEnable")
                              field->setPasswordEnabled(textToBool(value));
                          else if (key == "passwordStyleText")
                              field->setPasswordStyleText(value.c_str());
                      });
    endSetBasicProperties(widget);
}

} // namespace studio
