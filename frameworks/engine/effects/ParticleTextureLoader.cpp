/*
 * Turns a particle list's texture entry into a texture held by the TextureCache, so that repeated
 * loads share one. For an image file, nameBesideList first builds the name in the list's folder,
 * and loadImageFile then resolves and vets it before loading. Embedded text is decoded, inflated
 * and hashed by loadEmbeddedImage, which decodes the image only if the cache has no entry for that
 * hash. Both loaders return null on failure.
 */
#include "effects/ParticleTextureLoader.h"

#include "core/Base64.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Utils.h"
#include "core/ZipUtils.h"
#include "platform/DecodedImage.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

#include <xxhash.h>
#include <zlib.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tesmo
{

namespace
{

TextureCache* textureCache()
{
    return Director::getInstance()->getTextureCache();
}

} // namespace

std::string ParticleTextureLoader::nameBesideList(const std::string& textureFileName, const std::string& listFolder)
{
    // listFolder must end in a slash, as it is compared and joined as it stands. With "fx/", both
    // "b.png" and "a/b.png" become "fx/b.png", while "fx/b.png" stays unchanged.
    const size_t slash = textureFileName.rfind('/');
    if (slash != std::string::npos)
    {
        if (!listFolder.empty() && textureFileName.substr(0, slash + 1) != listFolder)
            return listFolder + textureFileName.substr(slash + 1);
        return textureFileName;
    }
    if (!listFolder.empty() && !textureFileName.empty())
        return listFolder + textureFileName;
    return textureFileName;
}

// Both names are needed: nameBesideList may have moved an absolute name into the list's folder,
// and only textureFileName still shows that it was absolute.
Texture2D* ParticleTextureLoader::loadImageFile(const std::string& textureFileName, const std::string& nameBesideList)
{
    TextureCache* cache = textureCache();
    if (nameBesideList.empty() || cache == nullptr)
        return nullptr;
    FileUtils* files = FileUtils::getInstance();
    // The list comes with hot updates: what it names must stay inside the readable folders, and
    // an absolute name is refused as written. A name found nowhere fails quietly. A list named by
    // its full path puts that folder in front of the file name it wrote: that name is judged.
    const bool absolute = files->isAbsolutePath(textureFileName);
    const std::string fullPath = files->fullPathForFilename(nameBesideList);
    if (!absolute && !files->isAbsolutePath(fullPath))
        return nullptr;
    // For a list in "/data/fx/" that names "smoke.png", nameBesideList is "/data/fx/smoke.png" and
    // the name judged is "smoke.png".
    const std::string written = absolute ? textureFileName
                                : files->isAbsolutePath(nameBesideList) ? nameBesideList.substr(nameBesideList.rfind('/') + 1)
                                                                        : nameBesideList;
    if (!utils::vetReferencedFile("ParticleSystem", "", written, fullPath))
        return nullptr;
    // The notice setting belongs to the shared FileUtils, so its previous value is put back,
    // whatever it was. Nothing may return between the two calls.
    const bool notify = files->isPopupNotify();
    files->setPopupNotify(false);
    Texture2D* texture = cache->addImage(fullPath);
    files->setPopupNotify(notify);
    return texture;
}

std::string ParticleTextureLoader::embeddedKey(const unsigned char* bytes, size_t length)
{
    // Sixteen hex digits and the terminating zero. Padding keeps every key the same length: a hash
    // of 0xab ends in "00000000000000ab".
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016" PRIx64, static_cast<uint64_t>(XXH64(bytes, length, 0)));
    return std::string(kEmbeddedKeyPrefix) + hex;
}

Texture2D* ParticleTextureLoader::loadEmbeddedImage(const std::string& base64Text)
{
    TextureCache* cache = textureCache();
    if (cache == nullptr)
        return nullptr;
    unsigned char* decodedBytes = nullptr;
    const size_t decodedLength =
        base64Decode(reinterpret_cast<const unsigned char*>(base64Text.data()), base64Text.size(), &decodedBytes);
    MallocBytes decoded(decodedBytes);
    if (decoded == nullptr || decodedLength == 0)
    {
        log("ParticleSystem: the embedded texture is not base64 text");
        return nullptr;
    }
    unsigned char* inflatedBytes = nullptr;
    ssize_t inflatedLength = 0;
    // The cap is passed to the inflater because a short compressed stream can expand to an
    // enormous size.
    const int status = ZipUtils::inflateMemoryWithHint(decoded.get(), static_cast<ssize_t>(decodedLength),
                                                       &inflatedBytes, &inflatedLength,
                                                       ZipUtils::kDefaultInflateHint, kMaxEmbeddedImageBytes);
    MallocBytes inflated(inflatedBytes);
    if (status != Z_OK || inflated == nullptr || inflatedLength <= 0)
    {
        log("ParticleSystem: the embedded texture is no gzip or zlib stream of at most %zu bytes",
            kMaxEmbeddedImageBytes);
        return nullptr;
    }
    // The hash covers the inflated bytes, not the text, so one image compressed in two ways shares
    // a single cache entry.
    const std::string key = embeddedKey(inflated.get(), static_cast<size_t>(inflatedLength));
    if (Texture2D* cached = cache->getTextureForKey(key))
        return cached;
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageData(inflated.get(), inflatedLength))
        texture = cache->addImage(image, key);
    // Gives up the reference from new whether or not decoding worked.
    image->release();
    if (texture == nullptr)
        log("ParticleSystem: the embedded texture is no image");
    return texture;
}

} // namespace tesmo
