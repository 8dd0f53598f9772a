/*
 * Fills a list view from either form of a layout, JSON options or binary records. Both paths run
 * the scroll view reader first and then apply the list's own direction, gravity and item margin on
 * top, so that order must stay. The reader adds no state of its own, which lets one shared
 * instance serve every list view.
 */
#include "editor-support/studio/ListViewReader.h"

#include "core/NumericConversions.h"
#include "editor-support/studio/LayoutJson.h"
#include "ui/ListView.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

ObjectFactory::TInfo ListViewReader::__Type("ListViewReader", &ListViewReader::createInstance);

ListViewReader* ListViewReader::getInstance()
{
    static ListViewReader* instance = new ListViewReader();
    return instance;
}

Ref* ListViewReader::createInstance()
{
    return getInstance();
}

void ListViewReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    ScrollViewReader::setPropsFromJsonDictionary(widget, options);
    auto* listView = static_cast<ui::ListView*>(widget);
    // The scroll view reader has just set a direction from this same key with 1 as default;
    // setting it again makes an absent key mean 2 for lists.
    listView->setDirection(static_cast<ui::ScrollView::Direction>(truncateToInt(floatOf(options, "direction", 2.0f))));
    listView->setGravity(static_cast<ui::ListView::Gravity>(intOf(options, "gravity", 3)));
    listView->setItemsMargin(floatOf(options, "itemMargin"));
}

void ListViewReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    ScrollViewReader::setPropsFromBinary(widget, loader, options);
    auto* listView = static_cast<ui::ListView*>(widget);
    // No defaults here: a key missing from the records leaves the list view's value alone.
    forEachCsbChild(loader, options,
                    [&](const stExpCsbNode& child)
                    {
                        const std::string key = child.GetName(loader);
                        const std::string value = child.GetValue(loader);
                        if (key == "direction")
                            listView->setDirection(static_cast<ui::ScrollView::Direction>(textToInt(value)));
                        else if (key == "gravity")
                            listView->setGravity(static_cast<ui::ListView::Gravity>(textToInt(value)));
                        else if (key == "itemMargin")
                            listView->setItemsMargin(textToFloat(value));
                    });
}

} // namespace studio
