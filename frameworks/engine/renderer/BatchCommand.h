#pragma once

#include "core/BlendFunc.h"
#include "core/math/Mat4.h"
#include "renderer/RenderCommand.h"

#include <GLES2/gl2.h>

namespace tesmo
{

class GLProgram;
class TextureAtlas;

// Draws a whole texture atlas with one program, texture and blend function.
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
    void init(float globalOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform);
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
};

} // namespace tesmo
