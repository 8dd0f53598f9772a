#pragma once

#include "core/Value.h"
#include "extensions/ControlColourPicker.h"
#include "extensions/ControlFixtures.h"
#include "platform/FileUtils.h"
#include "platform/ImageFixtures.h"
#include "platform/linux/PropertyList.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{

// The colour picker's six-frame sheet, written by the test into a search path of its own.
// Geometry in the picker's space: a 160 x 160 panel centred on the origin, the hue ring's
// 144 x 144 image centred on it too (ring radius 57), and the 104 x 104 square likewise.
class ColourPickerView : public ControlView
{
protected:
    void SetUp() override
    {
        ControlView::SetUp();
        SpriteFrameCache::destroyInstance();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(::testing::TempDir()) / "colour-picker" /
                 (std::string(test->test_suite_name()) + "-" + test->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "extensions");
        FileUtils::getInstance()->addSearchPath(folder.string());
    }

    void TearDown() override
    {
        ControlView::TearDown();
        SpriteFrameCache::destroyInstance();
        std::filesystem::remove_all(folder);
    }

    // Writes the sheet, without the named frame when one is given.
    void writeSheet(const std::string& leaveOut = {})
    {
        const std::vector<std::pair<std::string, int>> frames = {
            {"menuColourPanelBackground.png", 160}, {"huePickerBackground.png", 144},
            {"colourPickerBackground.png", 104},    {"colourPickerOverlay.png", 104},
            {"colourPickerShadow.png", 104},        {"colourPicker.png", 10}};
        ValueMap frameMap;
        for (const auto& [name, size] : frames)
        {
            if (name == leaveOut)
                continue;
            const std::string extent = std::to_string(size) + "," + std::to_string(size);
            const std::string rect = "{{0,0},{" + extent + "}}";
            frameMap[name] = Value(ValueMap{{"frame", Value(rect)},
                                            {"rotated", Value(false)},
                                            {"offset", Value("{0,0}")},
                                            {"sourceSize", Value("{" + extent + "}")}});
        }
        const ValueMap sheet{{"frames", Value(frameMap)}, {"metadata", Value(ValueMap{{"format", Value(2)}})}};
        ASSERT_TRUE(PropertyList::writeFile(sheet, (folder / extension::ControlColourPicker::kSheetPlist).string()));
        const Bytes white(static_cast<size_t>(256) * 256 * 4, 0xFF);
        const Bytes png = rgbaPng(white, 256, 256);
        std::ofstream out(folder / extension::ControlColourPicker::kSheetImage, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    // A picker whose origin is at (320, 480) on screen.
    extension::ControlColourPicker* placedPicker()
    {
        writeSheet();
        extension::ControlColourPicker* picker = extension::ControlColourPicker::create();
        EXPECT_NE(picker, nullptr);
        if (picker == nullptr)
            return nullptr;
        picker->ignoreAnchorPointForPosition(true);
        picker->setPosition(Vec2(320, 480));
        scene->addChild(picker);
        return picker;
    }

    std::filesystem::path folder;
};

} // namespace tesmo::test
