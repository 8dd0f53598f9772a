/*
 * Reads a scene's binary file into memory and has the loader check it.
 */
#include "editor-support/studio/SceneCsbFile.h"

#include "platform/FileUtils.h"

namespace studio
{

bool SceneCsbFile::open(const std::string& fullPath)
{
    // Once a document is open, later calls succeed without reading, whatever the path.
    if (root() != nullptr)
        return true;
    int32_t size = 0;
    _bytes.reset(tesmo::FileUtils::getInstance()->getFileData(fullPath, "rb", &size));
    if (_bytes == nullptr || size <= 0 || _bytes.get()[0] == 0)
        return false;
    return _loader.ReadCsbBuff(_bytes.get(), static_cast<size_t>(size));
}

} // namespace studio
