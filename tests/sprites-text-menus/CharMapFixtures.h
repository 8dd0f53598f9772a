#pragma once

#include "core/Value.h"
#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tesmo::test
{

// Writes a char-map property list naming the image, with cells of the size in pixels; returns its
// path.
inline std::string writeCharMapListFile(const std::filesystem::path& path, const std::string& image, int itemWidth,
                                        int itemHeight, int firstChar)
{
    ValueMap dict;
    dict["textureFilename"] = Value(image);
    dict["itemWidth"] = Value(itemWidth);
    dict["itemHeight"] = Value(itemHeight);
    dict["firstChar"] = Value(firstChar);
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(FileUtils::getInstance()->writeToFile(dict, path.string()));
    return path.string();
}

} // namespace tesmo::test
