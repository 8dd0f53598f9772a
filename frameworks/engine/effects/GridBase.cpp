#include "effects/GridBase.h"

#include "core/Log.h"
#include "core/Utils.h"
#include "core/math/Mat4.h"
#include "effects/Grabber.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tesmo
{

namespace
{

bool isWholeCount(float value)
{
    return std::isfinite(value) && value >= 1.0f && std::floor(value) == value;
}

// A zeroed texture covering the window in pixels, its sides rounded up to powers of two; null
// when the window is empty or the texture cannot be made.
Texture2D* newScreenTexture()
{
    const Size window = Director::getInstance()->getWinSizeInPixels();
    const bool fitsInt = window.width < static_cast<float>(std::numeric_limits<int>::max()) &&
                         window.height < static_cast<float>(std::numeric_limits<int>::max());
    if (!fitsInt)
        return nullptr;
    const int width = ccNextPOT(static_cast<int>(window.width));
    const int height = ccNextPOT(static_cast<int>(window.height));
    if (width <= 0 || height <= 0)
        return nullptr;
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    void* pixels = std::calloc(length, 1);
    if (pixels == nullptr)
        return nullptr;
    auto* texture = new Texture2D();
    const bool made = texture->initWithData(pixels, static_cast<ssize_t>(length),
                                            Texture2D::PixelFormat::RGBA8888, width, height, window);
    std::free(pixels);
    if (!made)
    {
        texture->release();
        return nullptr;
    }
    return texture;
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

void GridBase::releaseResources()
{
    if (_texture != nullptr)
        _texture->release();
    _texture = nullptr;
    if (_grabber != nullptr)
        _grabber->release();
    _grabber = nullptr;
}

bool GridBase::initWithSize(const Size& gridSize)
{
    if (!acceptsGridSize(gridSize))
    {
        log("GridBase: a grid of %g x %g cells cannot be made", static_cast<double>(gridSize.width),
            static_cast<double>(gridSize.height));
        return false;
    }
    Texture2D* texture = newScreenTexture();
    if (texture == nullptr)
    {
        log("GridBase: no texture of the window's size can be made");
        return false;
    }
    const bool initialised = initWithSize(gridSize, texture, false);
    texture->release();
    return initialised;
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
    texture->retain();
    releaseResources();

    _active = false;
    _reuseGrid = 0;
    _gridSize = gridSize;
    _texture = texture;
    _isTextureFlipped = flipped;
    const Size& content = texture->getContentSize();
    _step = Vec2(content.width / gridSize.width, content.height / gridSize.height);
    _grabber = new Grabber();
    _grabber->grab(_texture);
    _shaderProgram = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    calculateVertexPoints();
    return true;
}

void GridBase::setActive(bool active)
{
    _active = active;
    if (!active)
    {
        Director* director = Director::getInstance();
        director->setProjection(director->getProjection());
    }
}

void GridBase::setTextureFlipped(bool flipped)
{
    if (_isTextureFlipped == flipped)
        return;
    _isTextureFlipped = flipped;
    calculateVertexPoints();
}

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
    Mat4::createOrthographicOffCenter(0.0f, window.width, 0.0f, window.height, -1.0f, 1.0f, &orthographic);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthographic);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    GL::setProjectionMatrixDirty();
}

void GridBase::beforeDraw()
{
    if (!isInitialized())
        return;
    _directorProjection = Director::getInstance()->getProjection();
    set2DProjection();
    _grabber->beforeRender(_texture);
}

void GridBase::afterDraw(Node* /*target*/)
{
    if (!isInitialized())
        return;
    _grabber->afterRender(_texture);
    Director::getInstance()->setProjection(_directorProjection);
    GL::bindTexture2D(_texture->getName());
    blit();
}

} // namespace tesmo
