#pragma once

#include "core/Prefetch.h"
#include "core/Ref.h"
#include "renderer/QuadRun.h"
#include "renderer/QuadSpans.h"
#include "renderer/VertexBufferRing.h"
#include "renderer/VertexTypes.h"

#include <GLES2/gl2.h>

#include <sys/types.h>

#include <string>
#include <vector>

namespace tesmo
{

class Texture2D;

// The quads of one texture, mirrored in a GL vertex buffer of the atlas's full capacity (one of a
// few, taken in turn when the quads are rewritten whole) and drawn with indexed calls of at most
// kQuadsPerDraw quads each, which 16-bit indices reach: quads within the first kQuadsPerDraw are
// drawn through the index buffer's offset, later ones with the vertex attributes pointed at the
// range's first quad. Edits record the quads they change, as spans apart (see QuadSpans); a draw
// uploads exactly those, so the buffer always holds what any later draw may read. With shareable vertex array
// objects the layout of the first kQuadsPerDraw quads lives in one; otherwise, and for later
// ranges, it is set at every draw. Runs of quads drawn through a list of their indices keep the
// list in an index buffer of its own, uploaded when the runs change, and with vertex array objects
// each such draw keeps its layout in an array of its own, pointed again only when its first quad or
// the vertex buffer changes. Main thread only, with the GL context current.
class TextureAtlas : public Ref
{
public:
    // Memory is the bound: 2^20 quads are 96 MiB, and as much again in each vertex buffer. No real
    // batch or map comes near; hostile content stops here.
    static constexpr ssize_t kMaxCapacity = 1048576;

    // Autoreleased; null when initWithFile fails.
    static TextureAtlas* create(const std::string& file, ssize_t capacity);
    // Autoreleased; null when initWithTexture fails.
    static TextureAtlas* createWithTexture(Texture2D* texture, ssize_t capacity);

    TextureAtlas();
    ~TextureAtlas() override;
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Room for capacity zeroed quads; the texture (retained) may be null. False, with a log
    // line for a capacity outside 0 .. kMaxCapacity, when the room cannot be had.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);
    // initWithTexture with the Director's cached texture of the image file; false, with a log
    // line, when the image cannot be loaded.
    bool initWithFile(const std::string& file, ssize_t capacity);

    // Copies the quad to the index; the total grows to index + 1 when it was below. False, with a
    // log line and nothing written, for an index outside the capacity.
    bool updateQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index);
    // updateQuad for a quad in use (0 <= index < getTotalQuads(), the caller's to check): a batch
    // rewrites thousands a frame, so the copy and the marking are inline.
    void updateQuadInUse(const V3F_C4B_T2F_Quad& quad, ssize_t index)
    {
        _quads[index] = quad;
        markQuadDirty(index);
    }
    // Warms the lines of a quad in use that is about to be updated; other indices are ignored.
    void prefetchQuadInUse(ssize_t index) const
    {
        if (index >= 0 && index < _totalQuads)
            prefetchBytesForWriting(_quads + index, sizeof(V3F_C4B_T2F_Quad));
    }
    // The quads [index, index + count) in use (the caller's to check), for the caller to write whole:
    // they are uploaded as a span of their own, however far from the other quads written.
    V3F_C4B_T2F_Quad* quadsToRewrite(ssize_t index, ssize_t count)
    {
        markDirty(index, index + count);
        return _quads + index;
    }
    // Marks the quads [index, index + count) for upload as a span of their own, with what was
    // marked quad by quad before: a sprite's quad written among quads far from it goes up alone.
    void markQuadsAsSpan(ssize_t index, ssize_t count) { markDirty(index, index + count); }
    // Warms the lines of quads in use about to be written whole; those outside are left.
    void prefetchQuadsInUse(ssize_t index, ssize_t count) const
    {
        if (index >= 0 && count > 0 && count <= _totalQuads - index)
            prefetchBytesForWriting(_quads + index, static_cast<size_t>(count) * sizeof(V3F_C4B_T2F_Quad));
    }
    // Moves the quads from the index on up by one. False, with a log line and nothing written, when
    // the atlas is full or the index lies past the total.
    bool insertQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index);
    // False, with a log line and nothing moved, for quads outside those in use.
    bool removeQuadAtIndex(ssize_t index);
    bool removeQuadsAtIndex(ssize_t index, ssize_t amount);
    // The quads stay in memory; only the total drops to 0.
    void removeAllQuads();
    // Adds to the total after the caller wrote the quads through getQuads.
    void increaseTotalQuadsWith(ssize_t amount);
    // Exchanges two quads in use; false, with a log line, when either is outside them.
    bool swapQuads(ssize_t first, ssize_t second);
    // Moves amount quads from oldIndex to newIndex and shifts the quads in between.
    void moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex);
    // Moves every quad from index to the end so that they start at newIndex; the caller keeps
    // newIndex + (total - index) within the capacity.
    void moveQuadsFromIndex(ssize_t index, ssize_t newIndex);
    void fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount);

    // Keeps the quads that fit, zeroes the added ones and rebuilds the GL buffers. False, with
    // the atlas unchanged, for a capacity outside 0 .. kMaxCapacity or when the room cannot be
    // had.
    bool resizeCapacity(ssize_t capacity);

    // Binds the texture on unit 0 and draws; the caller has set program, uniforms and blending.
    void drawQuads();
    // Draws count quads from start, in as many calls as it takes; nothing for count 0 or without a
    // texture, and a log line for a range beyond the capacity.
    void drawNumberOfQuads(ssize_t count, ssize_t start = 0);

    // Draws the runs' quads, in order: those one draw reaches from its first quad go together, a lone
    // contiguous stretch through the shared indices, several through a list of their indices. Nothing
    // without a texture; a log line and nothing drawn for runs out of order, overlapping or beyond
    // the capacity.
    void drawQuadRuns(const QuadRun* runs, size_t runCount);
    // drawQuadRuns for runs in any order, drawn in the order given: runs go together while one draw
    // reaches from the lowest of their quads to the highest. A log line and nothing drawn for runs
    // beyond the capacity.
    void drawQuadRunsInOrder(const QuadRun* runs, size_t runCount);

    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    // Writable; asking for it marks every quad for upload.
    V3F_C4B_T2F_Quad* getQuads();
    // True marks every quad for upload; false forgets the pending upload.
    void setDirty(bool dirty);
    bool isDirty() const { return _dirty; }

    virtual std::string getDescription() const;

private:
    void setupIndices();
    void setupBuffers();
    // Gives the index buffer and fresh vertex buffers the whole capacity's contents.
    void mapBuffers();
    void releaseBuffers();
    // Adds the quads to the spans to upload.
    void markDirty(ssize_t begin, ssize_t end);
    // Marks a quad inside the capacity: those marked one by one widen one range, which joins the spans
    // at the next markDirty or upload, so that a batch rewriting its quads in order marks each cheaply.
    void markQuadDirty(ssize_t index)
    {
        const bool none = _dirtyBegin >= _dirtyEnd;
        _dirtyBegin = none || index < _dirtyBegin ? index : _dirtyBegin;
        _dirtyEnd = none || index >= _dirtyEnd ? index + 1 : _dirtyEnd;
        _dirty = true;
    }
    // Moves the range of quads marked one by one to the spans.
    void spanMarkedQuads();
    void uploadDirtyQuads();
    // One call of at most kQuadsPerDraw quads from first.
    void drawRange(ssize_t first, ssize_t quads);
    // The quads the index buffer holds indices for: the capacity, up to kQuadsPerDraw.
    ssize_t indexedQuads() const;
    // Runs inside the capacity, and ascending and apart unless in any order.
    bool runsFitTheCapacity(const QuadRun* runs, size_t runCount, bool anyOrder) const;
    void drawRuns(const QuadRun* runs, size_t runCount, bool anyOrder);
    // One draw of runs: a lone stretch of quads from `first`, or listed indices over the quads from it.
    struct PlannedDraw
    {
        ssize_t first;
        ssize_t loneQuads;
        size_t firstIndex;
        size_t indexCount;
    };
    // Splits the runs into draws that one draw's reach holds, listing their indices where needed.
    void planDraws(const QuadRun* runs, size_t runCount);
    // Plans the runs as one draw when one draw reaches them all; false, nothing planned, otherwise.
    bool planOneDraw(const QuadRun* runs, size_t runCount);
    // Adds quads [first, end) to the draw being planned.
    void addStretch(ssize_t first, ssize_t end);
    // Plans the draw of the stretches gathered, from quad `low`, the lowest of them.
    void planDraw(ssize_t low);
    // Adds the pattern's indices of `quads` quads from `offset` quads past a draw's first to the list.
    void listQuads(ssize_t offset, ssize_t quads);
    // Draws the `listNumber`-th listed draw of the plan from the list's index buffer.
    void drawList(const PlannedDraw& draw, size_t listNumber);
    // Gives the list's index buffer the planned indices, unless it holds them already.
    void uploadListedIndices();
    // Binds the `listNumber`-th list array, pointed at the vertex buffer written last from quad
    // `first`; false, with nothing bound, when the driver makes no array.
    bool bindListArray(size_t listNumber, ssize_t first);
    // Deletes the list's index buffer and arrays: their names may come back for other objects.
    void releaseListBuffers();

    // The index pattern of indexedQuads() quads.
    GLushort* _indices = nullptr;
    // The runs drawn last, their draws and the indices those list.
    std::vector<QuadRun> _plannedRuns;
    bool _plannedInAnyOrder = false;
    // The stretches of quads of the draw being planned, in drawing order.
    std::vector<QuadRun> _drawStretches;
    std::vector<PlannedDraw> _plannedDraws;
    std::vector<GLushort> _listedIndices;
    // The index buffer the listed draws read, and whether it holds _listedIndices.
    GLuint _listIndexBuffer = 0;
    bool _listUploaded = false;
    // A vertex array per listed draw of the plan, with the vertex buffer and first quad it points at.
    struct ListArray
    {
        GLuint vertexArray = 0;
        GLuint pointedBuffer = 0;
        ssize_t pointedFirst = 0;
    };
    std::vector<ListArray> _listArrays;
    // One written whole a frame, while its last ones may still be drawn from.
    static constexpr size_t kVertexBuffers = VertexBufferRing::kPassesBeforeReuse;
    VertexBufferRing _vertices;
    GLuint _indexBuffer = 0;
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    // Quads that differ from the vertex buffer: the spans, and [begin, end) marked quad by quad.
    QuadSpans _dirtySpans;
    ssize_t _dirtyBegin = 0;
    ssize_t _dirtyEnd = 0;
    // Fixed when the buffers are made, so a later capability change cannot mix the modes.
    bool _usesVAO = false;
};

} // namespace tesmo
