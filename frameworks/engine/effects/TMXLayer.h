#pragma once

#include "core/Value.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"
#include "effects/TMXTilePages.h"
#include "effects/TMXTilesetInfo.h"
#include "effects/TMXVisibleCells.h"
#include "renderer/QuadRun.h"
#include "renderer/VertexTypes.h"
#include "sprites-text-menus/SpriteBatchNode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tesmo
{

class Sprite;
class TMXLayerInfo;
class TMXMapInfo;

// One tile layer of a TMX map, drawn as a sprite batch over its tileset's image: the tiles that may
// show in the view are quads of the atlas, written as one reused sprite would write them when they
// first show, and drawn in cell order. A cell becomes a sprite child only when asked for with
// getTileAt. Cells are (x, y) with y down, as in the file.
//
// The layer owns its GID array, sized for the grid it was made with; positions outside that grid
// are ignored. A layer without tileset, texture or GIDs draws nothing and its cell operations do
// nothing. The atlas holds the quads of the pages of cells (see TMXTilePages) that views showed
// lately, each page's tiles in cell order, so that a tile set, changed or removed moves at most the
// quads of one page, or none where its page is off the screen, whatever the layer's size, and a
// large layer takes the memory of its GIDs and of what the screen shows. Only when memory runs out
// do cells in view stay without quads.
class TMXLayer : public SpriteBatchNode
{
public:
    // Null when the layer info or map info is missing.
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    TMXLayer();
    ~TMXLayer() override;

    // Takes the GID array over from the layer info, which keeps none afterwards. Refused on a layer
    // already initialised.
    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Lays the tiles out again from the GIDs; tile sprites are removed first. The quads are placed by
    // the layer size, map tile size, orientation, tileset and content scale factor of this moment,
    // whenever they are written: the accessors that change those later leave the tiles where they are.
    void setupTiles();
    // Frees the GIDs and forgets the pages; the cells then read empty.
    void releaseMap();

    // The GID without its flags; 0 outside the grid or on a layer that cannot draw. The flags go
    // to *flags when given.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags_* flags = nullptr) const;
    // The cell's sprite, made a child on first request; null for an empty cell.
    Sprite* getTileAt(const Vec2& tileCoordinate);
    // A GID whose tile the layer's tileset image does not hold changes nothing (logged once a layer).
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags_ flags);
    void removeTileAt(const Vec2& tileCoordinate);
    // Bottom-left corner of the cell in the layer's space, in points.
    Vec2 getPositionAt(const Vec2& tileCoordinate) const;
    // Takes a malloc'ed array of getGridWidth() × getGridHeight() GIDs over, frees the old one and
    // lays the tiles out again.
    void setTiles(uint32_t* tiles);
    uint32_t* getTiles() const { return _tiles; }
    int getGridWidth() const { return _gridWidth; }
    int getGridHeight() const { return _gridHeight; }

    // A null value when missing.
    Value getProperty(const std::string& propertyName) const;

    const std::string& getLayerName() const { return _layerName; }
    void setLayerName(const std::string& layerName) { _layerName = layerName; }
    const Size& getLayerSize() const { return _layerSize; }
    void setLayerSize(const Size& size) { _layerSize = size; }
    const Size& getMapTileSize() const { return _mapTileSize; }
    void setMapTileSize(const Size& size) { _mapTileSize = size; }
    int getLayerOrientation() const { return _layerOrientation; }
    void setLayerOrientation(int orientation) { _layerOrientation = orientation; }
    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    TMXTilesetInfo* getTileSet() const { return _tileSet; }
    void setTileSet(TMXTilesetInfo* info);

    // --- Node ---
    std::string getDescription() const override;
    // Children come only from getTileAt: every form adds nothing.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    // A tile sprite takes its cell with it.
    void removeChild(Node* child, bool cleanup) override;
    // Removes the tile sprites as removeChild does; the other tiles stay.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // Tile sprites keep their cells' order: reordering is ignored.
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    // Tile sprites take no children: their quads would shift the cells' quads.
    bool letsSpritesTakeChildren() override;
    // A layer made without initialising has no atlas and draws nothing. Otherwise it draws only the
    // quads of the tiles that may show in the view (see quadsInView).
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The atlas runs, in drawing order (cell order, whatever their places in the atlas), of the quads
    // of the tiles that may show through the model-view transform and the Director's projection, a
    // tile covering its tileset's tile size from its cell's position (the larger side both ways once
    // a tile of the layer was turned), and of the tile sprites wherever they are; the quads of the
    // tiles that had none are written first. Every tile where tiles cannot be bounded cheaply: vertex
    // z on the tiles, a transform that tilts the layer out of the screen's plane, or an orientation
    // without a grid of cells.
    void quadsInView(const Mat4& transform, std::vector<QuadRun>* runs);
    // The cell whose tile the atlas's quad holds, or -1 for a quad of no cell.
    int cellOfQuad(ssize_t quad) const;

    TMXLayer(const TMXLayer&) = delete;
    TMXLayer& operator=(const TMXLayer&) = delete;

private:
    // What places a cell's quad: where getPositionAt puts it and how large a tile is.
    struct Layout
    {
        Size layerSize;
        Size mapTileSize;
        int orientation = 0;
        // The Director's content scale factor, which cell positions are divided by.
        float positionScale = 1.0f;
        // A tile's size in points.
        Size tileExtent;

        bool operator==(const Layout& other) const = default;
    };
    // Cells [first, end).
    struct CellSpan
    {
        int first;
        int end;

        bool operator==(const CellSpan& other) const = default;
    };

    // The layout the accessors and the Director give now.
    Layout currentLayout() const;
    // The bottom-left corner of the cell in the layer's space, in points, under the layout.
    static Vec2 cellCorner(const Layout& layout, const Vec2& tileCoordinate);
    // An orthogonal cell's corner's x from its column and y from its row.
    static float orthogonalCornerX(const Layout& layout, float x);
    static float orthogonalCornerY(const Layout& layout, float y);
    // The tileset's image, or null (logged once per name) when its name gives none.
    static Texture2D* tilesetTexture(const TMXTilesetInfo* tileset, const TMXMapInfo& mapInfo);
    // Whether a cell of the GID has a tile of the tileset to draw.
    static bool drawsTile(uint32_t gid, const TMXTilesetInfo* tileset);
    // Whether cells can have quads: a tileset, its texture and the GIDs.
    bool canHoldQuads() const;
    // The cell index of a position inside the grid, else -1.
    int cellIndexAt(const Vec2& tileCoordinate) const;
    Vec2 coordinateOf(int cell) const;
    // Whether the tiles' places follow the atlas's lattice on the layer's plane (no vertex z, a known
    // orientation, no tile placed by another layout).
    bool tilesLieOnAGrid() const;
    // The tiles of the columns firstColumn, firstColumn + step, ... as a lattice, indexed by the step.
    TMXVisibleCells::Lattice latticeOf(int firstColumn, int step) const;
    // The runs quadsInView gives, kept until the view or the cells change.
    const std::vector<QuadRun>& runsInView(const Mat4& transform);
    // Adds cells [first, end) after spans kept ascending, joining the last one where they touch.
    static void appendCells(std::vector<CellSpan>* spans, int first, int end);
    // The cells in view, row after row, as spans.
    void addCellsInView(int lattices, const TMXVisibleCells::Bands* bands, std::vector<CellSpan>* spans) const;
    // A hexagonal row, whose even and odd columns are two lattices, each with its columns in view.
    void addStaggeredRow(int row, std::pair<int, int> evenInView, std::pair<int, int> oddInView,
                         std::vector<CellSpan>* spans) const;
    // The cells of the tile sprites joined to the spans, in cell order.
    void addTileSpriteCells(std::vector<CellSpan>* spans);
    // The quads of the spans' tiles, in cell order, their pages given slots where they have none.
    void addQuadsOfCells(const std::vector<CellSpan>& spans, std::vector<QuadRun>* runs);
    // The page's slot, given now with its quads written where it had none; -1, logged once a layer,
    // when the atlas finds no room.
    int slotOfPage(int page);
    // The page's slot, given now (fresh, its quads still to be written) where it had none; a slot of
    // -1, logged once a layer, when the atlas finds no room.
    TMXTilePages::Slot givenSlot(int page);
    // Notes a page just given its slot, to be written by fillAskedPages, and asks for its GIDs and
    // quads meanwhile: written at once, a page waits for both.
    void askForPage(int page, int slot);
    void fillAskedPages();
    // Whether the atlas holds that many slots, grown as needed.
    bool roomForSlots(int slots);
    // The atlas position of the quad of the cell's tile, or -1 when its page has no slot.
    ssize_t quadOfCell(int cell) const;
    // The quads of the page after the cell's place move up for its tile (inserting) or close up
    // behind it, with the tile sprites on them; the cell's tile is not counted yet, or still.
    void shiftPageQuads(int cell, bool inserting);
    // Writes the quad of the cell's tile as the reused sprite places it.
    void writeQuad(ssize_t quad, int cell, uint32_t gid, const Layout& layout, const TMXTilesetInfo& tileset);
    // What an unturned tile's quad holds wherever the tile lies.
    struct TileLook
    {
        uint32_t gid = 0;
        // The corners' reach from the tile's corner.
        float right = 0.0f;
        float top = 0.0f;
        Tex2F bottomLeft;
        Tex2F bottomRight;
        Tex2F topLeft;
        Tex2F topRight;
    };
    // The looks of the GIDs written lately, by GID, while the layout stays.
    using TileLooks = std::array<TileLook, 16>;
    // Writes the quads of a page just given its slot, as laid out.
    void fillPage(int page, int slot, TileLooks* looks);
    TileLook lookOf(uint32_t gid, const Layout& layout, const TMXTilesetInfo& tileset) const;
    // The reused sprite's quad of an unturned tile whose cell's corner is `corner`.
    static void placeQuad(const TileLook& look, const Vec2& corner, float z, const Color4B& colour,
                          V3F_C4B_T2F_Quad* quad);
    // The quad of a cell whose tile an edit placed under the state of this moment: pages placed
    // otherwise than laid out keep their quads (see notePlacement).
    void placeEditedQuad(int cell, uint32_t gid);
    // Whether the tile about to be placed is placed as the tiles were laid out; one that differs in
    // its layout leaves the cells without a lattice, and its page keeps its quads.
    bool notePlacement(int page);
    // The cell's GID becomes 0 and its quad, if any, empty.
    void emptyCell(int cell);
    // Which cells show changed in a page the latest view drew (or in one that may have been skipped
    // as empty): the view's runs are found again.
    void cellsChangedIn(int page);
    Vec2 calculateLayerOffset(const Vec2& offset) const;
    void parseInternalProperties();
    float getVertexZForPos(const Layout& layout, const Vec2& tileCoordinate) const;
    Rect tileRectInPoints(const TMXTilesetInfo& tileset, uint32_t gid) const;
    // Whether the GID's tile lies in the tileset's image.
    bool tilesetHasTile(uint32_t gid) const;
    // Logs, once a layer, a GID setTileGID refuses: a tile of another tileset or of none.
    void refuseForeignGid(uint32_t gid);
    Sprite* reusedTileWithRect(const Rect& rect);
    void setupTileSprite(Sprite* sprite, const Layout& layout, const Vec2& tileCoordinate, uint32_t gid);
    void insertTileForGID(uint32_t gid, const Vec2& tileCoordinate);
    void updateTileForGID(uint32_t gid, const Vec2& tileCoordinate);
    // A child that stands for a cell: its tag is the cell, its atlas index the cell's quad.
    bool isTileSprite(const Sprite* sprite) const;
    Sprite* tileSpriteAt(int cell) const;
    void removeTileSprite(Sprite* sprite, bool cleanup);
    // The sprite no longer drawn by this batch.
    void detachSprite(Sprite* sprite);
    void clearTileSprites(bool cleanup);

    std::string _layerName;
    unsigned char _opacity = 255;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    Sprite* _reusedTile = nullptr;
    float _contentScaleFactor = 1.0f;
    Size _layerSize;
    Size _mapTileSize;
    uint32_t* _tiles = nullptr;
    // The grid the GID array was made for.
    int _gridWidth = 0;
    int _gridHeight = 0;
    TMXTilesetInfo* _tileSet = nullptr;
    int _layerOrientation = 0;
    ValueMap _properties;
    bool _initialised = false;
    bool _atlasFullLogged = false;
    bool _foreignGidNamed = false;
    // A tile turned by the diagonal flag covers its tile size across: the view then keeps the
    // larger side both ways.
    bool _turnedTiles = false;
    // The layout and tileset setupTiles laid the tiles out by (retained), which quads are written and
    // the view bounds them with; no tileset when nothing was laid out.
    Layout _laidOut;
    TMXTilesetInfo* _laidOutTileSet = nullptr;
    // A quad was placed since by another layout: its cell no longer tells where it lies.
    bool _quadsOffLayout = false;
    // The pages holding quads placed otherwise than laid out, which keep their slots.
    std::unordered_set<int> _pagesPlacedOtherwise;
    TMXTilePages _pages;
    // The whole atlas's run, drawn by a layer that cannot hold quads.
    std::vector<QuadRun> _wholeAtlas;
    // Pages given their slots in a view's pass, with those slots, written once it is done.
    std::vector<std::pair<int, int>> _pagesToFill;
    // Kept for their room.
    std::vector<CellSpan> _spans;
    std::vector<CellSpan> _joinedSpans;
    std::vector<int> _spriteCells;
    // Counts the changes of which cells show and where their quads lie.
    uint64_t _cellsVersion = 0;
    // The runs found last, with what they were found from.
    struct CellsInView
    {
        uint64_t version = ~uint64_t{0};
        bool bounded = false;
        int lattices = 0;
        TMXVisibleCells::Bands bands[2];
        // The cells the runs show.
        std::vector<CellSpan> spans;
        std::vector<QuadRun> runs;
    };
    CellsInView _cellsInView;
};

} // namespace tesmo
