#include "core/LayerColor.h"

#include "core/Director.h"
#include "core/StringUtils.h"
#include "core/math/Vec4.h"

namespace tesmo
{

LayerColor* LayerColor::finishCreate(LayerColor* layer, bool initialised)
{
    if (initialised)
    {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create()
{
    auto* layer = new LayerColor();
    return finishCreate(layer, layer->init());
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* layer = new LayerColor();
    return finishCreate(layer, layer->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new LayerColor();
    return finishCreate(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::init()
{
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size& winSize = Director::getInstance()->getWinSize();
    return initWithColor(color, winSize.width, winSize.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init())
        return false;

    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _displayedColor = _realColor = Color3B(color);
    _displayedOpacity = _realOpacity = color.a;
    _squareVertices.fill(Vec2::ZERO);
    updateColor();
    setContentSize(Size(width, height));
    // The position-and-colour program is attached here once this build has GL programs.
    return true;
}

void LayerColor::changeWidth(float width)
{
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height)
{
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(Size(width, height));
}

std::string LayerColor::getDescription() const
{
    return StringUtils::format("<LayerColor | Tag = %d>", _tag);
}

void LayerColor::setContentSize(const Size& size)
{
    _squareVertices[1].x = size.width;
    _squareVertices[3].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerColor::updateColor()
{
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    _squareColors.fill(color);
}

void LayerColor::draw(Renderer* /*renderer*/, const Mat4& transform, uint32_t /*flags*/)
{
    // The custom command that runs onDraw with a copy of the transform, at this
    // node's global z-order, is queued here once this build has a renderer.
    for (size_t i = 0; i < _squareVertices.size(); ++i)
    {
        Vec4 corner;
        transform.transformVector(Vec4(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f),
                                  &corner);
        _noMVPVertices[i] = Vec3(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
    }
}

void LayerColor::onDraw(const Mat4& /*transform*/, uint32_t /*flags*/)
{
    // Needs GL programs, the GL state cache and the renderer's counters, which this
    // build does not have yet. Then: the node's program with its built-in uniforms
    // for the transform; position (3 floats from the transformed vertices) and
    // colour (4 floats from the corner colours) attributes; the blend function;
    // 4 vertices as a triangle strip; 1 draw call and 4 vertices counted.
}

} // namespace tesmo
