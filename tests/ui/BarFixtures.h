#pragma once

// Sliders and loading bars on screen: a view test with a resource folder of its own that the
// tests write their images into (a search path, so images are found by bare name).

#include "platform/FileUtils.h"
#include "platform/ImageFixtures.h"
#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tesmo::test
{

inline const UiPixel kBarBlue{0, 0, 255, 255};
inline const UiPixel kBarGreen{0, 255, 0, 255};

class BarViewTest : public UiViewTest
{
protected:
    void SetUp() override
    {
        UiViewTest::SetUp();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        imageFolder = std::filesystem::path(::testing::TempDir()) / "bar-images" /
                      (std::string(test->test_suite_name()) + "-" + test->name());
        std::filesystem::remove_all(imageFolder);
        std::filesystem::create_directories(imageFolder);
        FileUtils::getInstance()->addSearchPath(imageFolder.string());
    }

    void TearDown() override
    {
        UiViewTest::TearDown();
        std::filesystem::remove_all(imageFolder);
    }

    // An opaque PNG of one colour, found by its bare name.
    void writeImage(const std::string& name, int width, int height, const UiPixel& colour)
    {
        Bytes rgba;
        for (int i = 0; i < width * height; ++i)
            rgba.insert(rgba.end(), colour.begin(), colour.end());
        const Bytes png = rgbaPng(rgba, width, height);
        std::ofstream(imageFolder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    std::filesystem::path imageFolder;
};

} // namespace tesmo::test
