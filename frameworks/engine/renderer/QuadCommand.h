#pragma once

#include "core/BlendFunc.h"
#include "core/math/Mat4.h"
#include "renderer/RenderCommand.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <sys/types.h>

namespace tesmo
{

class GLProgramState;
struct V3F_C4B_T2F_Quad;

// Textured quads in their node's space that the Renderer copies into its quad buffer,
// moves to world space and draws together with their neighbours of the same
// material. Aligned to a cache line: what the batching reads first fills exactly one
// line and the model-view the next, instead of straddling three.
class alignas(64) QuadCommand : public RenderCommand
{
public:
    QuadCommand();
    ~QuadCommand() override;

    // The quads stay the caller's and must live until the frame is rendered; at most
    // Renderer::VBO_SIZE quads. The material id is computed again only when the
    // texture, the blend factors, the program state, or that state's program or
    // uniforms changed since the last call.
    void init(float globalOrder, GLuint textureId, GLProgramState* glProgramState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView);

    // Binds the texture, sets the blend factors and applies the program state with
    // the model-view matrix.
    void useMaterial() const;

    // 0 when the program has user uniforms: such a command never shares a draw call.
    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    ssize_t getQuadCount() const { return _quadsCount; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    // The state's generation when the material id was computed.
    unsigned int _glProgramStateGeneration = 0;
    BlendFunc _blendType = BlendFunc::DISABLE;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    ssize_t _quadsCount = 0;
    Mat4 _mv;
};

} // namespace tesmo
