/*
 * Looks up the shared white texture in the texture cache and builds it there from raw pixels when
 * it is missing.
 */
#include "renderer/WhiteTexture.h"

#include "core/Director.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace tesmo
{

Texture2D* sharedWhiteTexture()
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache == nullptr)
        return nullptr;
    if (Texture2D* texture = cache->getTextureForKey(kSharedWhiteTextureKey))
        return texture;
    // Four pixels of four 8-bit channels, 2 * 2 * 4 = 16 bytes.
    const unsigned char white[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithRawData(white, sizeof(white), 2, 2, 8))
        texture = cache->addImage(image, kSharedWhiteTextureKey);
    // Drops the reference that new gave, whether or not the image was set up.
    image->release();
    return texture;
}

} // namespace tesmo
