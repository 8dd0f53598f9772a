/*
 * Keeps an array of textured quads in main memory, mirrors it in GL vertex buffers and draws
 * ranges or lists of runs with indexed calls. Edits change the array and mark what they touched; a
 * draw then binds the texture, uploads the marked spans and issues its calls, in that order. Runs
 * are checked and planned once, and the plan is replayed until the runs, the order flag or the
 * capacity change. An init method has to succeed before quads are edited or drawn. A new init or
 * capacity replaces the arrays, so pointers from getQuads do not outlive it.
 */
#include "renderer/TextureAtlas.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadVertexLayout.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace tesmo
{

namespace
{

constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr size_t kIndexBytesPerQuad = kIndicesPerQuad * sizeof(GLushort);
// Signed, so that comparing it with ssize_t positions does not turn a negative one into a huge
// unsigned value.
constexpr auto kQuadsInOneDraw = static_cast<ssize_t>(kQuadsPerDraw);

// For values already known to be non-negative: a negative one would wrap to a huge size in the
// allocations and copies that use it.
size_t count(ssize_t quads)
{
    return static_cast<size_t>(quads);
}

// Zero is in range: such an atlas has null arrays and takes no quads until it is resized.
bool capacityInRange(ssize_t capacity)
{
    if (capacity >= 0 && capacity <= TextureAtlas::kMaxCapacity)
        return true;
    log("TextureAtlas: a capacity of %ld quads is outside 0 .. %ld", static_cast<long>(capacity),
        static_cast<long>(TextureAtlas::kMaxCapacity));
    return false;
}

} // namespace

TextureAtlas* TextureAtlas::create(const std::string& file, ssize_t capacity)
{
    auto* atlas = new TextureAtlas();
    if (atlas->initWithFile(file, capacity))
    {
        atlas->autorelease();
        return atlas;
    }
    // Deleted directly, since autorelease was not reached and no pool holds the object.
    delete atlas;
    return nullptr;
}

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    auto* atlas = new TextureAtlas();
    if (atlas->initWithTexture(texture, capacity))
    {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas()
{
    std::free(_quads);
    std::free(_indices);
    releaseBuffers();
    if (_texture != nullptr)
        _texture->release();
}

// Both arrays are allocated before anything old is let go, so a failure leaves the atlas as it
// was, and calling it again on a live atlas replaces its contents. The capacity has to be set
// before the steps at the end, which size the indices, the buffers and the dirty span from it.
bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (!capacityInRange(capacity))
        return false;
    V3F_C4B_T2F_Quad* quads = nullptr;
    GLushort* indices = nullptr;
    if (capacity > 0)
    {
        quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(count(capacity), kQuadBytes));
        indices = static_cast<GLushort*>(std::calloc(count(std::min(capacity, kQuadsInOneDraw)), kIndexBytesPerQuad));
        if (quads == nullptr || indices == nullptr)
        {
            // Either may be the one that failed; free ignores null.
            std::free(quads);
            std::free(indices);
            return false;
        }
    }
    std::free(_quads);
    std::free(_indices);
    releaseBuffers();
    _quads = quads;
    _indices = indices;
    _capacity = capacity;
    _totalQuads = 0;
    setTexture(texture);

    setupIndices();
    setupBuffers();
    setDirty(true);
    return true;
}

bool TextureAtlas::initWithFile(const std::string& file, ssize_t capacity)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache != nullptr ? cache->addImage(file) : nullptr;
    if (texture == nullptr)
    {
        log("TextureAtlas: could not load the texture file \"%s\"", file.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

void TextureAtlas::setupIndices()
{
    fillQuadIndices(_indices, count(indexedQuads()));
}

// An index pattern is needed for one draw's worth of quads at most, because later ranges reuse it
// from its start. Were kQuadsPerDraw 100, a capacity of 60 would give 60 and one of 250 would give
// 100.
ssize_t TextureAtlas::indexedQuads() const
{
    return std::min(_capacity, kQuadsInOneDraw);
}

// Makes the index buffer's name and settles the vertex array mode once per init. A resize goes
// straight to mapBuffers, which refills the same index buffer under the same mode.
void TextureAtlas::setupBuffers()
{
    _usesVAO = Configuration::getInstance()->supportsShareableVAO();
    glCalls.genBuffers(1, &_indexBuffer);
    mapBuffers();
}

void TextureAtlas::mapBuffers()
{
    // The runs planned were checked against the old capacity.
    _plannedRuns.clear();
    _plannedDraws.clear();
    // The list arrays point at vertex buffers that the reset below replaces, so they go first and
    // are made again when a listed draw needs them.
    releaseListBuffers();
    // The element buffer binding belongs to the bound vertex array; without this the binds below
    // would change whichever array was left bound.
    GL::bindVAO(0);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glCalls.bufferData(GL_ELEMENT_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(count(indexedQuads()) * kIndexBytesPerQuad), _indices,
                       GL_STATIC_DRAW);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _vertices.reset(static_cast<GLsizeiptr>(count(_capacity) * kQuadBytes), _quads, _usesVAO, _indexBuffer,
                    kVertexBuffers);
}

void TextureAtlas::releaseBuffers()
{
    releaseListBuffers();
    _vertices.release();
    if (_indexBuffer != 0)
        glCalls.deleteBuffers(1, &_indexBuffer);
    _indexBuffer = 0;
}

void TextureAtlas::setTexture(Texture2D* texture)
{
    // Retained before the old one is released, so that setting the same texture again cannot drop
    // its last reference in between.
    if (texture != nullptr)
        texture->retain();
    if (_texture != nullptr)
        _texture->release();
    _texture = texture;
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads()
{
    setDirty(true);
    return _quads;
}

// Forgetting covers both records of pending work, the spans and the range marked quad by quad;
// clearing one alone would let the other resurface at the next upload.
void TextureAtlas::setDirty(bool dirty)
{
    if (dirty)
    {
        markDirty(0, _capacity);
        return;
    }
    _dirty = false;
    _dirtySpans.clear();
    _dirtyBegin = 0;
    _dirtyEnd = 0;
}

void TextureAtlas::markDirty(ssize_t begin, ssize_t end)
{
    _dirty = true;
    // What was marked quad by quad before lies elsewhere, likely: kept as a span of its own.
    if (_dirtyBegin < _dirtyEnd)
        spanMarkedQuads();
    // Clamped to the capacity, so a span can be used as an offset and length into the array and
    // the buffer without another check.
    _dirtySpans.add(std::max<ssize_t>(begin, 0), std::min(end, _capacity));
}

void TextureAtlas::spanMarkedQuads()
{
    _dirtySpans.add(_dirtyBegin, _dirtyEnd);
    _dirtyBegin = 0;
    _dirtyEnd = 0;
}

bool TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index)
{
    if (index < 0 || index >= _capacity)
    {
        log("TextureAtlas: quad %ld is outside the capacity of %ld; not updated", static_cast<long>(index),
            static_cast<long>(_capacity));
        return false;
    }
    _quads[index] = *quad;
    // Writing past the total counts the gap too: with 3 in use, updating index 7 makes the total
    // 8, and quads 3 to 6 are drawn with whatever they hold.
    _totalQuads = std::max(_totalQuads, index + 1);
    markDirty(index, index + 1);
    return true;
}

bool TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index)
{
    // An index equal to the total is allowed and appends, moving nothing.
    if (_totalQuads >= _capacity || index < 0 || index > _totalQuads)
    {
        log("TextureAtlas: cannot insert a quad at %ld with %ld of %ld in use", static_cast<long>(index),
            static_cast<long>(_totalQuads), static_cast<long>(_capacity));
        return false;
    }
    // With 5 in use and index 2, the three quads 2 to 4 move to 3 to 5, the total becomes 6 and
    // [2, 6) is marked. The ranges overlap, hence memmove.
    const ssize_t moved = _totalQuads - index;
    if (moved > 0)
        std::memmove(&_quads[index + 1], &_quads[index], count(moved) * kQuadBytes);
    _quads[index] = *quad;
    ++_totalQuads;
    markDirty(index, _totalQuads);
    return true;
}

bool TextureAtlas::removeQuadAtIndex(ssize_t index)
{
    return removeQuadsAtIndex(index, 1);
}

bool TextureAtlas::removeQuadsAtIndex(ssize_t index, ssize_t amount)
{
    // Compared by subtraction, so that a huge amount cannot overflow index + amount.
    if (index < 0 || amount < 0 || amount > _totalQuads - index)
    {
        log("TextureAtlas: cannot remove %ld quads at %ld with %ld in use", static_cast<long>(amount),
            static_cast<long>(index), static_cast<long>(_totalQuads));
        return false;
    }
    const ssize_t oldTotal = _totalQuads;
    // With 10 in use, removing 3 at index 2 moves the five quads 5 to 9 down to 2 to 6 and leaves
    // a total of 7.
    const ssize_t moved = oldTotal - (index + amount);
    if (moved > 0)
        std::memmove(&_quads[index], &_quads[index + amount], count(moved) * kQuadBytes);
    _totalQuads -= amount;
    markDirty(index, oldTotal);
    return true;
}

bool TextureAtlas::swapQuads(ssize_t first, ssize_t second)
{
    if (first < 0 || second < 0 || first >= _totalQuads || second >= _totalQuads)
    {
        log("TextureAtlas: cannot swap quads %ld and %ld with %ld in use", static_cast<long>(first),
            static_cast<long>(second), static_cast<long>(_totalQuads));
        return false;
    }
    std::swap(_quads[first], _quads[second]);
    // Marked as two spans, so that swapping distant quads does not upload everything between them.
    markDirty(first, first + 1);
    markDirty(second, second + 1);
    return true;
}

// Nothing is marked, because the quads' memory has not changed and the vertex buffer still matches
// it.
void TextureAtlas::removeAllQuads()
{
    _totalQuads = 0;
}

// The caller keeps the new total within the capacity. Nothing is marked here; getQuads does that
// when it hands out the array.
void TextureAtlas::increaseTotalQuadsWith(ssize_t amount)
{
    _totalQuads += amount;
}

// newIndex is where the first moved quad ends up, and the total does not change. The caller keeps
// both the old and the new range inside the capacity, as no bounds are checked here.
void TextureAtlas::moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex)
{
    if (oldIndex == newIndex || amount <= 0)
        return;
    // Without an allocation: a tile layer moves a page's quads by one on each edit, the quads passed
    // over held aside, a few at a time.
    const bool down = newIndex < oldIndex;
    // The number of quads that change sides with the block. Moving 6 quads from 10 to 8 passes
    // quads 8 and 9, which end up at 14 and 15; moving them from 8 to 10 passes 14 and 15, which
    // end up at 8 and 9.
    const ssize_t passed = down ? oldIndex - newIndex : newIndex - oldIndex;
    constexpr ssize_t kHeldQuads = 4;
    if (passed <= kHeldQuads)
    {
        V3F_C4B_T2F_Quad held[kHeldQuads];
        const ssize_t passedFrom = down ? newIndex : oldIndex + amount;
        const ssize_t passedTo = down ? newIndex + amount : oldIndex;
        // The passed quads are saved first because the memmove writes over them.
        std::memcpy(static_cast<void*>(held), &_quads[passedFrom], count(passed) * kQuadBytes);
        std::memmove(static_cast<void*>(&_quads[newIndex]), &_quads[oldIndex], count(amount) * kQuadBytes);
        std::memcpy(static_cast<void*>(&_quads[passedTo]), held, count(passed) * kQuadBytes);
    }
    else if (down)
        std::rotate(&_quads[newIndex], &_quads[oldIndex], &_quads[oldIndex + amount]);
    else
        std::rotate(&_quads[oldIndex], &_quads[oldIndex + amount], &_quads[newIndex + amount]);
    // Covers the block's old and new places and the passed quads: [8, 16) for 6 quads moved
    // between 8 and 10, either way.
    markDirty(std::min(oldIndex, newIndex), std::max(oldIndex, newIndex) + amount);
}

// Opens or closes a gap without changing the total. With 10 in use, moving from 4 to 6 puts six
// quads at 6 to 11 and leaves the old contents in 4 and 5, so the caller fills the gap and adjusts
// the total itself.
void TextureAtlas::moveQuadsFromIndex(ssize_t index, ssize_t newIndex)
{
    const ssize_t moved = _totalQuads - index;
    if (moved <= 0 || index == newIndex)
        return;
    std::memmove(&_quads[newIndex], &_quads[index], count(moved) * kQuadBytes);
    markDirty(newIndex, newIndex + moved);
}

void TextureAtlas::fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount)
{
    if (amount <= 0)
        return;
    // A zeroed quad has all its corners at one point, so its triangles cover no pixels. The total
    // is left alone, and the caller keeps the range within the capacity.
    std::memset(static_cast<void*>(&_quads[index]), 0, count(amount) * kQuadBytes);
    markDirty(index, index + amount);
}

// The new arrays are complete before the old ones are freed, which is what leaves the atlas intact
// on failure. Shrinking also cuts the total: 80 quads in use become 50 at a capacity of 50.
bool TextureAtlas::resizeCapacity(ssize_t newCapacity)
{
    if (newCapacity == _capacity)
        return true;
    if (!capacityInRange(newCapacity))
        return false;
    V3F_C4B_T2F_Quad* quads = nullptr;
    GLushort* indices = nullptr;
    if (newCapacity > 0)
    {
        quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(count(newCapacity), kQuadBytes));
        indices = static_cast<GLushort*>(std::calloc(count(std::min(newCapacity, kQuadsInOneDraw)), kIndexBytesPerQuad));
        if (quads == nullptr || indices == nullptr)
        {
            std::free(quads);
            std::free(indices);
            return false;
        }
        // Copies up to the capacity rather than the total, so quads written beyond the total
        // survive a resize as well.
        const ssize_t kept = std::min(_capacity, newCapacity);
        if (kept > 0)
            std::memcpy(quads, _quads, count(kept) * kQuadBytes);
    }
    std::free(_quads);
    std::free(_indices);
    _quads = quads;
    _indices = indices;
    _capacity = newCapacity;
    _totalQuads = std::min(_totalQuads, newCapacity);

    setupIndices();
    mapBuffers();
    setDirty(true);
    return true;
}

void TextureAtlas::drawQuads()
{
    drawNumberOfQuads(_totalQuads, 0);
}

void TextureAtlas::drawNumberOfQuads(ssize_t quadCount, ssize_t start)
{
    if (quadCount == 0 || _texture == nullptr)
        return;
    // Checked against the capacity, not the total, so quads kept in memory after removeAllQuads
    // can still be drawn.
    if (quadCount < 0 || start < 0 || quadCount > _capacity - start)
    {
        log("TextureAtlas: cannot draw %ld quads from %ld of a capacity of %ld", static_cast<long>(quadCount),
            static_cast<long>(start), static_cast<long>(_capacity));
        return;
    }
    GL::bindTexture2D(_texture->getName());
    // Comes before the draws, since a whole upload may switch to another vertex buffer, which the
    // draws then have to read from.
    uploadDirtyQuads();
    // Were kQuadsPerDraw 100, 250 quads from 10 would go out as 100 from 10, 100 from 110 and 50
    // from 210.
    for (ssize_t drawn = 0; drawn < quadCount; drawn += kQuadsInOneDraw)
        drawRange(start + drawn, std::min(quadCount - drawn, kQuadsInOneDraw));
}

bool TextureAtlas::runsFitTheCapacity(const QuadRun* runs, size_t runCount, bool anyOrder) const
{
    ssize_t free = 0;
    for (size_t i = 0; i < runCount; ++i)
    {
        const QuadRun& run = runs[i];
        // In order, a run may start no earlier than the end of the one before it; in any order,
        // zero is the lower limit. A run starting beyond the capacity fails the last test, as the
        // room left is then negative and a valid count is not.
        if (run.first < (anyOrder ? 0 : free) || run.count < 0 || run.count > _capacity - run.first)
        {
            log("TextureAtlas: cannot draw %ld quads from %ld after quad %ld of a capacity of %ld",
                static_cast<long>(run.count), static_cast<long>(run.first), static_cast<long>(free),
                static_cast<long>(_capacity));
            return false;
        }
        free = run.end();
    }
    return true;
}

void TextureAtlas::drawQuadRuns(const QuadRun* runs, size_t runCount)
{
    drawRuns(runs, runCount, false);
}

void TextureAtlas::drawQuadRunsInOrder(const QuadRun* runs, size_t runCount)
{
    drawRuns(runs, runCount, true);
}

void TextureAtlas::drawRuns(const QuadRun* runs, size_t runCount, bool anyOrder)
{
    if (runCount == 0 || _texture == nullptr)
        return;
    // A still view asks for the same runs frame after frame: they are checked and their draws
    // planned once, until the capacity changes.
    if (anyOrder != _plannedInAnyOrder || !sameQuadRuns(runs, runCount, _plannedRuns.data(), _plannedRuns.size()))
    {
        // Emptied before the check, so that rejected runs do not leave an earlier plan looking
        // current, and the same bad runs are checked and logged again next time.
        _plannedRuns.clear();
        if (!runsFitTheCapacity(runs, runCount, anyOrder))
            return;
        planDraws(runs, runCount);
        _plannedInAnyOrder = anyOrder;
    }
    GL::bindTexture2D(_texture->getName());
    uploadDirtyQuads();
    uploadListedIndices();
    size_t listNumber = 0;
    // Draws keep the plan's order, which decides what overlaps what. Listed draws alone advance
    // the number, so each finds its own vertex array again on the next frame.
    for (const PlannedDraw& draw : _plannedDraws)
    {
        if (draw.loneQuads > 0)
            drawRange(draw.first, draw.loneQuads);
        else
            drawList(draw, listNumber++);
    }
}

// Runs go to one draw while its quads lie within one draw's reach of the lowest of them; a run that
// reaches further from a quad at or after that lowest one is cut where the reach ends, its rest going
// to the next draw.
void TextureAtlas::planDraws(const QuadRun* runs, size_t runCount)
{
    _plannedRuns.assign(runs, runs + runCount);
    _plannedDraws.clear();
    // The index buffer still holds the previous plan's list.
    _listUploaded = false;
    if (planOneDraw(runs, runCount))
        return;
    _listedIndices.clear();
    _drawStretches.clear();
    ssize_t low = 0;
    ssize_t high = 0;
    for (size_t run = 0; run < runCount; ++run)
    {
        ssize_t first = runs[run].first;
        const ssize_t end = runs[run].end();
        while (first < end)
        {
            if (_drawStretches.empty())
                low = high = first;
            // Extending the draw downwards is possible for runs in any order, as the indices are
            // worked out from the lowest quad when the draw is planned.
            const ssize_t lowest = std::min(low, first);
            if (std::max(high, end) - lowest <= kQuadsInOneDraw)
            {
                addStretch(first, end);
                low = lowest;
                high = std::max(high, end);
                break;
            }
            // Were the reach 100, runs [0, 50) and [80, 120) would span 120: [80, 100) still joins
            // the first draw, which then lists two stretches, and [100, 120) starts the next as a
            // lone one.
            if (first >= low && first < low + kQuadsInOneDraw)
            {
                addStretch(first, low + kQuadsInOneDraw);
                first = low + kQuadsInOneDraw;
            }
            // Empties the stretches, so the next pass starts afresh at the remaining first quad.
            // That pass either fits the rest or cuts a full reach from it, so the loop always
            // advances.
            planDraw(low);
        }
    }
    planDraw(low);
}

// A view's runs mostly lie within one draw's reach of the lowest of them: one pass finds that, and
// their indices are copied straight after each other.
bool TextureAtlas::planOneDraw(const QuadRun* runs, size_t runCount)
{
    ssize_t low = 0;
    ssize_t high = 0;
    ssize_t quads = 0;
    bool oneStretch = true;
    for (size_t run = 0; run < runCount; ++run)
    {
        if (runs[run].count <= 0)
            continue;
        if (quads == 0)
            low = high = runs[run].first;
        // Holds while each run starts where the previous one ended: {10, 5} then {15, 3} make one
        // range of 8 quads from 10, while the same runs the other way round need a list to keep
        // their order.
        oneStretch = oneStretch && (quads == 0 || runs[run].first == high);
        low = std::min(low, runs[run].first);
        high = std::max(high, runs[run].end());
        quads += runs[run].count;
    }
    if (high - low > kQuadsInOneDraw)
        return false;
    // Runs without quads count as planned, with no draws.
    if (quads == 0)
        return true;
    if (oneStretch)
    {
        _plannedDraws.push_back({low, quads, 0, 0});
        return true;
    }
    // Sized without clearing first: what the last plan left is written over, not zeroed first.
    _listedIndices.resize(count(quads) * kIndicesPerQuad);
    GLushort* listed = _listedIndices.data();
    for (size_t run = 0; run < runCount; ++run)
    {
        if (runs[run].count <= 0)
            continue;
        const size_t indices = count(runs[run].count) * kIndicesPerQuad;
        // Indices are relative to the lowest quad, where the vertex attributes will point. With
        // low 10, a run of 2 quads from 14 copies the pattern of quads 4 and 5.
        std::memcpy(listed, _indices + count(runs[run].first - low) * kIndicesPerQuad, indices * sizeof(GLushort));
        listed += indices;
    }
    // A loneQuads of 0 is what sends drawRuns to the listed path.
    _plannedDraws.push_back({low, 0, 0, _listedIndices.size()});
    return true;
}

void TextureAtlas::addStretch(ssize_t first, ssize_t end)
{
    // A run that continues the stretch before it joins it.
    if (!_drawStretches.empty() && _drawStretches.back().end() == first)
        _drawStretches.back().count = end - _drawStretches.back().first;
    else
        _drawStretches.push_back({first, end - first});
}

void TextureAtlas::planDraw(ssize_t low)
{
    if (_drawStretches.empty())
        return;
    // A lone contiguous stretch draws through the shared indices.
    if (_drawStretches.size() == 1)
        _plannedDraws.push_back({low, _drawStretches[0].count, 0, 0});
    else
    {
        // All listed draws of a plan share one index list; each remembers where its part begins
        // and how long it is.
        const size_t firstIndex = _listedIndices.size();
        for (const QuadRun& stretch : _drawStretches)
            listQuads(stretch.first - low, stretch.count);
        _plannedDraws.push_back({low, 0, firstIndex, _listedIndices.size() - firstIndex});
    }
    _drawStretches.clear();
}

// The offset plus the quads stays within one draw's reach and within the capacity, so the copy
// stays inside the shared pattern.
void TextureAtlas::listQuads(ssize_t offset, ssize_t quads)
{
    const GLushort* pattern = _indices + count(offset) * kIndicesPerQuad;
    _listedIndices.insert(_listedIndices.end(), pattern, pattern + count(quads) * kIndicesPerQuad);
}

void TextureAtlas::uploadListedIndices()
{
    if (_listUploaded || _listedIndices.empty())
        return;
    // The name is kept from plan to plan, so vertex arrays that recorded it see a new list without
    // being set up again.
    if (_listIndexBuffer == 0)
        glCalls.genBuffers(1, &_listIndexBuffer);
    // Outside any vertex array, and unbound after, so that no other draw finds the list bound.
    GL::bindVAO(0);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _listIndexBuffer);
    glCalls.bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_listedIndices.size() * sizeof(GLushort)),
                       _listedIndices.data(), GL_DYNAMIC_DRAW);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _listUploaded = true;
}

bool TextureAtlas::bindListArray(size_t listNumber, ssize_t first)
{
    if (listNumber >= _listArrays.size())
    {
        ListArray made;
        glCalls.genVertexArrays(1, &made.vertexArray);
        if (made.vertexArray == 0)
            return false;
        GL::bindVAO(made.vertexArray);
        // The array keeps these enables and the list's index buffer, apart from the state cache's global ones.
        enableQuadVertexAttribArrays();
        glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _listIndexBuffer);
        _listArrays.push_back(made);
    }
    ListArray& array = _listArrays[listNumber];
    GL::bindVAO(array.vertexArray);
    const GLuint vertexBuffer = _vertices.getLastBuffer();
    // Attribute pointers are recorded with the buffer bound at that moment, so a change of either
    // the buffer or the first quad means pointing them again. A whole upload that moves to another
    // buffer is one such case.
    if (array.pointedBuffer != vertexBuffer || array.pointedFirst != first)
    {
        glCalls.bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        setQuadVertexAttribPointers(count(first) * kQuadBytes);
        glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
        array.pointedBuffer = vertexBuffer;
        array.pointedFirst = first;
    }
    return true;
}

void TextureAtlas::drawList(const PlannedDraw& draw, size_t listNumber)
{
    const auto indexCount = static_cast<GLsizei>(draw.indexCount);
    Renderer::recordDraw(static_cast<ssize_t>(indexCount));
    const void* firstIndex = bufferOffset(draw.firstIndex * sizeof(GLushort));
    // A still view costs one bind: the array holds the layout and the list's index buffer.
    if (_usesVAO && bindListArray(listNumber, draw.first))
    {
        glCalls.drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        // Later buffer binds must not land in the array.
        GL::bindVAO(0);
        return;
    }
    // Without an array the layout is set for this draw, starting at the draw's lowest quad. The
    // list's index buffer is bound afterwards, so that it is the one the call reads.
    _vertices.bindForDrawing(false, count(draw.first) * kQuadBytes);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _listIndexBuffer);
    glCalls.drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
    _vertices.unbindAfterDrawing(false);
}

void TextureAtlas::releaseListBuffers()
{
    // Deleting a bound array resets GL's binding behind the state cache's back; binding zero
    // through the cache first keeps the two in step.
    if (!_listArrays.empty())
        GL::bindVAO(0);
    for (ListArray& array : _listArrays)
        glCalls.deleteVertexArrays(1, &array.vertexArray);
    _listArrays.clear();
    if (_listIndexBuffer != 0)
        glCalls.deleteBuffers(1, &_listIndexBuffer);
    _listIndexBuffer = 0;
    _listUploaded = false;
}

void TextureAtlas::drawRange(ssize_t first, ssize_t quads)
{
    const auto indexCount = static_cast<GLsizei>(count(quads) * kIndicesPerQuad);
    // Batch commands draw here rather than through the renderer's own quad batches.
    Renderer::recordDraw(static_cast<ssize_t>(indexCount));
    // A range the indices reach draws through their offset; a later one restarts them at its first quad.
    const bool indexed = first + quads <= indexedQuads();
    // The shared array's layout starts at quad 0, so it serves indexed ranges alone. With 100
    // indexed quads, [90, 100) draws from the offset of quad 90, while [95, 105) points the
    // attributes at quad 95 and starts at index 0.
    const bool vertexArray = _usesVAO && indexed;
    const void* firstIndex = bufferOffset(indexed ? count(first) * kIndexBytesPerQuad : 0);
    _vertices.bindForDrawing(vertexArray, indexed ? 0 : count(first) * kQuadBytes);
    glCalls.drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
    _vertices.unbindAfterDrawing(vertexArray);
}

// Whole uploads go to a buffer no recent draw reads; partial ones replace just their spans in the
// buffer written last.
void TextureAtlas::uploadDirtyQuads()
{
    if (!_dirty)
        return;
    spanMarkedQuads();
    // A copy, because setDirty clears the member's spans before they are uploaded.
    const QuadSpans spans = _dirtySpans;
    setDirty(false);
    if (spans.empty())
        return;
    const QuadRun& first = *spans.begin();
    // A single span over the whole capacity is the case worth a fresh buffer: nothing of the old
    // contents is needed.
    if (spans.size() == 1 && first.first == 0 && first.count == _capacity)
    {
        const size_t bytes = count(_capacity) * kQuadBytes;
        void* mapped = _vertices.mapWhole(Renderer::currentRenderPass(), static_cast<GLsizeiptr>(bytes));
        if (mapped != nullptr)
        {
            std::memcpy(mapped, _quads, bytes);
            // Unmapping can report that the contents were lost. As after a failed mapping, the
            // quads are then written by the loop below, whose one span covers them all.
            if (_vertices.unmap())
            {
                glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
                return;
            }
        }
    }
    for (const QuadRun& span : spans)
        _vertices.writeLast(static_cast<GLintptr>(count(span.first) * kQuadBytes),
                            static_cast<GLsizeiptr>(count(span.count) * kQuadBytes), &_quads[span.first]);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
}

std::string TextureAtlas::getDescription() const
{
    return StringUtils::format("<TextureAtlas | totalQuads = %ld>", static_cast<long>(_totalQuads));
}

} // namespace tesmo
