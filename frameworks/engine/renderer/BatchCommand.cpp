/*
 * Draws quads of a texture atlas under one shader, texture and blend function. init fills the
 * command and resets it to the whole atlas, a drawOnly call may then narrow it, and execute sets
 * the GL state and draws. Ranges and runs are stored as asked and fitted to the atlas only in
 * execute, so init has to come before any narrowing.
 */
#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>

namespace tesmo
{

BatchCommand::BatchCommand()
{
    _type = Type::BATCH_COMMAND;
}

BatchCommand::~BatchCommand()
{
    holdInstead(_shader, static_cast<GLProgram*>(nullptr));
    holdInstead(_textureAtlas, static_cast<TextureAtlas*>(nullptr));
}

void BatchCommand::init(float globalOrder, GLProgram* shader, const BlendFunc& blendType,
                        TextureAtlas* textureAtlas, const Mat4& modelViewTransform)
{
    _globalOrder = globalOrder;
    holdInstead(_shader, shader);
    _blendType = blendType;
    holdInstead(_textureAtlas, textureAtlas);
    _mv = modelViewTransform;
    Texture2D* texture = textureAtlas != nullptr ? textureAtlas->getTexture() : nullptr;
    // Name 0, GL's default texture, stands for a missing atlas or texture.
    _textureID = texture != nullptr ? texture->getName() : 0;
    _firstQuad = 0;
    _quadCount = -1;
    _drawsRuns = false;
    _runsInAnyOrder = false;
}

void BatchCommand::drawOnly(ssize_t start, ssize_t count)
{
    _firstQuad = std::max<ssize_t>(start, 0);
    // A negative count becomes 0, since a stored -1 would draw the whole atlas.
    _quadCount = std::max<ssize_t>(count, 0);
    _drawsRuns = false;
}

void BatchCommand::drawOnly(const std::vector<QuadRun>& runs)
{
    _runs.assign(runs.begin(), runs.end());
    _drawsRuns = true;
    _runsInAnyOrder = false;
}

void BatchCommand::drawOnlyInOrder(const std::vector<QuadRun>& runs, ssize_t end)
{
    drawOnly(runs);
    // Set after drawOnly, which clears it.
    _runsInAnyOrder = true;
    _runsEnd = end;
}

void BatchCommand::execute()
{
    if (_shader == nullptr || _textureAtlas == nullptr)
        return;
    _shader->use();
    _shader->setUniformsForBuiltins(_mv);
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_drawsRuns)
    {
        drawRuns();
        return;
    }
    if (_quadCount < 0)
    {
        _textureAtlas->drawQuads();
        return;
    }
    // Edits after the frame was visited may have taken quads away.
    const ssize_t total = _textureAtlas->getTotalQuads();
    // With 10 quads in use, 5 from 8 become 2 from 8, and a start of 12 becomes 10 with none to
    // draw.
    const ssize_t start = std::min(_firstQuad, total);
    _textureAtlas->drawNumberOfQuads(std::min(_quadCount, total - start), start);
}

void BatchCommand::drawRuns()
{
    // Edits after the frame was visited may have taken quads away: the runs end at those in use.
    const ssize_t total = _textureAtlas->getTotalQuads();
    // When even the furthest run ends within the quads in use, no run needs a look.
    if (_runsInAnyOrder && _runsEnd <= total)
    {
        _textureAtlas->drawQuadRunsInOrder(_runs.data(), _runs.size());
        return;
    }
    if (_runsInAnyOrder)
    {
        // Any run may reach too far here, so each is tested; remove_if keeps the drawing order.
        // With 10 in use, a run of 4 from 8 shrinks to 2 and one from 12 goes. The stored runs
        // stay cut until the next drawOnly.
        const auto past = std::remove_if(_runs.begin(), _runs.end(), [total](const QuadRun& run) { return run.first >= total; });
        _runs.erase(past, _runs.end());
        for (QuadRun& run : _runs)
            run.count = std::min(run.count, total - run.first);
        _textureAtlas->drawQuadRunsInOrder(_runs.data(), _runs.size());
        return;
    }
    // Ascending and apart, only the last ones can reach past them; runs out of order the atlas refuses.
    size_t kept = _runs.size();
    while (kept > 0 && _runs[kept - 1].first >= total)
        --kept;
    // Earlier runs end before this one starts, so only it can straddle the end.
    if (kept > 0)
        _runs[kept - 1].count = std::min(_runs[kept - 1].count, total - _runs[kept - 1].first);
    _textureAtlas->drawQuadRuns(_runs.data(), kept);
}

} // namespace tesmo
