#pragma once

#include "platform/FileUtils.h"

namespace tesmo
{

// The FileUtils that getInstance creates: the resource root folder stands in for the application
// bundle, the per-user data folder for the documents folder, and property lists are XML files.
class FileUtilsApple : public FileUtils
{
public:
    ~FileUtilsApple() override;

    std::string getWritablePath() const override;
    std::string getCachesPath() const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    // Writes atomically; true only when the file is in place.
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

protected:
    friend class FileUtils;

    FileUtilsApple();

    // Absolute paths are tested as they are, others under the resource root.
    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) override;

private:
    // The path as the file system sees it: relative paths are taken under the resource root.
    std::string onDisk(const std::string& path) const;

    // The resource root, absolute and ending in "/", read once at creation.
    std::string _resourceRoot;
};

} // namespace tesmo
