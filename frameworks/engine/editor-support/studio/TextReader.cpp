/*
 * Fills a text widget from a JSON object or a binary node. The JSON path gives missing text, font
 * size and font name a default and leaves area and alignment to a shared helper. The binary path
 * sets each option as it is met and leaves the widget's own value where a key is missing. Font
 * names from both go through one function that resolves them against the folder of the layout
 * being read.
 */
#include "editor-support/studio/TextReader.h"

#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutJson.h"
#include "editor-support/studio/LayoutResourceNames.h"
#include "editor-support/studio/LayoutWidgetJson.h"
#include "ui/Text.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

ObjectFactory::TInfo TextReader::__Type("TextReader", &TextReader::createInstance);

TextReader* TextReader::getInstance()
{
    static TextReader* instance = new TextReader();
    return instance;
}

Ref* TextReader::createInstance()
{
    return getInstance();
}

namespace
{

// Text widgets name their fonts beside the layout's folder.
void setTextFontName(ui::Text* text, const std::string& name)
{
    // The folder is asked for at each call, since it belongs to the layout GUIReader is reading
    // and this reader is shared between layouts.
    setLayoutFontName(text, &ui::Text::setFontName, GUIReader::getInstance()->getFilePath(), name);
}

} // namespace

void TextReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* text = static_cast<ui::Text*>(widget);
    text->setTouchScaleChangeEnabled(boolOf(options, "touchScaleEnable"));
    text->setString(stringOf(options, "text", "Text Label"));
    text->setFontSize(intOf(options, "fontSize", 20));
    setTextFontName(text, stringOf(options, "fontName", "微软雅黑"));
    setTextAreaAndAlignment(text, options);
    setColorPropsFromJsonDictionary(widget, options);
}

void TextReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    auto* text = static_cast<ui::Text*>(widget);
    beginSetBasicProperties(widget);
    walkBinaryOptions(widget, loader, options,
                      [&](const stExpCsbNode&, const std::string& key, const std::string& value)
                      {
                          // The area's sides come as separate options, so each one keeps the other
                          // side from the widget: width 120 on an area of 0 by 30 gives 120 by 30.
                          // Alignments are stored as numbers and cast directly, so the values of
                          // both alignment enums must not be renumbered while layouts hold them.
                          if (key == "touchScaleEnable")
                              text->setTouchScaleChangeEnabled(textToBool(value));
                          else if (key == "text")
                              text->setString(laidOutText(loader, value));
                          else if (key == "fontSize")
                              text->setFontSize(textToInt(value));
                          else if (key == "fontName")
                              setTextFontName(text, value);
                          else if (key == "areaWidth")
                              text->setTextAreaSize(Size(textToFloat(value), text->getTextAreaSize().height));
                          else if (key == "areaHeight")
                              text->setTextAreaSize(Size(text->getTextAreaSize().width, textToFloat(value)));
                          else if (key == "hAlignment")
                              text->setTextHorizontalAlignment(static_cast<TextHAlignment>(textToInt(value)));
                          else if (key == "vAlignment")
                              text->setTextVerticalAlignment(static_cast<TextVAlignment>(textToInt(value)));
                      });
    endSetBasicProperties(widget);
}

} // namespace studio
