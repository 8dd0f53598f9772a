#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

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
    _textureID = texture != nullptr ? texture->getName() : 0;
}

void BatchCommand::execute()
{
    if (_shader == nullptr || _textureAtlas == nullptr)
        return;
    _shader->use();
    _shader->setUniformsForBuiltins(_mv);
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _textureAtlas->drawQuads();
}

} // namespace tesmo
