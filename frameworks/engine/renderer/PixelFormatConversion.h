#pragma once

#include "renderer/Texture2D.h"

#include <cstddef>

namespace tesmo
{

// CPU conversion of uncompressed texture data between the formats I8, AI88, RGB888 and
// RGBA8888 (sources) and RGBA8888, RGB888, RGB565, A8, I8, AI88, RGBA4444, RGB5A1 (targets).
// A8 is only made from sources with alpha. 16-bit results are native-endian words.
//
// Converts the whole pixels of data (length bytes) and returns the format produced. When the
// target is AUTO, equals the source, or is not offered for the source, nothing is converted:
// *out is data itself and the source format is returned. Otherwise *out is a new buffer from
// the C allocator that the caller frees. A failed allocation also leaves the data unconverted.
Texture2D::PixelFormat convertPixelData(const unsigned char* data, size_t length,
                                        Texture2D::PixelFormat source, Texture2D::PixelFormat target,
                                        unsigned char** out, size_t* outLength);

} // namespace tesmo
