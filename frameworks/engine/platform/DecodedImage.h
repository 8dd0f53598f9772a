#pragma once

#include "renderer/Texture2D.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tesmo
{

// Most levels a texture may carry; deeper chains are refused.
constexpr int kMaxMipmapLevels = 16;

struct FreeDeleter
{
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};

// Pixel bytes from the C allocator: the TGA reader and libwebp hand such buffers over.
using MallocBytes = std::unique_ptr<unsigned char, FreeDeleter>;

// One mipmap level inside DecodedImage::data.
struct LevelSpan
{
    std::size_t offset = 0;
    std::size_t length = 0;
};

// What a format reader hands to Image: the pixels with their layout.
struct DecodedImage
{
    MallocBytes data;
    std::size_t length = 0;
    int width = 0;
    int height = 0;
    Texture2D::PixelFormat renderFormat = Texture2D::PixelFormat::NONE;
    // Empty for a plain one-level picture; else every level, largest first, each inside data.
    std::vector<LevelSpan> levels;
    bool premultiplied = false;
    // False when the file does not say whether its colours are premultiplied.
    bool premultipliedKnown = true;
    // What the decoder's library warned of while the picture still decoded; empty when nothing.
    std::string warnings;

    // Allocates length bytes (at least one); false when that fails.
    bool allocate(std::size_t bytes)
    {
        data.reset(static_cast<unsigned char*>(std::malloc(bytes == 0 ? 1 : bytes)));
        length = data ? bytes : 0;
        return data != nullptr;
    }
};

} // namespace tesmo
