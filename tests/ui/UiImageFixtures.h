#pragma once

#include "platform/FileUtils.h"
#include "platform/ImageFixtures.h"
#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tesmo::test
{

inline const UiPixel kUiBlue{0, 0, 255, 255};
inline const UiPixel kUiGreen{0, 255, 0, 255};

// A UI view test with a resource folder of its own, a search path, that the test writes its
// images into: widgets then load them by bare name.
class UiImageTest : public UiViewTest
{
protected:
    void SetUp() override
    {
        UiViewTest::SetUp();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        imageFolder = std::filesystem::path(::testing::TempDir()) / "ui-images" /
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

    // An opaque PNG of one colour; returns its bare name.
    std::string writeImage(const std::string& name, int width, int height, UiPixel colour = {255, 255, 255, 255})
    {
        Bytes rgba;
        for (int i = 0; i < width * height; ++i)
            rgba.insert(rgba.end(), colour.begin(), colour.end());
        const Bytes png = rgbaPng(rgba, width, height);
        std::ofstream((imageFolder / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return name;
    }

    std::filesystem::path imageFolder;
};

inline void expectScale(const Node* node, float scaleX, float scaleY)
{
    EXPECT_FLOAT_EQ(node->getScaleX(), scaleX);
    EXPECT_FLOAT_EQ(node->getScaleY(), scaleY);
}

inline void expectContentSize(const Node* node, float width, float height)
{
    EXPECT_FLOAT_EQ(node->getContentSize().width, width);
    EXPECT_FLOAT_EQ(node->getContentSize().height, height);
}

} // namespace tesmo::test
