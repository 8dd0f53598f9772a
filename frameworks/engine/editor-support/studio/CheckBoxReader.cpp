/*
 * Loads the images of a check box from JSON or binary layout options. One table pairs each option
 * key with the CheckBox method that loads it, and both paths go through that table, so a new image
 * needs only a new row. JSON loads in table order and finishes with the colour properties, while
 * binary loads in the order the file lists its options.
 */
#include "editor-support/studio/CheckBoxReader.h"

#include "editor-support/studio/LayoutJson.h"
#include "ui/CheckBox.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

// Makes the reader available to the object factory by name; every request gets the same shared
// instance.
ObjectFactory::TInfo CheckBoxReader::__Type("CheckBoxReader", &CheckBoxReader::createInstance);

CheckBoxReader* CheckBoxReader::getInstance()
{
    static CheckBoxReader* instance = new CheckBoxReader();
    return instance;
}

Ref* CheckBoxReader::createInstance()
{
    return getInstance();
}

namespace
{

// The five images, in the order the box loads them.
using CheckBoxLoad = void (ui::CheckBox::*)(const std::string&, ui::Widget::TextureResType);
struct CheckBoxImage
{
    // Must match the option name in the layout exactly, as it serves for the JSON lookup and the
    // binary comparison alike.
    const char* key;
    CheckBoxLoad load;
};
constexpr CheckBoxImage kCheckBoxImages[] = {
    {"backGroundBoxData", &ui::CheckBox::loadTextureBackGround},
    {"backGroundBoxSelectedData", &ui::CheckBox::loadTextureBackGroundSelected},
    {"frontCrossData", &ui::CheckBox::loadTextureFrontCross},
    {"backGroundBoxDisabledData", &ui::CheckBox::loadTextureBackGroundDisabled},
    {"frontCrossDisabledData", &ui::CheckBox::loadTextureFrontCrossDisabled},
};

} // namespace

void CheckBoxReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    // Unchecked cast: the widget has to be a ui::CheckBox.
    auto* checkBox = static_cast<ui::CheckBox*>(widget);
    for (const CheckBoxImage& image : kCheckBoxImages)
        loadResource(checkBox, image.load, options, image.key);
    setColorPropsFromJsonDictionary(widget, options);
}

void CheckBoxReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    auto* checkBox = static_cast<ui::CheckBox*>(widget);
    beginSetBasicProperties(widget);
    walkBinaryOptions(widget, loader, options,
                      [&](const stExpCsbNode& child, const std::string& key, const std::string&)
                      {
                          for (const CheckBoxImage& image : kCheckBoxImages)
                          {
                              // key is a std::string, so this compares the text and not the
                              // pointers.
                              if (key != image.key)
                                  continue;
                              loadResource(checkBox, image.load, loader, &child);
                              // Leaves the callback for this option only; the walk goes on with
                              // the next. An option that matches no row has no effect here.
                              return;
                          }
                      });
    endSetBasicProperties(widget);
}

} // namespace studio
