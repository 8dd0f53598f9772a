#pragma once

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "core/PoolManager.h"
#include "core/Value.h"
#include "platform/FileUtils.h"
#include "platform/ImageFixtures.h"
#include "platform/linux/PropertyList.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/AnimationCache.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tesmo::test
{

using Rgba = std::array<std::uint8_t, 4>;

// A texture of the size, opaque white, colours not premultiplied.
inline Texture2D* plainTexture(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0xFF);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888,
                          width, height, Size(static_cast<float>(width), static_cast<float>(height)));
    texture->autorelease();
    return texture;
}

// A Director with a view, and a resource folder of its own that the tests write their images,
// sheets and animation lists into; it is a search path, so files are found by bare name.
class SpriteResources : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(::testing::TempDir()) / "sprite-resources" /
                 (std::string(test->test_suite_name()) + "-" + test->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        FileUtils::getInstance()->addSearchPath(folder.string());
    }

    void TearDown() override
    {
        HeadlessView::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Runs the scene in the 2D projection and draws two frames.
    void show(Node* root)
    {
        director->setProjection(Director::Projection::_2D);
        Scene* scene = Scene::create();
        scene->addChild(root);
        director->runWithScene(scene);
        pass();
        pass();
    }

    // Ends the autoreleased objects' frame, as the frame loop does.
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    std::string pathOf(const std::string& name) const { return (folder / name).string(); }

    // An opaque PNG of one colour.
    std::string writePng(const std::string& name, int width, int height, Rgba colour = {255, 255, 255, 255})
    {
        Bytes rgba;
        for (int i = 0; i < width * height; ++i)
            rgba.insert(rgba.end(), colour.begin(), colour.end());
        return writePngPixels(name, rgba, width, height);
    }

    std::string writePngPixels(const std::string& name, const Bytes& rgba, int width, int height)
    {
        const std::string path = pathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const Bytes png = rgbaPng(rgba, width, height);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
        return path;
    }

    std::string writePlist(const std::string& name, const ValueMap& dictionary)
    {
        const std::string path = pathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(PropertyList::writeFile(dictionary, path)) << path;
        return path;
    }

    std::filesystem::path folder;
};

// A sheet of the format whose frames are the given dictionaries.
inline ValueMap sheetOf(int format, const ValueMap& frames, const std::string& textureFileName = {})
{
    ValueMap metadata{{"format", Value(format)}};
    if (!textureFileName.empty())
        metadata["textureFileName"] = Value(textureFileName);
    return ValueMap{{"frames", Value(frames)}, {"metadata", Value(metadata)}};
}

// A format-2 frame of the rectangle's pixels.
inline Value format2Frame(const std::string& rect, bool rotated = false, const std::string& sourceSize = "{0,0}")
{
    return Value(ValueMap{{"frame", Value(rect)},
                          {"rotated", Value(rotated)},
                          {"offset", Value("{0,0}")},
                          {"sourceSize", Value(sourceSize)}});
}

} // namespace tesmo::test
