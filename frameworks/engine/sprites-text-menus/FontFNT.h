#pragma once

#include "core/math/Vec2.h"
#include "sprites-text-menus/Font.h"

#include <memory>
#include <string>

namespace tesmo
{

class BMFontConfiguration;

// The cached configuration of a bitmap-font control file, parsed on first use; null when it
// cannot be parsed.
BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);

// A bitmap font: its atlas holds the one page image and a definition per character.
class FontFNT : public Font
{
public:
    // Autoreleased; null without a configuration or page image. The offset is in pixels.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Drops every cached configuration; later loads parse their files again.
    static void purgeCachedData();

    ~FontFNT() override;
    FontFNT(const FontFNT&) = delete;
    FontFNT& operator=(const FontFNT&) = delete;

    FontAtlas* createFontAtlas() override;
    // Entry i holds the kerning of the pair (i - 1, i), which the layout adds to the pen before
    // letter i: the first letter of a pair stays where it is. Entry 0 is 0.
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;
    int getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const;

    const BMFontConfiguration* getConfiguration() const { return _configuration; }
    const Vec2& getImageOffset() const { return _imageOffset; }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);

    BMFontConfiguration* _configuration;
    Vec2 _imageOffset; // points
};

} // namespace tesmo
