/*
 * Captures what is drawn between beforeDraw and afterDraw in a texture, then has blit draw that
 * texture through the mesh. Both ways of initialising end in adopt, which takes ownership of the
 * texture and grabber and lets the virtual calculateVertexPoints build the mesh. The pair comes
 * either from GridSurfacePool or from the caller's texture with a new grabber, and
 * releaseResources returns it accordingly.
 */
#include "effects/GridBase.h"

#include "core/Log.h"
#include "core/Utils.h"
#include "core/math/Mat4.h"
#include "effects/Grabber.h"
#include "effects/GridSurfacePool.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

#include <GLES2/gl2.h>

#include <cmath>

namespace tesmo
{

namespace
{

bool isWholeCount(float value)
{
    // The finite test is needed for infinity, which would pass the other two; 0, 2.5 and NaN fail
    // as well.
    return std::isfinite(value) && value >= 1.0f && std::floor(value) == value;
}

} // namespace

GridBase* GridBase::create(const Size& gridSize)
{
    return createGrid<GridBase>(gridSize);
}

GridBase* GridBase::create(const Size& gridSize, Texture2D* texture, bool flipped)
{
    return createGrid<GridBase>(gridSize, texture, flipped);
}

bool GridBase::isWholeGridSize(const Size& gridSize)
{
    return isWholeCount(gridSize.width) && isWholeCount(gridSize.height);
}

GridBase::~GridBase()
{
    releaseResources();
}

// Pooled pairs go back together, others lose the reference held here. Clearing the fields allows a
// second call, as when a grid is initialised again and later destroyed.
void GridBase::releaseResources()
{
    if (_pooledSurface)
    {
        GridSurfacePool::giveBack({_texture, _grabber});
    }
    else
    {
        if (_texture != nullptr)
            _texture->release();
        if (_grabber != nullptr)
            _grabber->release();
    }
    _texture = nullptr;
    _grabber = nullptr;
    _pooledSurface = false;
}

bool GridBase::initWithSize(const Size& gridSize)
{
    if (!acceptsGridSize(gridSize))
    {
        log("GridBase: a grid of %g x %g cells cannot be made", static_cast<double>(gridSize.width),
            static_cast<double>(gridSize.height));
        return false;
    }
    const GridSurfacePool::Surface surface = GridSurfacePool::take();
    if (surface.texture == nullptr)
    {
        log("GridBase: no texture of the window's size can be made");
        return false;
    }
    adopt(gridSize, surface.texture, surface.grabber, false);
    // Set only after adopt, whose releaseResources must still see how the previous pair was
    // obtained and then resets the flag.
    _pooledSurface = true;
    return true;
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped)
{
    if (texture == nullptr)
    {
        log("GridBase: a grid needs a texture");
        return false;
    }
    if (!acceptsGridSize(gridSize))
    {
        log("GridBase: a grid of %g x %g cells cannot be made", static_cast<double>(gridSize.width),
            static_cast<double>(gridSize.height));
        return false;
    }
    // Retained before adopt releases the old texture: if both are the same object, its count can't
    // drop to zero in between.
    texture->retain();
    auto* grabber = new Grabber();
    grabber->grab(texture);
    adopt(gridSize, texture, grabber, flipped);
    return true;
}

// Takes over the caller's references to the texture and grabber without retaining them. The size
// must have been accepted already, since the step divides by it.
void GridBase::adopt(const Size& gridSize, Texture2D* texture, Grabber* grabber, bool flipped)
{
    releaseResources();
    _active = false;
    _reuseGrid = 0;
    _gridSize = gridSize;
    _texture = texture;
    _isTextureFlipped = flipped;
    const Size& content = texture->getContentSize();
    // Content of 480 x 320 with 12 x 8 cells gives a step of 40 x 40.
    _step = Vec2(content.width / gridSize.width, content.height / gridSize.height);
    _grabber = grabber;
    _shaderProgram = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    // Comes last because the build reads the texture, the step and the flip flag set above.
    calculateVertexPoints();
}

void GridBase::setActive(bool active)
{
    _active = active;
    if (!active)
    {
        Director* director = Director::getInstance();
        // Sets the projection already in force once more, because set2DProjection changes the
        // viewport and matrices without changing the director's projection setting.
        director->setProjection(director->getProjection());
    }
}

void GridBase::setTextureFlipped(bool flipped)
{
    if (_isTextureFlipped == flipped)
        return;
    _isTextureFlipped = flipped;
    // The flip is baked into the texture coordinates, so a change needs a rebuild; an unchanged
    // value returns early and keeps the mesh as it is.
    calculateVertexPoints();
}

// Both init methods check the size before the first build, so the fallback serves a _gridSize that
// became unfit afterwards: the mesh is then rebuilt at its last built size.
Size GridBase::sizeForBuild() const
{
    if (acceptsGridSize(_gridSize))
        return _gridSize;
    log("GridBase: a mesh of %g x %g cells cannot be built; the grid keeps %g x %g",
        static_cast<double>(_gridSize.width), static_cast<double>(_gridSize.height),
        static_cast<double>(_meshSize.width), static_cast<double>(_meshSize.height));
    return _meshSize;
}

void GridBase::set2DProjection()
{
    Director* director = Director::getInstance();
    const Size window = director->getWinSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(window.width), static_cast<GLsizei>(window.height));

    Mat4 orthographic;
    // One unit equals one pixel, with the origin at the bottom left; depth outside -1 to 1 is
    // clipped.
    Mat4::createOrthographicOffCenter(0.0f, window.width, 0.0f, window.height, -1.0f, 1.0f, &orthographic);
    // multiplyMatrix combines with what is on the stack, so the identity has to be loaded first.
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthographic);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    GL::setProjectionMatrixDirty();
}

void GridBase::beforeDraw()
{
    if (!isInitialized())
        return;
    // Remembered for afterDraw, so the two calls must come as a pair.
    _directorProjection = Director::getInstance()->getProjection();
    set2DProjection();
    _grabber->beforeRender(_texture);
}

void GridBase::afterDraw(Node* /*target*/)
{
    if (!isInitialized())
        return;
    // Must come first: it leaves the frame buffer that the texture is attached to, and GL does not
    // define sampling a texture while drawing into it.
    _grabber->afterRender(_texture);
    // Restored before blit, so that the mesh, including any depth its vertices were given, is
    // drawn with the director's projection and not the flat one used for the capture.
    Director::getInstance()->setProjection(_directorProjection);
    GL::bindTexture2D(_texture->getName());
    blit();
}

} // namespace tesmo
