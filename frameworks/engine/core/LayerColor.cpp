/*
 * Fills a layer's rectangle with colour as a strip of two triangles. Size and colour changes
 * update the stored corners and corner colours; draw transforms the corners on the CPU and queues
 * a command, and the renderer later runs onDraw, which hands these arrays to GL. The command
 * points back at the layer and reads its members when it runs, so the layer must still exist then.
 */
#include "core/LayerColor.h"

#include "core/Director.h"
#include "core/StringUtils.h"
#include "core/math/Vec4.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace tesmo
{

// Takes over the new object whichever way initialisation went: the caller gets an autoreleased
// layer or null, and never has to delete.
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

    // Matches updateColor, which does not multiply the colour by its alpha.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Set before updateColor, which reads the displayed values. That call is virtual, so a
    // subclass's override runs here too and needs its own fields set beforehand.
    _displayedColor = _realColor = Color3B(color);
    _displayedOpacity = _realOpacity = color.a;
    // Must come before setContentSize, which writes only the coordinates that depend on the size
    // and relies on the others being zero.
    _squareVertices.fill(Vec2::ZERO);
    updateColor();
    setContentSize(Size(width, height));
    // This program suits corners that draw has already transformed.
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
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
    // A size of 200 by 100 gives the corners (0, 0), (200, 0), (0, 100) and (200, 100). Every
    // resize has to pass through here, or the drawn rectangle would no longer match the content
    // size.
    _squareVertices[1].x = size.width;
    _squareVertices[3].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerColor::updateColor()
{
    // Scales bytes to the range 0 to 1: red 255 becomes 1, and opacity 51 becomes 0.2.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    _squareColors.fill(color);
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (renderer != nullptr)
    {
        _customCommand.init(_globalZOrder);
        _drawTransform = transform;
        _drawFlags = flags;
        _customCommand.func = [this] { onDraw(_drawTransform, _drawFlags); };
        renderer->addCommand(&_customCommand);
    }
    // Done even without a renderer, so the transformed corners are up to date after any draw.
    for (size_t i = 0; i < _squareVertices.size(); ++i)
    {
        Vec4 corner;
        transform.transformVector(Vec4(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f),
                                  &corner);
        // Dividing by w applies the perspective; where w is 1 the corner is unchanged.
        _noMVPVertices[i] = Vec3(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    if (program == nullptr)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);

    // The corners come from client memory, so no buffer may stay bound.
    GL::bindVAO(0);
    // With a buffer bound, GL would take the pointers below as offsets into it.
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // A stride of 0 tells GL that the elements are tightly packed, so the types may have no
    // padding.
    static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Color4F) == 4 * sizeof(float));
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0,
                                _noMVPVertices.data());
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0,
                                _squareColors.data());
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // The strip draws corners 0, 1, 2 and then 1, 2, 3. This is why corner 2 is (0, height): going
    // round the rectangle in order would leave part of it unfilled.
    glCalls.drawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(_noMVPVertices.size()));

    Renderer::recordDraw(static_cast<ssize_t>(_noMVPVertices.size()));
}

} // namespace tesmo
