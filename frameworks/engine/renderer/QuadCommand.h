#pragma once

#include "core/BlendFunc.h"
#include "core/math/Mat4.h"
#include "renderer/GLProgramState.h"
#include "renderer/RenderCommand.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sys/types.h>
#include <type_traits>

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
    // A copy would read the model-view the original copied.
    QuadCommand(const QuadCommand&) = delete;
    QuadCommand& operator=(const QuadCommand&) = delete;

    // The quads stay the caller's and must live until the frame is rendered; at most
    // Renderer::VBO_SIZE quads. The program state is held until another replaces it or the
    // command ends. The material id is computed again only when the
    // texture, the blend factors, the program state, or that state's program or
    // uniforms changed since the last call. The model-view is copied.
    void init(float globalOrder, GLuint textureId, GLProgramState* glProgramState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView)
    {
        _copiedModelView = modelView;
        initWithLastingModelView(globalOrder, textureId, glProgramState, blendType, quads, quadCount,
                                 _copiedModelView);
    }
    // As init, but the model-view is read where it lies when the frame is rendered: for the matrix
    // of the node that holds this command, which stays there, unchanged, until its next visit, so
    // a sprite's draw writes no copy of it. Both are inline: a drawn node calls one every frame, and
    // with its material unchanged it is a few stores and compares.
    void initWithLastingModelView(float globalOrder, GLuint textureId, GLProgramState* glProgramState,
                                  const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, ssize_t quadCount,
                                  const Mat4& lastingModelView)
    {
        _globalOrder = globalOrder;
        _quads = quads;
        _quadsCount =
            static_cast<int32_t>(std::clamp<ssize_t>(quadCount, 0, std::numeric_limits<int32_t>::max()));
        _modelView = &lastingModelView;
        if (!sameMaterial(textureId, glProgramState, blendType))
            setMaterial(textureId, glProgramState, blendType);
    }

    // Binds the texture, sets the blend factors and applies the program state's program
    // (with the model-view matrix) and uniforms; the quads' attributes are the renderer's.
    void useMaterial() const;

    // 0 when the program has user uniforms: such a command never shares a draw call.
    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    ssize_t getQuadCount() const { return _quadsCount; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return *_modelView; }

protected:
    // Whether the material id was computed for these inputs: the same texture, blend factors and
    // program state, the state's program and uniforms unchanged since.
    bool sameMaterial(GLuint textureId, GLProgramState* glProgramState, const BlendFunc& blendType) const
    {
        // A state given another program (or relinked) keeps its address but not its key.
        return _textureID == textureId && sameBlendFactors(blendType) && _glProgramState == glProgramState &&
               _glProgramStateGeneration == (glProgramState != nullptr ? glProgramState->getGeneration() : 0);
    }
    // Both factors compared as one word: one comparison rather than two.
    bool sameBlendFactors(const BlendFunc& blendType) const
    {
        static_assert(sizeof(BlendFunc) == sizeof(uint64_t) && std::is_trivially_copyable_v<BlendFunc>);
        uint64_t ours = 0;
        uint64_t theirs = 0;
        std::memcpy(&ours, &_blendType, sizeof(ours));
        std::memcpy(&theirs, &blendType, sizeof(theirs));
        return ours == theirs;
    }
    // Takes the inputs and computes the material id again; called only where sameMaterial said they differ.
    void setMaterial(GLuint textureId, GLProgramState* glProgramState, const BlendFunc& blendType);
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    // The state's generation when the material id was computed.
    unsigned int _glProgramStateGeneration = 0;
    BlendFunc _blendType = BlendFunc::DISABLE;
    // At most the quad buffer's size; narrow, so that the model-view's address fits the first line.
    int32_t _quadsCount = 0;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    // _copiedModelView, or the lasting matrix initWithLastingModelView was given.
    const Mat4* _modelView = &_copiedModelView;
    Mat4 _copiedModelView;
};

} // namespace tesmo
