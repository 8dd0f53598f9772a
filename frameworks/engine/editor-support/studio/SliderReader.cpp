/*
 * Fills a slider from a layout, given either as a JSON object or as a node of a binary document.
 * The JSON path looks its options up by name and so applies them in an order of its own. The
 * binary path meets them in the order they are walked, so it applies textures at once but holds
 * back length and percent until the walk is over.
 */
#include "editor-support/studio/SliderReader.h"

#include "editor-support/studio/LayoutJson.h"
#include "ui/Slider.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

ObjectFactory::TInfo SliderReader::__Type("SliderReader", &SliderReader::createInstance);

SliderReader* SliderReader::getInstance()
{
    static SliderReader* instance = new SliderReader();
    return instance;
}

Ref* SliderReader::createInstance()
{
    // Hands out the shared reader rather than a new object, so a reader must keep nothing about
    // the widget it is filling.
    return getInstance();
}

void SliderReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* slider = static_cast<ui::Slider*>(widget);
    // Read once because it both switches the mode and decides whether the length is used at all.
    const bool scale9 = boolOf(options, "scale9Enable");
    slider->setScale9Enabled(scale9);
    slider->setPercent(intOf(options, "percent"));
    const float length = floatOf(options, "length", 290.0f);
    loadResource(slider, &ui::Slider::loadBarTexture, options, "barFileNameData");
    // Only the width comes from the layout. The height is asked for after the bar texture is
    // loaded, and a missing length counts as 290.
    if (scale9)
        slider->setContentSize(Size(length, slider->getContentSize().height));
    loadResource(slider, &ui::Slider::loadSlidBallTextureNormal, options, "ballNormalData");
    loadResource(slider, &ui::Slider::loadSlidBallTexturePressed, options, "ballPressedData");
    loadResource(slider, &ui::Slider::loadSlidBallTextureDisabled, options, "ballDisabledData");
    loadResource(slider, &ui::Slider::loadProgressBarTexture, options, "progressBarData");
    setColorPropsFromJsonDictionary(widget, options);
}

void SliderReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    auto* slider = static_cast<ui::Slider*>(widget);
    beginSetBasicProperties(widget);
    // Starts from the slider's own percent, so a node without that key leaves it unchanged.
    int percent = slider->getPercent();
    float length = 0.0f;
    walkBinaryOptions(widget, loader, options,
                      [&](const stExpCsbNode& child, const std::string& key, const std::string& value)
                      {
                          if (key == "scale9Enable")
                              slider->setScale9Enabled(textToBool(value));
                          else if (key == "percent")
                              percent = textToInt(value);
                          else if (key == "barFileNameData")
                              loadResource(slider, &ui::Slider::loadBarTexture, loader, &child);
                          else if (key == "length")
                              length = textToFloat(value);
                          else if (key == "ballNormalData")
                              loadResource(slider, &ui::Slider::loadSlidBallTextureNormal, loader, &child);
                          else if (key == "ballPressedData")
                              loadResource(slider, &ui::Slider::loadSlidBallTexturePressed, loader, &child);
                          else if (key == "ballDisabledData")
                              loadResource(slider, &ui::Slider::loadSlidBallTextureDisabled, loader, &child);
                          else if (key == "progressBarData")
                              loadResource(slider, &ui::Slider::loadProgressBarTexture, loader, &child);
                      });
    // Waits for the end of the walk because scale9Enable, length and the bar image may come in any
    // order.
    if (slider->isScale9Enabled())
        slider->setSize(Size(length, slider->getContentSize().height));
    slider->setPercent(percent);
    endSetBasicProperties(widget);
}

} // namespace studio
