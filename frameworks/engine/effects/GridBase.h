#pragma once

#include "core/Director.h"
#include "core/Ref.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"

namespace tesmo
{

class GLProgram;
class Grabber;
class Node;
class Texture2D;

// What every grid has: its size in cells, the texture its node draws into, the cell size,
// the active flag and the reuse counter. While a NodeGrid draws through it, it switches to a
// 2D projection over the window and into its texture, then draws the texture through its mesh.
// A bare GridBase has no mesh and draws nothing. A grid keeps the size its mesh was built for
// (getMeshSize); setGridSize alone changes only what the next rebuild asks for. Main thread
// only.
class GridBase : public Ref
{
public:
    // Over a texture of the window's size rounded up to powers of two, new or one an earlier grid
    // left to GridSurfacePool; null when the size is refused or the texture cannot be made.
    static GridBase* create(const Size& gridSize);
    // Null for a null texture or a refused size.
    static GridBase* create(const Size& gridSize, Texture2D* texture, bool flipped);

    // Sizes of whole cells, at least one each way.
    static bool isWholeGridSize(const Size& gridSize);

    ~GridBase() override;

    // False, keeping what the grid held, for a refused size or when no texture can be made.
    bool initWithSize(const Size& gridSize);
    // False, keeping what the grid held, for a null texture or a refused size. A grid
    // initialised before lets go of its texture, grabber and mesh first.
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped);
    bool isInitialized() const { return _texture != nullptr; }

    bool isActive() const { return _active; }
    // Deactivating applies the Director's projection again.
    void setActive(bool active);
    int getReuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
    const Size& getGridSize() const { return _gridSize; }
    // The mesh is not rebuilt.
    void setGridSize(const Size& gridSize) { _gridSize = gridSize; }
    // The size of the mesh in use; zero before the first build.
    const Size& getMeshSize() const { return _meshSize; }
    const Vec2& getStep() const { return _step; }
    void setStep(const Vec2& step) { _step = step; }
    bool isTextureFlipped() const { return _isTextureFlipped; }
    // A change rebuilds the mesh.
    void setTextureFlipped(bool flipped);
    Texture2D* getTexture() const { return _texture; }

    void set2DProjection();
    void beforeDraw();
    // The target is not used.
    void afterDraw(Node* target);

    virtual void blit() {}
    // Copies the current deformation into the undeformed mesh while the counter is above 0.
    virtual void reuse() {}
    // Rebuilds the mesh at the grid size, or at the size it has when that one is refused.
    virtual void calculateVertexPoints() {}

    // True when the size can be this kind of grid's mesh.
    virtual bool acceptsGridSize(const Size& gridSize) const { return isWholeGridSize(gridSize); }

    GridBase() = default;
    GridBase(const GridBase&) = delete;
    GridBase& operator=(const GridBase&) = delete;

protected:
    template<class Grid>
    static Grid* createGrid(const Size& gridSize);
    template<class Grid>
    static Grid* createGrid(const Size& gridSize, Texture2D* texture, bool flipped);

    // The size the next build uses: the grid size when accepted, else the one built before.
    Size sizeForBuild() const;

    bool _active = false;
    int _reuseGrid = 0;
    Size _gridSize;
    Size _meshSize;
    Texture2D* _texture = nullptr;
    Vec2 _step;
    Grabber* _grabber = nullptr;
    bool _isTextureFlipped = false;
    GLProgram* _shaderProgram = nullptr;
    Director::Projection _directorProjection = Director::Projection::DEFAULT;

private:
    // Takes over one reference to each (the texture and the grabber aimed at it), letting go of what
    // the grid held, and builds the mesh.
    void adopt(const Size& gridSize, Texture2D* texture, Grabber* grabber, bool flipped);
    void releaseResources();

    // The texture and grabber came from GridSurfacePool and go back there.
    bool _pooledSurface = false;
};

template<class Grid>
Grid* GridBase::createGrid(const Size& gridSize)
{
    auto* grid = new Grid();
    if (!grid->initWithSize(gridSize))
    {
        grid->release();
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

template<class Grid>
Grid* GridBase::createGrid(const Size& gridSize, Texture2D* texture, bool flipped)
{
    auto* grid = new Grid();
    if (!grid->initWithSize(gridSize, texture, flipped))
    {
        grid->release();
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

} // namespace tesmo
