#include "renderer/Renderer.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Prefetch.h"
#include "core/math/Float4.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/MeshCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/QuadVertexLayout.h"
#include "renderer/ScriptGLState.h"
#include "renderer/VertexTypes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace tesmo
{

namespace
{

constexpr GLsizeiptr kQuadBytes = sizeof(V3F_C4B_T2F_Quad);

// How far ahead the walks over commands ask for memory: enough to cover a miss to main memory at the
// time one command takes.
constexpr size_t kPrefetchAhead = 16;
// Further ahead, one touch per command that only warms its page's address translation: on a scene spread
// over more pages than the translation cache holds, a line prefetch that must first walk the page tables
// arrives late or, on some processors, not at all.
constexpr size_t kTranslateAhead = 2 * kPrefetchAhead;

// Always inlined: as a call of its own, GCC takes it for one without effects (it only prefetches) and
// drops it. What the batching walk reads of a quad command (its type, order, material, quads and count)
// is its first line, which starts it. One bound is checked for both commands while both exist.
[[gnu::always_inline]] inline void prefetchCommandsAhead(RenderCommand* const* commands, size_t index,
                                                         size_t size)
{
    if (index + kTranslateAhead < size)
    {
        __builtin_prefetch(commands[index + kTranslateAhead]);
        __builtin_prefetch(commands[index + kPrefetchAhead]);
    }
    else if (index + kPrefetchAhead < size)
    {
        __builtin_prefetch(commands[index + kPrefetchAhead]);
    }
}

// The model-view columns that move a position, held in registers. Only the affine part is used:
// positions carry no w, and the last lane of every result is dropped when the vertex is written.
struct ModelViewColumns
{
    explicit ModelViewColumns(const Mat4& mv)
    {
        static_assert(sizeof(Float4) == 4 * sizeof(float));
        std::memcpy(&c0, &mv.m[0], sizeof(Float4));
        std::memcpy(&c1, &mv.m[4], sizeof(Float4));
        std::memcpy(&c2, &mv.m[8], sizeof(Float4));
        std::memcpy(&c3, &mv.m[12], sizeof(Float4));
    }

    Float4 c0, c1, c2, c3;
};

// No rotation, shear or axis swap: zeros (of either sign) off the diagonal of the 3 x 3 part. The
// projective row plays no part here, unlike isScaleTranslation's. The six elements' bits are gathered
// into one 64-bit word, two to a word, in fewer steps than the columns' lanes would take.
bool onlyScalesAndTranslates(const Mat4& mv)
{
    uint64_t xy = 0;
    uint64_t zx = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    std::memcpy(&xy, &mv.m[1], sizeof(xy));
    std::memcpy(&zx, &mv.m[8], sizeof(zx));
    std::memcpy(&y, &mv.m[4], sizeof(y));
    std::memcpy(&z, &mv.m[6], sizeof(z));
    constexpr uint64_t kMagnitudes = 0x7fffffff7fffffffULL;
    return ((xy | zx | y | (uint64_t{z} << 32)) & kMagnitudes) == 0;
}

// Writes one vertex: the position moved by `move`, the colour and texture coordinate as they are. The
// position and the colour after it are read and written as one 16-byte group, the colour's bits passed
// through by a mask: two loads, two stores and no branch per vertex. A move whose last lane is always zero
// leaves it for the colour as it is.
template<bool kMovedLastLaneIsZero, typename Move>
inline void writeVertex(const V3F_C4B_T2F& from, const Move& move, V3F_C4B_T2F* to)
{
    static_assert(std::is_trivially_copyable_v<V3F_C4B_T2F>);
    static_assert(offsetof(V3F_C4B_T2F, colors) == 12 && offsetof(V3F_C4B_T2F, texCoords) == 16);
    constexpr Int4 kPositionLanes{-1, -1, -1, 0};
    Float4 head;
    std::memcpy(&head, &from, sizeof(head));
    Int4 moved = std::bit_cast<Int4>(move(head));
    if constexpr (!kMovedLastLaneIsZero)
        moved &= kPositionLanes;
    const Int4 written = moved | (std::bit_cast<Int4>(head) & ~kPositionLanes);
    std::memcpy(static_cast<void*>(to), &written, sizeof(written));
    std::memcpy(&to->texCoords, &from.texCoords, sizeof(to->texCoords));
}

template<bool kMovedLastLaneIsZero, typename Move>
inline void moveQuad(const V3F_C4B_T2F_Quad& from, const Move& move, V3F_C4B_T2F_Quad* into)
{
    writeVertex<kMovedLastLaneIsZero>(from.tl, move, &into->tl);
    writeVertex<kMovedLastLaneIsZero>(from.bl, move, &into->bl);
    writeVertex<kMovedLastLaneIsZero>(from.tr, move, &into->tr);
    writeVertex<kMovedLastLaneIsZero>(from.br, move, &into->br);
}

template<bool kMovedLastLaneIsZero, typename Move>
void moveQuads(const V3F_C4B_T2F_Quad* from, ssize_t quantity, const Move& move, V3F_C4B_T2F_Quad* into)
{
    // A sprite's command holds one quad: no loop to set up for it.
    if (quantity == 1)
    {
        moveQuad<kMovedLastLaneIsZero>(*from, move, into);
        return;
    }
    for (ssize_t i = 0; i < quantity; ++i)
        moveQuad<kMovedLastLaneIsZero>(from[i], move, &into[i]);
}

// Always inlined: the upload's walk calls it once per command, and as a call of its own it would cost the
// walk the call and the reload of what it keeps in registers.
[[gnu::always_inline]] inline void transformQuads(const V3F_C4B_T2F_Quad* from, ssize_t quantity,
                                                  const Mat4& modelView, V3F_C4B_T2F_Quad* into)
{
    const ModelViewColumns mv(modelView);
    if (onlyScalesAndTranslates(modelView))
    {
        // Most sprites only move and scale: one product and one sum per position instead of three of
        // each. The zeros dropped would only have added zeros, and they leave the diagonal as the
        // columns' sum.
        // The colour in the last lane is kept out of the product: read as a float it may be a denormal,
        // which some processors multiply only through a slow microcode step.
        // The scale and translation have a zero last lane, so the moved position's is zero too, and
        // writeVertex need not clear it before it puts the colour there.
        constexpr Int4 kPositionLanes{-1, -1, -1, 0};
        const auto positionLanes = [](Float4 v)
        { return std::bit_cast<Float4>(std::bit_cast<Int4>(v) & kPositionLanes); };
        const Float4 scale = positionLanes(mv.c0 + mv.c1 + mv.c2);
        const Float4 translation = positionLanes(mv.c3);
        moveQuads<true>(
            from, quantity, [&](Float4 p) { return positionLanes(p) * scale + translation; }, into);
        return;
    }
    moveQuads<false>(
        from, quantity,
        [&](Float4 p) { return mv.c0 * splat<0>(p) + mv.c1 * splat<1>(p) + mv.c2 * splat<2>(p) + mv.c3; },
        into);
}

// What a dropped command's place in a queue holds: a command of no type, which draws nothing.
class DroppedCommand final : public RenderCommand
{
};

RenderCommand* droppedCommand()
{
    // Never destroyed: a command's destructor may still ask for the renderers at exit.
    static auto* const dropped = new DroppedCommand();
    return dropped;
}

// Every renderer alive, for a dying command to find the ones that may hold it.
std::vector<Renderer*>& liveRenderers()
{
    static auto* const renderers = new std::vector<Renderer*>();
    return *renderers;
}

} // namespace

Renderer::Renderer() : _groupCommandManager(new GroupCommandManager(this))
{
    liveRenderers().push_back(this);
    _commandGroupStack.push_back(DEFAULT_RENDER_QUEUE);
    _renderGroups.emplace_back();
    _visitingQueue.push_back(false);
    selectCurrentRenderQueue();
    _quadRuns.reserve(64);
    _pendingRows.reserve(64);
}

Renderer::~Renderer()
{
    std::vector<Renderer*>& renderers = liveRenderers();
    renderers.erase(std::remove(renderers.begin(), renderers.end(), this), renderers.end());
    _groupCommandManager->detachRenderer();
    _groupCommandManager->release();
    _vertices.release();
    if (_indexBuffer != 0)
        glCalls.deleteBuffers(1, &_indexBuffer);
}

void Renderer::initGLView()
{
    // The buffers belong to the context they were made in; one set for the renderer's life.
    if (_glViewAssigned)
        return;
    fillQuadIndices(_indices.data(), VBO_SIZE);
    setupBuffers();
    _glViewAssigned = true;
}

void Renderer::setupBuffers()
{
    glCalls.genBuffers(1, &_indexBuffer);
    GL::bindVAO(0);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glCalls.bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(_indices), _indices.data(), GL_STATIC_DRAW);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Storage only: every draw uploads its quads first.
    _vertices.reset(kQuadBytes * VBO_SIZE, nullptr, usesVertexArray(), _indexBuffer, kVertexBuffers);
}

uint64_t Renderer::currentRenderPass()
{
    Director* director = Director::getInstanceIfCreated();
    Renderer* renderer = director != nullptr ? director->getRenderer() : nullptr;
    return renderer != nullptr ? renderer->_renderPasses : 0;
}

void Renderer::selectCurrentRenderQueue()
{
    const int queue = _commandGroupStack.back();
    const bool known = queue >= 0 && static_cast<size_t>(queue) < _renderGroups.size();
    _currentRenderQueue = known ? &_renderGroups[static_cast<size_t>(queue)] : nullptr;
}

void Renderer::recordDraw(ssize_t vertices, ssize_t batches)
{
    Director* director = Director::getInstanceIfCreated();
    Renderer* renderer = director != nullptr ? director->getRenderer() : nullptr;
    if (renderer == nullptr)
        return;
    renderer->addDrawnBatches(batches);
    renderer->addDrawnVertices(vertices);
}

namespace
{

Renderer::HeldRefusals s_heldRefusals;

} // namespace

void Renderer::refuseWhileRendering(const char* operation)
{
    if (s_heldRefusals.holding)
    {
        ++s_heldRefusals.count;
        if (s_heldRefusals.firstOperation == nullptr)
            s_heldRefusals.firstOperation = operation;
        return;
    }
    log("Renderer: %s while the frame is being drawn is ignored", operation);
}

Renderer::HeldRefusals Renderer::holdRefusals()
{
    const HeldRefusals replaced = s_heldRefusals;
    s_heldRefusals = HeldRefusals{true, 0, nullptr};
    return replaced;
}

Renderer::HeldRefusals Renderer::releaseRefusals(const HeldRefusals& replaced)
{
    const HeldRefusals counted = s_heldRefusals;
    s_heldRefusals = replaced;
    return counted;
}

void Renderer::pushGroup(int renderQueueID)
{
    if (_isRendering)
    {
        refuseWhileRendering("pushGroup");
        return;
    }
    // Pushed all the same, so that the caller's popGroup stays paired; its commands are dropped.
    if (renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= _renderGroups.size())
        log("Renderer: there is no render queue %d; its commands are not drawn", renderQueueID);
    _commandGroupStack.push_back(renderQueueID);
    selectCurrentRenderQueue();
}

void Renderer::popGroup()
{
    if (_isRendering)
    {
        refuseWhileRendering("popGroup");
        return;
    }
    if (_commandGroupStack.size() <= 1)
    {
        log("Renderer: popGroup without a pushGroup; the default queue stays");
        return;
    }
    _commandGroupStack.pop_back();
    selectCurrentRenderQueue();
}

void Renderer::leaveGroup(int renderQueueID)
{
    if (_isRendering)
    {
        refuseWhileRendering("leaveGroup");
        return;
    }
    // The bottom entry, the default queue, stays.
    for (size_t index = _commandGroupStack.size(); index-- > 1;)
    {
        if (_commandGroupStack[index] == renderQueueID)
        {
            _commandGroupStack.erase(_commandGroupStack.begin() + static_cast<std::ptrdiff_t>(index));
            selectCurrentRenderQueue();
            return;
        }
    }
}

int Renderer::createRenderQueue()
{
    _renderGroups.emplace_back();
    _visitingQueue.push_back(false);
    selectCurrentRenderQueue();
    return static_cast<int>(_renderGroups.size() - 1);
}

ssize_t Renderer::getRenderQueueSize(int renderQueueID) const
{
    if (renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= _renderGroups.size())
        return 0;
    return _renderGroups[static_cast<size_t>(renderQueueID)].size();
}

void Renderer::forgetCommand(const RenderCommand* command)
{
    for (Renderer* renderer : liveRenderers())
    {
        if (renderer->mayHoldCommand(command))
            renderer->_droppedCommands.insert(command);
    }
}

bool Renderer::mayHoldCommand(const RenderCommand* command) const
{
    const auto pass = command->_queuedForPass;
    return pass == static_cast<uint16_t>(_renderPasses + 1) ||
           (_isRendering && pass == static_cast<uint16_t>(_renderPasses));
}

void Renderer::purgeDroppedCommands()
{
    RenderCommand* const dropped = droppedCommand();
    for (RenderQueue& queue : _renderGroups)
        queue.replace(_droppedCommands, dropped);
    _droppedCommands.clear();
}

void Renderer::dropEntriesOfAFreedCommandAt(const RenderCommand* command)
{
    if (_droppedCommands.count(command) != 0)
        purgeDroppedCommands();
}

void Renderer::render()
{
    // A pass a script runs, or one after a script's GL calls outside any call into scripts.
    GL::ScriptGLState::putBack();
    _isRendering = true;
    ++_renderPasses;
    if (!_droppedCommands.empty())
        purgeDroppedCommands();
    if (_glViewAssigned)
    {
        _drawnBatches = 0;
        _drawnVertices = 0;
        for (RenderQueue& queue : _renderGroups)
            queue.sort();
        visitRenderQueue(DEFAULT_RENDER_QUEUE);
        flush();
    }
    clean();
    _isRendering = false;
}

void Renderer::visitRenderQueue(int renderQueueID)
{
    if (renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= _renderGroups.size())
        return;
    const auto queueIndex = static_cast<size_t>(renderQueueID);
    if (_visitingQueue[queueIndex])
    {
        log("Renderer: render queue %d reaches itself through its groups; drawn once", renderQueueID);
        return;
    }
    _visitingQueue[queueIndex] = true;

    // Looked up by index on every step: a command's callback may add queues or commands.
    for (const auto list :
         {RenderQueue::List::NEGATIVE_Z, RenderQueue::List::ZERO_Z, RenderQueue::List::POSITIVE_Z})
    {
        const size_t size = _renderGroups[queueIndex].getList(list).size();
        size_t index = 0;
        while (index < size)
        {
            const std::vector<RenderCommand*>& commands = _renderGroups[queueIndex].getList(list);
            index = batchQuadCommands(commands.data(), index, size);
            if (index == size)
                break;
            prefetchCommandsAhead(commands.data(), index, size);
            visitCommand(&commands[index]);
            // A command's own work may have freed commands queued after it.
            if (!_droppedCommands.empty())
                purgeDroppedCommands();
            ++index;
        }
    }
    _visitingQueue[queueIndex] = false;
}

void Renderer::visitCommand(RenderCommand* const* slot)
{
    RenderCommand* command = *slot;
    switch (command->getType())
    {
    case RenderCommand::Type::QUAD_COMMAND:
        batchQuads(slot);
        break;
    case RenderCommand::Type::CUSTOM_COMMAND:
        flush();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::BATCH_COMMAND:
        flush();
        static_cast<BatchCommand*>(command)->execute();
        break;
    case RenderCommand::Type::GROUP_COMMAND:
        flush();
        visitRenderQueue(static_cast<GroupCommand*>(command)->getRenderQueueID());
        break;
    case RenderCommand::Type::MESH_COMMAND:
        batchMesh(static_cast<MeshCommand*>(command));
        break;
    default:
        break;
    }
}

namespace
{

// Nothing to draw, or nothing to draw it with: such a command is left out of the pending rows.
inline bool hasQuadsToDraw(const QuadCommand& command)
{
    return command.getQuadCount() > 0 && command.getQuads() != nullptr &&
           command.getGLProgramState() != nullptr;
}

} // namespace

void Renderer::appendQuads(const QuadCommand* command, ssize_t quantity)
{
    const uint32_t material = command->getMaterialID();
    if (material != _openRunMaterial)
    {
        _quadRuns.push_back({command, _numQuads, material});
        _openRunMaterial = openRunAfter(material);
    }
    _numQuads += quantity;
}

void Renderer::appendPendingRow(RenderCommand* const* first, size_t commands)
{
    if (commands == 0)
        return;
    if (!_pendingRows.empty())
    {
        PendingRow& last = _pendingRows.back();
        if (last.partQuads == 0 && last.first + last.commands == first)
        {
            last.commands += commands;
            return;
        }
    }
    _pendingRows.push_back({first, commands, 0, 0});
}

// Inlined into batchQuadCommands: a loop that calls nothing keeps all it uses in registers.
[[gnu::always_inline]] inline size_t Renderer::joinOpenRun(RenderCommand* const* commands, size_t index,
                                                           size_t size, ssize_t& room) const
{
    const uint64_t openRun = _openRunMaterial;
    for (; index < size; ++index)
    {
        prefetchCommandsAhead(commands, index, size);
        const RenderCommand* command = commands[index];
        if (command->getType() != RenderCommand::Type::QUAD_COMMAND)
            break;
        const auto* quadCommand = static_cast<const QuadCommand*>(command);
        const ssize_t count = quadCommand->getQuadCount();
        // No quads and more quads than there is room for fail one comparison.
        if (static_cast<size_t>(count - 1) >= static_cast<size_t>(room) ||
            quadCommand->getQuads() == nullptr || quadCommand->getGLProgramState() == nullptr ||
            quadCommand->getMaterialID() != openRun)
            break;
        room -= count;
    }
    return index;
}

size_t Renderer::batchQuadCommands(RenderCommand* const* commands, size_t index, size_t size)
{
    // A 2D frame is mostly long rows of quad commands. Batching one that needs no draw calls nothing
    // outside the renderer, so no callback can touch the queues meanwhile and the list's storage stays
    // where it is: this walk records the row it takes as one pending row, and leaves every other command,
    // and every quad command whose batching draws (a full buffer, a mesh's state to put back), to the walk
    // that looks the list up again on each step. Most commands only join the open run (joinOpenRun);
    // here come those that open a run and those with nothing to draw.
    if (_lastBatchedMeshCommand != nullptr)
        return index;
    ssize_t room = VBO_SIZE - _numQuads;
    size_t rowStart = index;
    for (; index < size; ++index)
    {
        index = joinOpenRun(commands, index, size, room);
        if (index == size || commands[index]->getType() != RenderCommand::Type::QUAD_COMMAND)
            break;
        const auto* quadCommand = static_cast<const QuadCommand*>(commands[index]);
        const ssize_t count = quadCommand->getQuadCount();
        // A command larger than the buffer never fits.
        if (count > room)
            break;
        if (!hasQuadsToDraw(*quadCommand))
        {
            appendPendingRow(commands + rowStart, index - rowStart);
            rowStart = index + 1;
            continue;
        }
        const uint32_t material = quadCommand->getMaterialID();
        _quadRuns.push_back({quadCommand, VBO_SIZE - room, material});
        _openRunMaterial = openRunAfter(material);
        room -= count;
    }
    appendPendingRow(commands + rowStart, index - rowStart);
    _numQuads = VBO_SIZE - room;
    return index;
}

void Renderer::batchQuads(RenderCommand* const* slot)
{
    if (_lastBatchedMeshCommand != nullptr)
    {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
    const auto* command = static_cast<const QuadCommand*>(*slot);
    if (!hasQuadsToDraw(*command))
        return;
    const ssize_t count = command->getQuadCount();
    if (count > VBO_SIZE)
    {
        batchQuadsInParts(slot);
        return;
    }
    if (_numQuads + count > VBO_SIZE)
        drawBatchedQuads();
    appendQuads(command, count);
    appendPendingRow(slot, 1);
}

void Renderer::batchQuadsInParts(RenderCommand* const* slot)
{
    // More quads than the buffer holds: fill it, draw, and go on; the last part waits
    // for the commands that follow, as any other quads would.
    const auto* command = static_cast<const QuadCommand*>(*slot);
    const ssize_t count = command->getQuadCount();
    ssize_t queued = 0;
    while (queued < count)
    {
        if (_numQuads == VBO_SIZE)
            drawBatchedQuads();
        const ssize_t part = std::min<ssize_t>(VBO_SIZE - _numQuads, count - queued);
        appendQuads(command, part);
        _pendingRows.push_back({slot, 1, part, queued});
        queued += part;
    }
}

namespace
{

// Every quad of the commands, moved to world space, from `into` on; past the last one written.
V3F_C4B_T2F_Quad* writeWholeCommands(RenderCommand* const* commands, size_t count, V3F_C4B_T2F_Quad* into)
{
    for (size_t i = 0; i < count; ++i)
    {
        // The commands a little further on, then their quads and model-views, which only a command
        // asked for earlier names: reading where they lie from a command just asked for would wait for it.
        // One bound is checked for both while both exist.
        const auto prefetchQuadsOf = [](const RenderCommand* later)
        {
            const auto* command = static_cast<const QuadCommand*>(later);
            prefetchBytes(command->getQuads(), sizeof(V3F_C4B_T2F_Quad));
            __builtin_prefetch(&command->getModelView());
        };
        if (i + kTranslateAhead < count)
        {
            __builtin_prefetch(commands[i + kTranslateAhead]);
            prefetchQuadsOf(commands[i + kPrefetchAhead]);
        }
        else if (i + kPrefetchAhead < count)
        {
            prefetchQuadsOf(commands[i + kPrefetchAhead]);
        }
        const auto& command = *static_cast<const QuadCommand*>(commands[i]);
        const ssize_t quantity = command.getQuadCount();
        transformQuads(command.getQuads(), quantity, command.getModelView(), into);
        into += quantity;
    }
    return into;
}

} // namespace

void Renderer::writePendingQuads(V3F_C4B_T2F_Quad* into) const
{
    for (const PendingRow& row : _pendingRows)
    {
        if (row.partQuads == 0)
        {
            into = writeWholeCommands(row.first, row.commands, into);
            continue;
        }
        const auto& command = *static_cast<const QuadCommand*>(*row.first);
        transformQuads(command.getQuads() + row.partFirst, row.partQuads, command.getModelView(), into);
        into += row.partQuads;
    }
}

bool Renderer::usesVertexArray() const
{
    // The buffers serve both ways: one made without an array is drawn through attribute pointers, and
    // the arrays only while the capability is still on.
    return Configuration::getInstance()->supportsShareableVAO();
}

void Renderer::uploadPendingQuads()
{
    const GLsizeiptr bytes = kQuadBytes * _numQuads;
    bool written = false;
    void* mapped = _vertices.mapWhole(_renderPasses, bytes);
    if (mapped != nullptr)
    {
        // Written once, in order, never read back: fine for write-combined memory too.
        writePendingQuads(static_cast<V3F_C4B_T2F_Quad*>(mapped));
        written = _vertices.unmap();
    }
    if (!written)
    {
        // The staging copy, for a driver that maps no buffer, is made at its first use.
        if (_quads == nullptr)
            _quads.reset(new V3F_C4B_T2F_Quad[VBO_SIZE]);
        writePendingQuads(_quads.get());
        _vertices.writeLast(0, bytes, _quads.get());
    }
    _vertices.bindForDrawing(usesVertexArray());
}

void Renderer::drawRun(ssize_t start, ssize_t quads)
{
    constexpr auto kIndices = static_cast<ssize_t>(kIndicesPerQuad);
    glCalls.drawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * kIndices), GL_UNSIGNED_SHORT,
                         bufferOffset(static_cast<size_t>(start * kIndices) * sizeof(GLushort)));
    ++_drawnBatches;
    _drawnVertices += quads * kIndices;
}

void Renderer::drawBatchedQuads()
{
    if (_numQuads == 0 || _quadRuns.empty())
        return;
    uploadPendingQuads();

    // The last material survives a full buffer: a run that goes on past it keeps its material.
    const size_t runs = _quadRuns.size();
    for (size_t r = 0; r < runs; ++r)
    {
        const QuadRun& run = _quadRuns[r];
        if (run.materialID != _lastMaterialID || run.materialID == 0)
        {
            run.command->useMaterial();
            _lastMaterialID = run.materialID;
        }
        const ssize_t end = r + 1 < runs ? _quadRuns[r + 1].firstQuad : _numQuads;
        drawRun(run.firstQuad, end - run.firstQuad);
    }

    _vertices.unbindAfterDrawing(usesVertexArray());
    clearPendingQuads();
}

void Renderer::clearPendingQuads()
{
    _quadRuns.clear();
    _openRunMaterial = kNoOpenRun;
    _pendingRows.clear();
    _numQuads = 0;
}

void Renderer::batchMesh(MeshCommand* command)
{
    drawBatchedQuads();
    _lastMaterialID = 0;
    if (_lastBatchedMeshCommand != nullptr &&
        _lastBatchedMeshCommand->getMaterialID() == command->getMaterialID())
    {
        // Buffers, texture, blend and render state stay as the previous mesh set them.
        command->batchDraw();
        return;
    }
    if (_lastBatchedMeshCommand != nullptr)
        _lastBatchedMeshCommand->postBatchDraw();
    command->preBatchDraw();
    command->batchDraw();
    _lastBatchedMeshCommand = command;
}

void Renderer::flush()
{
    drawBatchedQuads();
    _lastMaterialID = 0;
    if (_lastBatchedMeshCommand != nullptr)
    {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

void Renderer::clean()
{
    for (RenderQueue& queue : _renderGroups)
        queue.clear();
    _droppedCommands.clear();
    clearPendingQuads();
    _lastMaterialID = 0;
    _lastBatchedMeshCommand = nullptr;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size)
{
    // x in the first lane, y in the second, as the matrix's columns hold them; the other two lanes
    // are computed and ignored. Each lane is the scalar formula's own arithmetic, in its order.
    const Vec2& halfWinSize = Director::getHalfWinSize();
    const Float4 half{halfWinSize.x, halfWinSize.y, 0.0f, 0.0f};
    const float* m = transform.m;
    Float4 column0;
    Float4 column1;
    Float4 translation;
    std::memcpy(&column0, m, sizeof(column0));
    std::memcpy(&column1, m + 4, sizeof(column1));
    std::memcpy(&translation, m + 12, sizeof(translation));

    // The content's centre (z 0, w 1) in world space, and its extent from there: the larger of the
    // two diagonals' spans.
    const Float4 alongX = column0 * (size.width / 2.0f);
    const Float4 alongY = column1 * (size.height / 2.0f);
    const Float4 fromCentre = alongX + alongY + translation - half;
    const Float4 extent = largerOf(magnitudeOf(alongX + alongY), magnitudeOf(alongX - alongY));
    const Int4 inside = magnitudeOf(fromCentre) - extent < half;
    return inside[0] != 0 && inside[1] != 0;
}

} // namespace tesmo
