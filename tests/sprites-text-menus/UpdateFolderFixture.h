#pragma once

// A game whose updates land in a folder of the writable path searched first, as a hot update
// sets it up, with labels of a fixed text to measure.

#include "platform/FileUtils.h"
#include "platform/linux/FontLocator.h"
#include "sprites-text-menus/LabelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tesmo::test
{

namespace fs = std::filesystem;

// A game whose updates land in a folder of the writable path searched before the packaged
// resources, as a hot update sets it up: "fonts/f.ttf" is packaged as DejaVu Sans, and an update
// brings DejaVu Sans Mono under the same name.
class UpdateFolderTest : public LabelTest
{
protected:
    void SetUp() override
    {
        LabelTest::SetUp();
        const std::string writable = FileUtils::getInstance()->getWritablePath();
        updates = fs::path(writable) / ("font-update-" + std::string(::testing::UnitTest::GetInstance()
                                                                         ->current_test_info()
                                                                         ->name()));
        fs::remove_all(updates);
        fs::create_directories(updates);
        FileUtils::getInstance()->setSearchPaths({updates.string() + "/", folder.string() + "/"});
        packagedFont = writeFile("fonts/f.ttf", bytesOf(folder / kFontFile));
        monoFont = platform::FontLocator::findFamily("DejaVu Sans Mono");
        ASSERT_FALSE(monoFont.empty()) << "DejaVu Sans Mono is not installed";
    }

    void TearDown() override
    {
        for (Label* label : labels)
            label->release();
        LabelTest::TearDown();
        std::error_code ignored;
        fs::remove_all(updates, ignored);
    }

    static std::string bytesOf(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Writes the bytes under the update folder and lets the search see them, as an updater does.
    std::string update(const std::string& name, const std::string& bytes) const
    {
        const std::string path = place(name, bytes);
        FileUtils::getInstance()->purgeCachedEntries();
        return path;
    }

    // Writes the bytes under the update folder, telling nobody.
    std::string place(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = updates / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    Label* keep(Label* label)
    {
        if (label != nullptr)
        {
            label->retain();
            labels.push_back(label);
        }
        return label;
    }

    Label* trueType(const std::string& font, float size)
    {
        return keep(Label::createWithTTF(kText, font, size));
    }

    static float widthOf(Label* label) { return label != nullptr ? label->getContentSize().width : -1.0f; }

    // The text's width in whole pixels, from the font file's own advance of "i".
    float textWidthIn(const std::string& fontFile, float size) const
    {
        return 8.0f * std::round(advanceInFont(U'i', size, fontFile));
    }

    // A bitmap font whose "i" is a box of the given width that advances by it.
    static std::string boxFont(int width)
    {
        return "common lineHeight=40 base=30 scaleW=128 scaleH=128 pages=1\npage id=0 file=\"page.png\"\n"
               "char id=105 x=0 y=0 width=" + std::to_string(width) + " height=30 xoffset=0 yoffset=0 xadvance=" +
               std::to_string(width) + " page=0\n";
    }

    static constexpr const char* kText = "iiiiiiii";
    fs::path updates;
    std::string packagedFont;
    std::string monoFont;
    std::vector<Label*> labels;
};

} // namespace tesmo::test
