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
    return getInstance();
}

void SliderReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* slider = static_cast<ui::Slider*>(widget);
    const bool scale9 = boolOf(options, "scale9Enable");
    slider->setScale9Enabled(scale9);
    slider->setPercent(intOf(options, "percent"));
    const float length = floatOf(options, "length", 290.0f);
    ui::Widget::TextureResType type;
    std::string name = resourceName(options, "barFileNameData", &type);
    slider->loadBarTexture(name, type);
    if (scale9)
        slider->setContentSize(Size(length, slider->getContentSize().height));
    name = resourceName(options, "ballNormalData", &type);
    slider->loadSlidBallTextureNormal(name, type);
    name = resourceName(options, "ballPressedData", &type);
    slider->loadSlidBallTexturePressed(name, type);
    name = resourceName(options, "ballDisabledData", &type);
    slider->loadSlidBallTextureDisabled(name, type);
    name = resourceName(options, "progressBarData", &type);
    slider->loadProgressBarTexture(name, type);
    setColorPropsFromJsonDictionary(widget, options);
}

void SliderReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    auto* slider = static_cast<ui::Slider*>(widget);
    beginSetBasicProperties(widget);
    int percent = slider->getPercent();
    float length = 0.0f;
    walkBinaryOptions(widget, loader, options,
                      [&](const stExpCsbNode& child, const std::string& key, const std::string& value)
                      {
                          ui::Widget::TextureResType type;
                          if (key == "scale9Enable")
                              slider->setScale9Enabled(textToBool(value));
                          else if (key == "percent")
                              percent = textToInt(value);
                          else if (key == "barFileNameData")
                          {
                              const std::string name = resourceName(loader, &child, &type);
                              slider->loadBarTexture(name, type);
                          }
                          else if (key == "length")
                              length = textToFloat(value);
                          else if (key == "ballNormalData")
                          {
                              const std::string name = resourceName(loader, &child, &type);
                              slider->loadSlidBallTextureNormal(name, type);
                          }
                          else if (key == "ballPressedData")
                          {
                              const std::string name = resourceName(loader, &child, &type);
                              slider->loadSlidBallTexturePressed(name, type);
                          }
                          else if (key == "ballDisabledData")
                          {
                              const std::string name = resourceName(loader, &child, &type);
                              slider->loadSlidBallTextureDisabled(name, type);
                          }
                          else if (key == "progressBarData")
                          {
                              const std::string name = resourceName(loader, &child, &type);
                              slider->loadProgressBarTexture(name, type);
                          }
                      });
    if (slider->isScale9Enabled())
        slider->setSize(Size(length, slider->getContentSize().height));
    slider->setPercent(percent);
    endSetBasicProperties(widget);
}

} // namespace studio
