/*
 * Reads a char-map property list and gives back its image path, cell size and first character, or
 * nothing. The name is checked before any file access, then all four keys must be present, and
 * last the image name must resolve to a path beside the list.
 */
#include "sprites-text-menus/CharMapList.h"

#include "core/Utils.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"
#include "sprites-text-menus/PropertyListReading.h"

namespace tesmo
{

std::optional<CharMapList> CharMapList::read(const std::string& plistFile, const FileReader& askedBy)
{
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr || MissingFileLog::refusedAsItIs(plistFile, askedBy))
        return std::nullopt;
    const std::string fullPath = files->fullPathForFilename(plistFile);
    const ValueMap dict = files->getValueMapFromFile(fullPath);
    const Value* textureFilename = plist::find(dict, "textureFilename");
    const Value* width = plist::find(dict, "itemWidth");
    const Value* height = plist::find(dict, "itemHeight");
    const Value* firstChar = plist::find(dict, "firstChar");
    if (textureFilename == nullptr || width == nullptr || height == nullptr || firstChar == nullptr)
    {
        // A file that could not be loaded yields no keys and ends here too, so a missing file is
        // reported as such before the list is called malformed.
        if (!MissingFileLog::reportIfMissing(plistFile, askedBy.name()))
            MissingFileLog::reportRefused(plistFile, askedBy,
                                          "it is no char-map list (a property list of \"textureFilename\", "
                                          "\"itemWidth\", \"itemHeight\" and \"firstChar\")");
        return std::nullopt;
    }
    // Lists come with downloadable resources: their image has to lie beside them.
    std::string imagePath = utils::referencedFileBeside(fullPath, textureFilename->asString(), askedBy.name());
    // An empty path means that the image name was not accepted.
    if (imagePath.empty())
        return std::nullopt;
    return CharMapList{std::move(imagePath), *width, *height, firstChar->asInt()};
}

} // namespace tesmo
