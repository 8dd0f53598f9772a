/*
 * Fills a bitmap-font text from a JSON object or a binary node. Font file and string have separate
 * setters, so unlike a char map they need not be gathered first, and the binary path applies each
 * as it is met. A font is set only for resource type 0 and a path that is not empty.
 */
#include "editor-support/studio/TextBMFontReader.h"

#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutJson.h"
#include "editor-support/studio/LayoutResourceNames.h"
#include "ui/TextBMFont.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

ObjectFactory::TInfo TextBMFontReader::__Type("TextBMFontReader", &TextBMFontReader::createInstance);

TextBMFontReader* TextBMFontReader::getInstance()
{
    static TextBMFontReader* instance = new TextBMFontReader();
    return instance;
}

Ref* TextBMFontReader::createInstance()
{
    return getInstance();
}

void TextBMFontReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* text = static_cast<ui::TextBMFont*>(widget);
    const rapidjson::Value& font = member(options, "fileNameData");
    if (intOf(font, "resourceType") == 0)
    {
        const std::string fontFile = layoutResourcePath(GUIReader::getInstance()->getFilePath(), stringOf(font, "path"));
        if (!fontFile.empty())
            text->setFntFile(fontFile);
    }
    // Set even when no font was, so a refused font still leaves the text in place. A missing text
    // becomes the default label.
    text->setString(stringOf(options, "text", "Text Label"));
    setColorPropsFromJsonDictionary(widget, options);
}

void TextBMFontReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    auto* text = static_cast<ui::TextBMFont*>(widget);
    beginSetBasicProperties(widget);
    // No defaults are filled in here: a node without a text or font leaves the widget's own.
    walkBinaryOptions(widget, loader, options,
                      [&](const stExpCsbNode& child, const std::string& key, const std::string& value)
                      {
                          if (key == "fileNameData")
                          {
                              // Leaves only this call of the lambda; the walk goes on with the
                              // next option.
                              if (resourceTypeOf(loader, &child) != 0)
                                  return;
                              const std::string fontFile =
                                  getResourcePath(loader, &child, ui::Widget::TextureResType::LOCAL);
                              if (!fontFile.empty())
                                  text->setFntFile(fontFile);
                          }
                          else if (key == "text")
                              text->setString(laidOutText(loader, value));
                      });
    endSetBasicProperties(widget);
}

} // namespace studio
