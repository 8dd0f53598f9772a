/*
 * Fills a page view by handing both the JSON and the binary form straight to the panel reader,
 * through one shared instance that keeps no state of its own.
 */
#include "editor-support/studio/PageViewReader.h"

#include "editor-support/studio/LayoutJson.h"
#include "ui/PageView.h"

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

ObjectFactory::TInfo PageViewReader::__Type("PageViewReader", &PageViewReader::createInstance);

PageViewReader* PageViewReader::getInstance()
{
    static PageViewReader* instance = new PageViewReader();
    return instance;
}

Ref* PageViewReader::createInstance()
{
    return getInstance();
}

// A place for page view keys: whatever is added should follow the panel reader's call, as in the
// other readers.
void PageViewReader::setPropsFromJsonDictionary(ui::Widget* widget, const rapidjson::Value& options)
{
    LayoutReader::setPropsFromJsonDictionary(widget, options);
}

void PageViewReader::setPropsFromBinary(ui::Widget* widget, CsbLoader* loader, const stExpCsbNode* options)
{
    LayoutReader::setPropsFromBinary(widget, loader, options);
}

} // namespace studio
