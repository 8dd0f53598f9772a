#pragma once

#include <cstddef>
#include <string>

namespace tesmo
{

class Texture2D;

// Finds the texture a particle list names: an image file beside the list, or an image embedded
// as base64 text of a gzip or zlib stream.
class ParticleTextureLoader
{
public:
    // Embedded images inflate to at most this (2048 x 2048 RGBA).
    static constexpr size_t kMaxEmbeddedImageBytes = 16u * 1024u * 1024u;
    // Prefix of the cache keys of embedded images; no path starts with it.
    static constexpr const char* kEmbeddedKeyPrefix = "/__embedded/";

    // The list's "textureFileName" taken to the list's folder: a name with a folder of its own
    // other than the list's moves into the list's folder, a bare name joins it.
    static std::string nameBesideList(const std::string& textureFileName, const std::string& listFolder);
    // The cached texture of the image file, or null when the name is empty, absolute, leaves the
    // readable folders or names no image. Never shows a missing-file notice.
    static Texture2D* loadImageFile(const std::string& textureFileName, const std::string& nameBesideList);
    // The texture of the embedded image, cached under the hash of its bytes; null, with a log
    // line, for bad base64, a bad or oversized stream, or bytes that are no image.
    static Texture2D* loadEmbeddedImage(const std::string& base64Text);
    // The cache key of an inflated embedded image.
    static std::string embeddedKey(const unsigned char* bytes, size_t length);
};

} // namespace tesmo
