#pragma once

#include "sprites-text-menus/CharMapList.h"
#include "sprites-text-menus/Font.h"

#include <memory>
#include <optional>
#include <string>

namespace tesmo
{

class Texture2D;

// A char map: one image cut into equal cells holding consecutive character codes, row by row
// from the top left.
class FontCharMap : public Font
{
public:
    // From a list with "textureFilename", "itemWidth", "itemHeight" (pixels) and "firstChar";
    // the image lies next to the list. Autoreleased; null when the list, its image or its cell
    // size is not usable.
    static FontCharMap* create(const std::string& plistFile);
    // Item sizes in points. Null when the image cannot be loaded or a size is below 1.
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    // The list as create reads it, named by the same reader when it cannot be used.
    static std::optional<CharMapList> readList(const std::string& plistFile);

    FontAtlas* createFontAtlas() override;
    // All zero: char maps have no kerning.
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    Texture2D* _texture; // held by the texture cache
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
};

} // namespace tesmo
