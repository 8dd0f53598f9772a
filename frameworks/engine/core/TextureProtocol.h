#pragma once

#include "core/BlendProtocol.h"

namespace tesmo
{

class Texture2D;

// What textured nodes let their users choose besides the blending: the texture.
class TextureProtocol : public BlendProtocol
{
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace tesmo
