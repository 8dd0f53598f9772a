#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

namespace tesmo
{

BatchCommand::BatchCommand()
{
    _type = Type::BATCH_COMMAND;
}

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float globalOrder, GLProgram* shader, const BlendFunc& blendType,
                        TextureAtlas* textureAtlas, const Mat4& modelViewTransform)
{
    _globalOrder = globalOrder;
    _shader = shader;
    _blendType = blendType;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
    // The atlas's texture is read once the texture atlas joins the build.
    _textureID = 0;
}

void BatchCommand::execute()
{
    if (_shader == nullptr || _textureAtlas == nullptr)
        return;
    _shader->use();
    _shader->setUniformsForBuiltins(_mv);
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    // The atlas draws here once it joins the build.
}

} // namespace tesmo
