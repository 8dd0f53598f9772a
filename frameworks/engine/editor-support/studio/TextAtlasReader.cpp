/*
 * Fills an atlas text from a JSON object or a binary node. The widget takes its string, char map,
 * item size and start character in one call, so both paths gather all of them before making it.
 * The call is left out unless the char map has resource type 0 and a path that is not empty.
 */
#include "editor-support/studio/TextAtlasReader.h"

#include "core/NumericConversions.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutJson.h"
#include "editor-support/studio/LayoutResourceNames.h"
#include "ui/TextAtlas.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

ObjectFactory::TInfo TextAtlasReader::__Type("TextAtlasReader", &TextAtlasReader::createInstance);

TextAtlasReader* TextAtlasReader::getInstance()
{
    static TextAtlasReader* instance = new TextAtlasReader();
    return instance;
}

Ref* TextAtlasReader::createInstance()
{
    return getInstance();
}

void TextAtlasReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* atlas = static_cast<ui::TextAtlas*>(widget);
    const rapidjson::Value& charMap = member(options, "charMapFileData");
    if (intOf(charMap, "resourceType") == 0)
    {
        const std::string charMapFile =
            layoutResourcePath(GUIReader::getInstance()->getFilePath(), stringOf(charMap, "path"));
        // Without a usable char map even the string is not applied: a layout with stringValue 42
        // and an empty path leaves the atlas's text as it was.
        if (!charMapFile.empty())
            atlas->setProperty(stringOf(options, "stringValue", "12345678"), charMapFile,
                               intOf(options, "itemWidth", 24), intOf(options, "itemHeight", 32),
                               stringOf(options, "startCharMap"));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void TextAtlasReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    auto* atlas = static_cast<ui::TextAtlas*>(widget);
    beginSetBasicProperties(widget);
    // These starting values repeat the defaults of the JSON path, so a node lacking a key gives
    // the same string and 24 by 32 items. Change both together.
    int charMapType = 0;
    std::string charMapFile;
    std::string stringValue = "12345678";
    float itemWidth = 24.0f;
    float itemHeight = 32.0f;
    std::string startCharMap;
    walkBinaryOptions(widget, loader, options,
                      [&](const stExpCsbNode& child, const std::string& key, const std::string& value)
                      {
                          if (key == "charMapFileData")
                          {
                              // Type and path are only noted here; whether they can be used is
                              // decided after the walk.
                              charMapType = resourceTypeOf(loader, &child);
                              charMapFile = getResourcePath(loader, &child, ui::Widget::TextureResType::LOCAL);
                          }
                          else if (key == "stringValue")
                              stringValue = laidOutText(loader, value);
                          else if (key == "itemWidth")
                              itemWidth = textToFloat(value);
                          else if (key == "itemHeight")
                              itemHeight = textToFloat(value);
                          else if (key == "startCharMap")
                              startCharMap = value;
                      });
    // The options may come in any order, so this must follow the walk. Item sizes lose their
    // fraction here: 24.9 becomes 24.
    if (charMapType == 0 && !charMapFile.empty())
        atlas->setProperty(stringValue, charMapFile, truncateToInt(itemWidth), truncateToInt(itemHeight),
                           startCharMap);
    endSetBasicProperties(widget);
}

} // namespace studio
