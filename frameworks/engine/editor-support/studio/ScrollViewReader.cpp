/*
 * Fills a scroll view from JSON options or binary records, on top of what the panel reader sets
 * first. It adds the inner container's size, the scrolling direction and the bounce switch. The
 * list view reader builds on both methods and then sets the direction again for itself, so a
 * change here reaches lists too.
 */
#include "editor-support/studio/ScrollViewReader.h"

#include "core/NumericConversions.h"
#include "editor-support/studio/LayoutJson.h"
#include "ui/ScrollView.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

ObjectFactory::TInfo ScrollViewReader::__Type("ScrollViewReader", &ScrollViewReader::createInstance);

ScrollViewReader* ScrollViewReader::getInstance()
{
    static ScrollViewReader* instance = new ScrollViewReader();
    return instance;
}

Ref* ScrollViewReader::createInstance()
{
    return getInstance();
}

void ScrollViewReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    LayoutReader::setPropsFromJsonDictionary(widget, options);
    auto* scrollView = static_cast<ui::ScrollView*>(widget);
    // Each side falls back to 200 by itself: options with only an "innerWidth" of 640 give 640 by
    // 200.
    scrollView->setInnerContainerSize(Size(floatOf(options, "innerWidth", 200.0f), floatOf(options, "innerHeight", 200.0f)));
    // Read as a float and then truncated, so a direction written as 1.0 gives 1.
    scrollView->setDirection(static_cast<ui::ScrollView::Direction>(truncateToInt(floatOf(options, "direction", 1.0f))));
    scrollView->setBounceEnabled(boolOf(options, "bounceEnable"));
    setColorPropsFromJsonDictionary(widget, options);
}

void ScrollViewReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    LayoutReader::setPropsFromBinary(widget, loader, options);
    auto* scrollView = static_cast<ui::ScrollView*>(widget);
    Size innerSize;
    forEachCsbChild(loader, options,
                    [&](const stExpCsbNode& child)
                    {
                        const std::string key = child.GetName(loader);
                        const std::string value = child.GetValue(loader);
                        if (key == "innerWidth")
                            innerSize.width = textToFloat(value);
                        else if (key == "innerHeight")
                            innerSize.height = textToFloat(value);
                        else if (key == "direction")
                            scrollView->setDirection(static_cast<ui::ScrollView::Direction>(textToInt(value)));
                        else if (key == "bounceEnable")
                            scrollView->setBounceEnabled(textToBool(value));
                    });
    // Width and height are separate records in either order, so the size is set once, after both
    // could be met. It is set even when neither key was there, with the value Size starts from.
    scrollView->setInnerContainerSize(innerSize);
}

} // namespace studio
