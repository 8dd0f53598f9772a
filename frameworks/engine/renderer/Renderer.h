#pragma once

#include "core/math/Mat4.h"
#include "core/math/Size.h"
#include "renderer/RenderQueue.h"
#include "renderer/VertexBufferRing.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <sys/types.h>
#include <unordered_set>
#include <vector>

namespace tesmo
{

class GroupCommandManager;
class MeshCommand;
class QuadCommand;
class RenderCommand;
struct V3F_C4B_T2F_Quad;

// The queue that receives commands outside every group.
inline constexpr int DEFAULT_RENDER_QUEUE = 0;

// The deferred renderer. During the Director's visit, nodes queue render commands
// here; render then draws them in global order, merging consecutive quad commands of
// one material into single draw calls from one quad buffer, and empties every queue.
// Owned by the Director; main thread only.
class Renderer
{
public:
    // Quads the quad buffer holds: their vertices stay addressable by 16-bit indices.
    static constexpr int VBO_SIZE = 65536 / 6;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Creates the GL buffers; until it runs, render draws nothing. Needs a current
    // GL context.
    void initGLView();

    // Into the queue on top of the group stack. While the queues are being drawn (a command's own
    // GL work, a script's draw handler) they cannot change: commands and groups are refused, logged.
    void addCommand(RenderCommand* command)
    {
        if (_isRendering)
        {
            refuseWhileRendering("addCommand");
            return;
        }
        if (command != nullptr && _currentRenderQueue != nullptr)
        {
            if (!_droppedCommands.empty()) [[unlikely]]
                dropEntriesOfAFreedCommandAt(command);
            command->_queuedForPass = static_cast<uint16_t>(_renderPasses + 1);
            _currentRenderQueue->push_back(command);
        }
    }
    // A command being destroyed: every renderer that may still hold it in a queue drops it there
    // before reading the queue again.
    static void forgetCommand(const RenderCommand* command);
    // Later commands go into that queue until popGroup.
    void pushGroup(int renderQueueID);
    // The default queue is never popped.
    void popGroup();
    // Takes the newest entry of that queue off the group stack wherever it lies, the groups pushed
    // after it staying on top: a render texture's pass ended across one begun after it. Nothing for
    // a queue not on the stack, or the default one.
    void leaveGroup(int renderQueueID);
    // A new empty queue; its index.
    int createRenderQueue();

    // Draws the frame's commands, then empties every queue, drawn or not.
    void render();

    // True when content of that size under that model-view transform overlaps the window.
    bool checkVisibility(const Mat4& transform, const Size& size);

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }
    // Draw calls and indices of the last rendered frame.
    ssize_t getDrawnBatches() const { return _drawnBatches; }
    ssize_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnBatches(ssize_t number) { _drawnBatches += number; }
    void addDrawnVertices(ssize_t number) { _drawnVertices += number; }
    // A draw made outside the renderer's own batches (a command's or node's own GL work), counted
    // on the Director's renderer when there is one.
    static void recordDraw(ssize_t vertices, ssize_t batches = 1);
    // The Director's renderer's render passes so far, the one being drawn included; 0 without one.
    static uint64_t currentRenderPass();
    bool isRendering() const { return _isRendering; }

    // What was refused while the frame was being drawn, under a hold: a script's draw handler may ask
    // thousands of times a frame, and its caller says so in one line instead.
    struct HeldRefusals
    {
        bool holding = false;
        int count = 0;
        const char* firstOperation = nullptr;
    };
    // From now on refusals are counted instead of logged; gives the hold it replaces.
    static HeldRefusals holdRefusals();
    // Ends the hold, putting back the one it replaced; gives what was counted under it.
    static HeldRefusals releaseRefusals(const HeldRefusals& replaced);

    // Number of render queues, the default one included.
    size_t getRenderQueueCount() const { return _renderGroups.size(); }
    // Commands waiting in a queue; 0 for an unknown queue.
    ssize_t getRenderQueueSize(int renderQueueID) const;

protected:
    void setupBuffers();

    // Pending quads drawn with one material, from `firstQuad` of the buffer up to the next run's first
    // quad: consecutive commands of one non-zero material id share a run, and each command of id 0 has its
    // own. Recorded only where the material changes, so that batching a command of the run's material
    // writes nothing here, and the draw walks the material changes only.
    struct QuadRun
    {
        // Whose material the run applies.
        const QuadCommand* command;
        ssize_t firstQuad;
        uint32_t materialID;
    };

    // Quad commands whose quads wait for the upload, read there where they lie in their queue's list:
    // `commands` consecutive entries from `first`, each taken whole, or, for a command larger than the
    // buffer, `partQuads` of its quads from `partFirst` on. A row of commands is recorded once rather
    // than command by command; the list stays as it is until the upload, which always comes before any
    // callback can run.
    struct PendingRow
    {
        RenderCommand* const* first;
        size_t commands;
        // 0 for whole commands.
        ssize_t partQuads;
        ssize_t partFirst;
    };

    void visitRenderQueue(int renderQueueID);
    // The command in that place of its queue's list.
    void visitCommand(RenderCommand* const* slot);
    // The queue on top of the group stack; null for an unknown queue.
    void selectCurrentRenderQueue();
    // Batches the quad commands from `index` on while each needs no draw first; the index of the first
    // command it left for visitCommand.
    size_t batchQuadCommands(RenderCommand* const* commands, size_t index, size_t size);
    // The commands from `index` on that join the open run as they are: quad commands of its material with
    // quads to draw that fit in the `room` left, which shrinks by their quads. The index of the first that
    // does not.
    size_t joinOpenRun(RenderCommand* const* commands, size_t index, size_t size, ssize_t& room) const;
    void batchQuads(RenderCommand* const* slot);
    void batchQuadsInParts(RenderCommand* const* slot);
    // Opens a run where the command's material starts one; the quads are counted.
    void appendQuads(const QuadCommand* command, ssize_t quantity);
    // The commands' quads, whole, wait for the upload: joined to the last row where they follow it.
    void appendPendingRow(RenderCommand* const* first, size_t commands);
    // Writes every pending quad, moved to world space, from `into` on, in batching order.
    void writePendingQuads(V3F_C4B_T2F_Quad* into) const;
    bool usesVertexArray() const;
    void uploadPendingQuads();
    void drawRun(ssize_t start, ssize_t quads);
    void drawBatchedQuads();
    void clearPendingQuads();
    void batchMesh(MeshCommand* command);
    void flush();
    void clean();
    // True when the command was queued here and its pass has not yet finished.
    bool mayHoldCommand(const RenderCommand* command) const;
    // Puts a command that draws nothing in each place a dropped command holds in the queues, so that
    // the lists keep their lengths while a pass walks them.
    void purgeDroppedCommands();
    // A command queued where a freed one lay: the freed one's entries are dropped now, or the
    // new command would be dropped with them.
    void dropEntriesOfAFreedCommandAt(const RenderCommand* command);

    // The default queue at the bottom, the current one at the back.
    std::vector<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;
    // Points into _renderGroups: chosen again whenever the stack or the queues change.
    RenderQueue* _currentRenderQueue = nullptr;
    uint32_t _lastMaterialID = 0;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<QuadRun> _quadRuns;
    // The material of the last run while later quads may join it; kNoOpenRun, which no material id equals,
    // when none may (after a run of id 0 too), so that one comparison tells whether a command joins it.
    static constexpr uint64_t kNoOpenRun = uint64_t{1} << 32;
    uint64_t _openRunMaterial = kNoOpenRun;
    // What a run of this material leaves open for later commands: a run of id 0 none.
    static uint64_t openRunAfter(uint32_t material) { return material != 0 ? material : kNoOpenRun; }
    // What waits for the upload, in batching order: the commands' quads, counts and model-views are read
    // there.
    std::vector<PendingRow> _pendingRows;
    std::unique_ptr<V3F_C4B_T2F_Quad[]> _quads;
    std::array<GLushort, INDEX_VBO_SIZE> _indices{};
    // Up to five full buffers a frame, each kept for the passes a draw may still read it.
    static constexpr size_t kVertexBuffers = 16;
    VertexBufferRing _vertices;
    GLuint _indexBuffer = 0;
    uint64_t _renderPasses = 0;
    ssize_t _numQuads = 0;
    bool _glViewAssigned = false;
    ssize_t _drawnBatches = 0;
    ssize_t _drawnVertices = 0;
    bool _isRendering = false;

    static void refuseWhileRendering(const char* operation);
    GroupCommandManager* _groupCommandManager = nullptr;
    // Queues being drawn right now, so that a group reaching its own queue again is skipped.
    std::vector<bool> _visitingQueue;
    // Commands destroyed while queued here, until the queues are next purged of them.
    std::unordered_set<const RenderCommand*> _droppedCommands;
};

} // namespace tesmo
