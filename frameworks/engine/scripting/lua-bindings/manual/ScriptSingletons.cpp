#include "scripting/lua-bindings/manual/ScriptSingletons.h"

#include "core/Value.h"
#include "platform/FileUtils.h"

namespace tesmo::bindings
{

void resetFileUtilsFromScript()
{
    FileUtils* fileUtils = FileUtils::getInstance();
    // Both setters keep the defaults a new instance starts with.
    fileUtils->setSearchPaths({});
    fileUtils->setSearchResolutionsOrder({});
    fileUtils->setFilenameLookupDictionary(ValueMap());
    fileUtils->purgeCachedEntries();
}

} // namespace tesmo::bindings
