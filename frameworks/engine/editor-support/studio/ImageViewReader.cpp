/*
 * Fills an image view from a layout file's options, given either as a JSON object or as a binary
 * node. Both paths run the base reader first, then add the texture, the nine-slice switch, the
 * size and the cap insets. JSON looks its keys up in a chosen order, while the binary path takes
 * them as they come and leaves the cap insets for after the walk.
 */
#include "editor-support/studio/ImageViewReader.h"

#include "editor-support/studio/LayoutJson.h"
#include "ui/ImageView.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

ObjectFactory::TInfo ImageViewReader::__Type("ImageViewReader", &ImageViewReader::createInstance);

ImageViewReader* ImageViewReader::getInstance()
{
    static ImageViewReader* instance = new ImageViewReader();
    return instance;
}

Ref* ImageViewReader::createInstance()
{
    return getInstance();
}

void ImageViewReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* imageView = static_cast<ui::ImageView*>(widget);
    loadResource(imageView, &ui::ImageView::loadTexture, options, "fileNameData");
    const bool scale9 = boolOf(options, "scale9Enable");
    imageView->setScale9Enabled(scale9);
    // Without nine-slicing the size and insets in the options are not read here. With it, missing
    // keys give 80 by 80 and a cap rectangle of 0, 0, 1, 1.
    if (scale9)
    {
        imageView->setSize(Size(floatOf(options, "scale9Width", 80.0f), floatOf(options, "scale9Height", 80.0f)));
        imageView->setCapInsets(capInsetsOf(options, 1.0f));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void ImageViewReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    WidgetReader::setPropsFromBinary(widget, loader, options);
    auto* imageView = static_cast<ui::ImageView*>(widget);
    beginSetBasicProperties(widget);
    Rect capInsets;
    // Width and height arrive as separate keys, so each case keeps the other side: with a content
    // size of 50 by 40, "scale9Width" 120 passes on 120 by 40.
    walkBinaryOptions(widget, loader, options,
                      [&](const stExpCsbNode& child, const std::string& key, const std::string& value)
                      {
                          if (setCapInsetFromBinary(capInsets, key, value))
                              return;
                          if (key == "scale9Enable")
                              imageView->setScale9Enabled(textToBool(value));
                          else if (key == "fileNameData")
                              loadResource(imageView, &ui::ImageView::loadTexture, loader, &child);
                          else if (key == "scale9Width")
                              imageView->setContentSize(
                                  Size(textToFloat(value), imageView->getContentSize().height));
                          else if (key == "scale9Height")
                              imageView->setContentSize(
                                  Size(imageView->getContentSize().width, textToFloat(value)));
                      });
    // Asked after the walk, so the switch and the inset keys may come in any order.
    if (imageView->isScale9Enabled())
        imageView->setCapInsets(capInsets);
    endSetBasicProperties(widget);
}

} // namespace studio
