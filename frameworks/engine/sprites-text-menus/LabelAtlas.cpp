/*
 * Draws a string from a grid of equally sized images in one texture, one quad per byte, all on a
 * single line. The create functions end in one of the initWithString overloads, where the
 * file-based ones resolve their input and hand over to the texture-based one. That one sets up the
 * atlas and the first grid character before calling setString, which makes room, stores the text
 * and has updateAtlasValues write the quads. Later colour changes rewrite only the quads' colours,
 * leaving positions and texture coordinates alone.
 */
#include "sprites-text-menus/LabelAtlas.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "core/StringUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/CharMapList.h"

namespace tesmo
{

namespace
{

const FileReader kLabelCharMapReader("LabelAtlas");

} // namespace

LabelAtlas* LabelAtlas::create()
{
    auto* label = new LabelAtlas();
    label->init();
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap)
{
    auto* label = new LabelAtlas();
    if (!label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap))
    {
        // The new label still holds its initial reference and is in no autorelease pool yet, so a
        // failed init has to give it up here.
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& fntFile)
{
    auto* label = new LabelAtlas();
    if (!label->initWithString(string, fntFile))
    {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(charMapFile);
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap)
{
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(string.size())))
        return false;
    // Must come before setString, which turns each byte into a grid cell by subtracting this
    // value.
    _mapStartChar = startCharMap;
    setString(string);
    return true;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& fntFile)
{
    const std::optional<CharMapList> list = CharMapList::read(fntFile, kLabelCharMapReader);
    if (!list)
        return false;
    // The list gives item sizes in pixels while the label keeps them in points. Fractions are cut
    // off: 33 pixels at a scale factor of 2 become 16 points.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const int itemWidth = truncateToInt(static_cast<double>(list->itemWidth.asInt()) / scale);
    const int itemHeight = truncateToInt(static_cast<double>(list->itemHeight.asInt()) / scale);
    return initWithString(string, list->imagePath, itemWidth, itemHeight, list->firstChar);
}

// Counts bytes, not characters, so a two-byte UTF-8 sequence takes two cells. Without an atlas, or
// when the atlas cannot grow, the previous text, size and quads stay as they were.
void LabelAtlas::setString(const std::string& label)
{
    if (_textureAtlas == nullptr)
        return;
    const ssize_t length = static_cast<ssize_t>(label.size());
    if (length > _textureAtlas->getCapacity() && !_textureAtlas->resizeCapacity(length))
    {
        log("LabelAtlas: a text of %zd characters does not fit one atlas", length);
        return;
    }
    // Stored before the quads are written because updateAtlasValues reads _string, not the
    // argument.
    _string = label;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = length;
}

// Relies on the atlas already having capacity for all of _string; setString ensures that before
// calling.
void LabelAtlas::updateAtlasValues()
{
    Texture2D* texture = getTexture();
    // An _itemsPerRow of 0 would make the division and the remainder below undefined.
    if (_textureAtlas == nullptr || texture == nullptr || _itemsPerRow <= 0)
        return;
    const ssize_t length = static_cast<ssize_t>(_string.size());
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);

    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (ssize_t i = 0; i < length; ++i)
    {
        // The mask keeps the cell within 0 to 255. With a start of 32, 'A' (65) gives 33, which at
        // 16 items per row is row 2, column 1; byte 31 gives -1 and wraps to 255.
        const int index =
            (static_cast<unsigned char>(_string[static_cast<size_t>(i)]) - _mapStartChar) & 0xFF;
        const int row = index / _itemsPerRow;
        const int column = index % _itemsPerRow;

        // Texture coordinates are fractions of the pixel size, hence the scaled item size: 16
        // points at scale 2 are 32 pixels, or 0.125 of a 256-pixel texture. The quad corners below
        // stay in points.
        const float left = static_cast<float>(column) * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = static_cast<float>(row) * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;

        const float x0 = static_cast<float>(i * _itemWidth);
        const float x1 = static_cast<float>((i + 1) * _itemWidth);
        const float y1 = static_cast<float>(_itemHeight);

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl = {Vec3(x0, y1, 0.0f), color, Tex2F(left, top)};
        quad.tr = {Vec3(x1, y1, 0.0f), color, Tex2F(right, top)};
        quad.bl = {Vec3(x0, 0.0f, 0.0f), color, Tex2F(left, bottom)};
        quad.br = {Vec3(x1, 0.0f, 0.0f), color, Tex2F(right, bottom)};
    }
    if (length > 0)
        _textureAtlas->setDirty(true);
    // The total only grows: going from 3 to 5 letters adds 2, while a shorter text leaves it alone
    // and setString records the smaller count in _quadsToDraw.
    const ssize_t total = _textureAtlas->getTotalQuads();
    if (length > total)
        _textureAtlas->increaseTotalQuadsWith(length - total);
}

void LabelAtlas::updateColor()
{
    if (_textureAtlas == nullptr)
        return;
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    const ssize_t length = std::min(static_cast<ssize_t>(_string.size()), _textureAtlas->getCapacity());
    for (ssize_t i = 0; i < length; ++i)
    {
        // Works on a copy so that the corners and texture coordinates go back unchanged with the
        // new colour.
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
        _textureAtlas->updateQuad(&quad, i);
    }
}

std::string LabelAtlas::getDescription() const
{
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

} // namespace tesmo
