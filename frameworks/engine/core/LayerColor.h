#pragma once

#include "core/BlendProtocol.h"
#include "core/Layer.h"
#include "renderer/CustomCommand.h"

#include <array>

namespace tesmo
{

// A layer that fills its content rectangle with one colour, blended by its
// blend function. It keeps the rectangle's corners and their colours ready for
// drawing: corner 0 (0, 0), 1 (width, 0), 2 (0, height), 3 (width, height).
class LayerColor : public Layer, public BlendProtocol
{
public:
    using SquareVertices = std::array<Vec2, 4>;
    using SquareColors = std::array<Color4F, 4>;
    using TransformedVertices = std::array<Vec3, 4>;

    // Transparent black, the window's size.
    static LayerColor* create();
    // The window's size.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);

    // Each keeps the other dimension.
    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    std::string getDescription() const override;
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    const SquareVertices& getSquareVertices() const { return _squareVertices; }
    const SquareColors& getSquareColors() const { return _squareColors; }
    // The corners after the last draw's model-view transform.
    const TransformedVertices& getTransformedVertices() const { return _noMVPVertices; }

protected:
    // Autoreleases an initialised object; deletes one whose initialisation failed.
    static LayerColor* finishCreate(LayerColor* layer, bool initialised);

    LayerColor() = default;
    ~LayerColor() override = default;

    // Every corner takes the displayed colour and opacity.
    void updateColor() override;
    // Run by the renderer with the transform of the draw that queued it.
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    SquareVertices _squareVertices{};
    SquareColors _squareColors{};
    CustomCommand _customCommand;
    // What the queued command draws with; kept here so queueing allocates nothing.
    Mat4 _drawTransform;
    uint32_t _drawFlags = 0;
    TransformedVertices _noMVPVertices{};
};

} // namespace tesmo
