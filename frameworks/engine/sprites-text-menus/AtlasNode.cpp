/*
 * Draws the quads of a texture atlas with one quad command. From the atlas's texture it derives
 * the items per row and column, the blend function and whether the colour is multiplied by the
 * opacity, so initialisation has to set the atlas before it computes these. The colour as set is
 * stored apart from the shown one, so that repeated opacity changes start from the full colour and
 * lose nothing to rounding.
 */
#include "sprites-text-menus/AtlasNode.h"

#include "core/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

#include <algorithm>

namespace tesmo
{

AtlasNode* AtlasNode::create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    auto* node = new AtlasNode();
    if (!node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender))
    {
        // A node that failed to initialise is given up at once instead of waiting in the
        // autorelease pool.
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

AtlasNode::AtlasNode() = default;

AtlasNode::~AtlasNode()
{
    if (_textureAtlas != nullptr)
        _textureAtlas->release();
}

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(tile);
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender)
{
    if (texture == nullptr)
        return false;
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;

    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    // Has to be set before updateBlendFunc, which only switches away from it for a texture without
    // premultiplied alpha.
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, std::max(itemsToRender, 0)))
    {
        atlas->release();
        return false;
    }
    setTextureAtlas(atlas);
    // setTextureAtlas has retained the atlas, so this gives up the reference from new and leaves
    // the node's own.
    atlas->release();

    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    // Stored as given, even when negative; draw limits it to the range the atlas can serve.
    _quadsToDraw = itemsToRender;

    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void AtlasNode::updateAtlasValues() {}

void AtlasNode::setTextureAtlas(TextureAtlas* textureAtlas)
{
    if (textureAtlas == _textureAtlas)
        return;
    if (textureAtlas != nullptr)
        textureAtlas->retain();
    if (_textureAtlas != nullptr)
        _textureAtlas->release();
    _textureAtlas = textureAtlas;
}

void AtlasNode::setIgnoreContentScaleFactor(bool ignoreContentScaleFactor)
{
    // Only stores the choice; the item counts follow it the next time calculateMaxItems runs.
    _ignoreContentScaleFactor = ignoreContentScaleFactor;
}

void AtlasNode::calculateMaxItems()
{
    Texture2D* texture = getTexture();
    // Item sizes of zero would divide by zero below, so they give no items, as does a missing
    // texture.
    if (texture == nullptr || _itemWidth <= 0 || _itemHeight <= 0)
    {
        _itemsPerRow = _itemsPerColumn = 0;
        return;
    }
    const Size size =
        _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // The cast drops a partial item at the edge: a height of 100 with items of 32 gives 3.
    _itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    _itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
}

void AtlasNode::updateBlendFunc()
{
    Texture2D* texture = getTexture();
    if (texture != nullptr && !texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void AtlasNode::updateOpacityModifyRGB()
{
    Texture2D* texture = getTexture();
    _isOpacityModifyRGB = texture != nullptr && texture->hasPremultipliedAlpha();
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    if (_textureAtlas == nullptr || getTexture() == nullptr || getGLProgramState() == nullptr)
        return;
    // The quads the atlas holds are all there is to draw.
    const ssize_t quads = std::clamp<ssize_t>(_quadsToDraw, 0, _textureAtlas->getCapacity());
    // The count is already limited here: with a capacity of 8, a request for 10 draws 8 and one
    // for -1 draws none.
    _quadCommand.init(_globalZOrder, getTexture()->getName(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), quads, transform);
    renderer->addCommand(&_quadCommand);
}

const Color3B& AtlasNode::getColor() const
{
    // While the opacity is multiplied in, the node's own colour is the dimmed one, so the colour
    // as set is returned instead.
    return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor();
}

void AtlasNode::setColor(const Color3B& color)
{
    _colorUnmodified = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB)
    {
        // The wider type holds the product, at most 255 * 255 = 65025. A red of 200 at opacity 128
        // gives 25600 / 255, shown as 100.
        const unsigned int opacity = _displayedOpacity;
        shown.r = static_cast<uint8_t>(color.r * opacity / 255);
        shown.g = static_cast<uint8_t>(color.g * opacity / 255);
        shown.b = static_cast<uint8_t>(color.b * opacity / 255);
    }
    Node::setColor(shown);
}

void AtlasNode::setOpacity(uint8_t opacity)
{
    // Comes before setColor, which multiplies by the displayed opacity.
    Node::setOpacity(opacity);
    // The premultiplied colour follows the opacity.
    if (_isOpacityModifyRGB)
        setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool value)
{
    // Read before the flag changes, because getColor chooses its source by the flag. Turning the
    // flag off thus brings a red of 200 that was shown as 100 back to 200.
    const Color3B color = getColor();
    _isOpacityModifyRGB = value;
    setColor(color);
}

bool AtlasNode::isOpacityModifyRGB() const
{
    return _isOpacityModifyRGB;
}

Texture2D* AtlasNode::getTexture() const
{
    return _textureAtlas != nullptr ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture)
{
    if (_textureAtlas == nullptr)
        return;
    _textureAtlas->setTexture(texture);
    // Both updates read the texture through the atlas, so they must follow its replacement.
    updateBlendFunc();
    updateOpacityModifyRGB();
}

} // namespace tesmo
