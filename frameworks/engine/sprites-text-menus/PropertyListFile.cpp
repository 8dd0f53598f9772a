/*
 * Loads a property list and passes it on only when it holds a dictionary under the wanted key,
 * leaving the reports of failure to MissingFileLog.
 */
#include "sprites-text-menus/PropertyListFile.h"

#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"
#include "sprites-text-menus/PropertyListReading.h"

namespace tesmo
{

ValueMap PropertyListFile::readHolding(const std::string& file, const char* key, const FileReader& askedBy,
                                       const char* what)
{
    if (MissingFileLog::refusedAsItIs(file, askedBy))
        return {};
    FileUtils* files = FileUtils::getInstance();
    ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(file));
    if (plist::mapAt(dictionary, key) != nullptr)
        return dictionary;
    // Missing is tried first, so a file is reported as refused only when it was not reported as
    // missing.
    if (!MissingFileLog::reportIfMissing(file, askedBy.name()))
        MissingFileLog::reportRefused(file, askedBy,
                                      std::string("it is no property list of ") + what +
                                          " (damaged, or without \"" + key + "\")");
    return {};
}

} // namespace tesmo
