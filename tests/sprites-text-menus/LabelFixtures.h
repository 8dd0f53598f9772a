#pragma once

// A label test's resources: the DejaVu copy of FontTestFolder, a bitmap font of fixed boxes
// written by the test, and a way to draw one label alone and read its pixels back.

#include "core/Director.h"
#include "renderer/Renderer.h"
#include "sprites-text-menus/FontAtlasCache.h"
#include "sprites-text-menus/FontFNT.h"
#include "sprites-text-menus/Label.h"
#include "support/FontTestFolder.h"
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test
{

// Every glyph of the bitmap font is a 10 x 10 box one pixel below the line's top, advancing 10,
// on lines 12 high; "a" before "b" kerns by -3; U+4E00 is its one CJK letter.
class LabelTest : public FontTestFolder
{
protected:
    static constexpr int kBox = 10;
    static constexpr int kLineHeight = 12;
    static constexpr int kKerning = -3;

    void SetUp() override
    {
        FontTestFolder::SetUp();
        writePng("boxes.png", 128, 128);
        std::string text = "info face=\"Boxes\" size=10\ncommon lineHeight=" + std::to_string(kLineHeight) +
                           " base=10 scaleW=128 scaleH=128 pages=1\npage id=0 file=\"boxes.png\"\n";
        const std::u16string letters = u"abcdefghijklmnopqrstuvwxyz 0123456789\u4E00";
        text += "chars count=" + std::to_string(letters.size()) + "\n";
        int cell = 0;
        for (const char16_t letter : letters)
        {
            const int x = (cell % 10) * 12;
            const int y = (cell / 10) * 12;
            text += "char id=" + std::to_string(static_cast<int>(letter)) + " x=" + std::to_string(x) +
                    " y=" + std::to_string(y) + " width=10 height=10 xoffset=0 yoffset=1 xadvance=10 page=0\n";
            ++cell;
        }
        text += "kernings count=1\nkerning first=97 second=98 amount=" + std::to_string(kKerning) + "\n";
        fntFile = writeFile("boxes.fnt", text);
    }

    void TearDown() override
    {
        FontAtlasCache::purgeCachedData();
        FontFNT::purgeCachedData();
        FontTestFolder::TearDown();
    }

    // Draws the label alone over the clear colour, one point per pixel, and reads back a
    // rectangle of the screen (x, y from the bottom left).
    std::vector<std::uint8_t> drawAndRead(Node* node, int x, int y, int width, int height,
                                          const float* clear = nullptr)
    {
        director->setProjection(Director::Projection::_2D);
        if (clear != nullptr)
            glClearColor(clear[0], clear[1], clear[2], 1.0f);
        else
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        node->visit(director->getRenderer(), Mat4::IDENTITY, 0);
        director->getRenderer()->render();
        return HeadlessGL::readPixels(x, y, width, height);
    }

    // Pixels of a read rectangle whose channel passes the test.
    template <typename Test>
    static int countPixels(const std::vector<std::uint8_t>& rgba, Test test)
    {
        int count = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            count += test(rgba[i], rgba[i + 1], rgba[i + 2]) ? 1 : 0;
        return count;
    }

    static bool lit(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return r + g + b > 200; }

    std::string fntFile;
};

// Opens the protected state a test looks at.
class ProbeLabel : public Label
{
public:
    static ProbeLabel* make()
    {
        auto* label = new ProbeLabel();
        label->autorelease();
        return label;
    }
    bool contentDirty() const { return _contentDirty; }
    const Size& shadowOffset() const { return _shadowOffset; }
    int shadowBlur() const { return _shadowBlurRadius; }
};

} // namespace tesmo::test
