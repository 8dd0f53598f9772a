/*
 * Fills a loading bar from JSON options or binary records, after the base widget reader has set
 * the common properties. The JSON path reads each key by name and gives absent ones a default. The
 * binary path meets keys in file order, so it gathers the cap insets and percent in locals and
 * applies them when the walk is over.
 */
#include "editor-support/studio/LoadingBarReader.h"

#include "core/NumericConversions.h"
#include "editor-support/studio/LayoutJson.h"
#include "ui/LoadingBar.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

ObjectFactory::TInfo LoadingBarReader::__Type("LoadingBarReader", &LoadingBarReader::createInstance);

LoadingBarReader* LoadingBarReader::getInstance()
{
    static LoadingBarReader* instance = new LoadingBarReader();
    return instance;
}

// Hands out the shared reader, not a new object, so a caller must not treat the result as its own.
Ref* LoadingBarReader::createInstance()
{
    return getInstance();
}

void LoadingBarReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* bar = static_cast<ui::LoadingBar*>(widget);
    loadResource(bar, &ui::LoadingBar::loadTexture, options, "textureData");
    const bool scale9 = boolOf(options, "scale9Enable");
    bar->setScale9Enabled(scale9);
    if (scale9)
        bar->setCapInsets(capInsetsOf(options, 1.0f));
    bar->setSize(Size(floatOf(options, "width"), floatOf(options, "height")));
    bar->setDirection(static_cast<ui::LoadingBar::Direction>(intOf(options, "direction")));
    bar->setPercent(static_cast<float>(intOf(options, "percent", 100)));
    setColorPropsFromJsonDictionary(widget, options);
}

void LoadingBarReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    WidgetReader::setPropsFromBinary(widget, loader, options);
    auto* bar = static_cast<ui::LoadingBar*>(widget);
    beginSetBasicProperties(widget);
    Rect capInsets;
    // Starts from the bar's present percent, cut to a whole number (42.7 gives 42), so records
    // without the key keep it.
    int percent = truncateToInt(bar->getPercent());
    walkBinaryOptions(widget, loader, options,
                      [&](const stExpCsbNode& child, const std::string& key, const std::string& value)
                      {
                          // A cap inset key is used up here; other keys go on to the chain below.
                          if (setCapInsetFromBinary(capInsets, key, value))
                              return;
                          if (key == "scale9Enable")
                              bar->setScale9Enabled(textToBool(value));
                          else if (key == "textureData")
                              loadResource(bar, &ui::LoadingBar::loadTexture, loader, &child);
                          else if (key == "direction")
                              bar->setDirection(static_cast<ui::LoadingBar::Direction>(textToInt(value)));
                          else if (key == "percent")
                              percent = textToInt(value);
                      });
    // Tested after the walk because "scale9Enable" may come before or after the insets in the
    // records.
    if (bar->isScale9Enabled())
        bar->setCapInsets(capInsets);
    bar->setPercent(static_cast<float>(percent));
    endSetBasicProperties(widget);
}

} // namespace studio
