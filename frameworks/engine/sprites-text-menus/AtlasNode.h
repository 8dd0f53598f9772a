#pragma once

#include "core/Node.h"
#include "core/TextureProtocol.h"
#include "renderer/QuadCommand.h"

#include <sys/types.h>

#include <string>

namespace tesmo
{

class TextureAtlas;

// Base of the nodes that draw a texture cut into equal items: each item is one quad
// of the node's TextureAtlas, which the subclass fills in updateAtlasValues. It keeps
// colour and opacity consistent with premultiplied alpha and draws its quads with
// one quad command.
class AtlasNode : public Node, public TextureProtocol
{
public:
    // Null when the tile file cannot be loaded.
    static AtlasNode* create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);

    bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);
    // False for a null texture.
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    // Subclasses rebuild their quads here.
    virtual void updateAtlasValues();

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    ssize_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(ssize_t quadsToDraw) { _quadsToDraw = quadsToDraw; }
    // Measure the texture in pixels instead of points.
    void setIgnoreContentScaleFactor(bool ignoreContentScaleFactor);
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

protected:
    AtlasNode();
    ~AtlasNode() override;

    void calculateMaxItems();
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    // Size of one item, in points (pixels while the content scale factor is ignored).
    int _itemWidth = 0;
    int _itemHeight = 0;
    // The colour as set, before the opacity is multiplied in.
    Color3B _colorUnmodified;
    TextureAtlas* _textureAtlas = nullptr;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    ssize_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

} // namespace tesmo
