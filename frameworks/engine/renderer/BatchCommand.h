#pragma once

#include "core/BlendFunc.h"
#include "core/math/Mat4.h"
#include "renderer/QuadRun.h"
#include "renderer/RenderCommand.h"

#include <GLES2/gl2.h>

#include <sys/types.h>

#include <vector>

namespace tesmo
{

class GLProgram;
class TextureAtlas;

// Draws a texture atlas, whole or a range of its quads, with one program, texture and blend function.
class BatchCommand : public RenderCommand
{
public:
    BatchCommand();
    ~BatchCommand() override;
    // A copy would give back what the original holds.
    BatchCommand(const BatchCommand&) = delete;
    BatchCommand& operator=(const BatchCommand&) = delete;

    // Takes the GL name of the atlas's texture as it is now. The atlas and the shader are
    // held until the next init or the command's end, so they live until the frame is rendered.
    // The command draws the whole atlas until drawOnly narrows it.
    void init(float globalOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform);
    // Until the next init, draws only count quads from start, of those in use when it executes.
    void drawOnly(ssize_t start, ssize_t count);
    // Until the next init, draws only the quads of the runs (ascending and apart, as
    // TextureAtlas::drawQuadRuns takes them) that are in use when it executes.
    void drawOnly(const std::vector<QuadRun>& runs);
    // drawOnly for runs in any order (as TextureAtlas::drawQuadRunsInOrder takes them), drawn in the
    // order given, none of them reaching past quad `end`.
    void drawOnlyInOrder(const std::vector<QuadRun>& runs, ssize_t end);
    void execute();

    GLuint getTextureID() const { return _textureID; }
    GLProgram* getShader() const { return _shader; }
    BlendFunc getBlendType() const { return _blendType; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const Mat4& getModelView() const { return _mv; }

protected:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
    // The range drawOnly set; a count of -1 for the whole atlas.
    ssize_t _firstQuad = 0;
    ssize_t _quadCount = -1;
    // The runs drawOnly set, drawn in place of the range while _drawsRuns holds.
    std::vector<QuadRun> _runs;
    bool _drawsRuns = false;
    bool _runsInAnyOrder = false;
    // No run in any order reaches past this quad.
    ssize_t _runsEnd = 0;

private:
    void drawRuns();
};

} // namespace tesmo
