#pragma once

#include "support/HeadlessView.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tesmo
{
class Texture2D;
}

namespace tesmo::test
{

// Fixture for font tests: a Director with a GL view and a resource folder of the test's own,
// first on the search path, holding a copy of the machine's DejaVu Sans as kFontFile.
class FontTestFolder : public HeadlessView
{
public:
    static constexpr const char* kFontFile = "DejaVuSans.ttf";

protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the bytes to a file of the folder; returns its full path.
    std::string writeFile(const std::string& name, const std::string& bytes) const;
    // Writes an RGBA PNG of width x height opaque white pixels; returns its full path.
    std::string writePng(const std::string& name, int width, int height) const;

    // The advance of the character in kFontFile at that pixel size, from the font's own units: what
    // the font says, not what a rasteriser made of it. Below 0 when the font cannot say. Another
    // font file may be named by its full path.
    float advanceInFont(char32_t character, float pixelSize, const std::string& fontFile = {}) const;

    // Coverage of a rectangle of an A8 or AI88 page, read back through a shader that shows it
    // on screen: one value per pixel, rows from the page's top. For A8 pages channel 0 is the
    // coverage; for AI88 pages channel 0 is the glyph (alpha) and channel 1 the outline.
    static std::vector<std::uint8_t> readPage(Texture2D* page, int x, int y, int width, int height, int channel);

    std::filesystem::path folder;
};

} // namespace tesmo::test
