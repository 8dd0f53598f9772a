#pragma once

#include "3d/Bundle3D.h"
#include "platform/FileFixtures.h"
#include "platform/FileUtils.h"
#include "platform/ImageFixtures.h"
#include "support/HeadlessView.h"

#include <string>

namespace tesmo::test
{

// A Director with its GL view and a folder of model files that is on the search path. Ending the
// Director empties the 3D caches, so every test loads its models afresh.
class ModelTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        FileUtils::getInstance()->addSearchPath(folder.path());
    }

    void TearDown() override
    {
        Bundle3D::destroyInstance();
        HeadlessView::TearDown();
    }

    // Writes the file into the folder and returns its full path.
    std::string write(const std::string& name, const std::string& bytes)
    {
        testing::writeBytes(folder / name, bytes);
        return folder / name;
    }

    // A 2×2 RGBA texture: top row red, green; bottom row blue, white.
    std::string writeTexture(const std::string& name)
    {
        PngSpec spec;
        spec.width = 2;
        spec.height = 2;
        spec.colourType = PNG_COLOR_TYPE_RGBA;
        spec.rows = {{255, 0, 0, 255, 0, 255, 0, 255}, {0, 0, 255, 255, 255, 255, 255, 255}};
        const Bytes png = pngFile(spec);
        return write(name, std::string(png.begin(), png.end()));
    }

    testing::TempFolder folder;
};

} // namespace tesmo::test
