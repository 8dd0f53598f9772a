#pragma once

#include "platform/DecodedImage.h"
#include "platform/ImageBufferSize.h"

#include <cstddef>
#include <optional>
#include <string>

namespace tesmo
{

// Bytes an encoder produced, from the C allocator.
struct EncodedBytes
{
    MallocBytes data;
    std::size_t length = 0;
};

// Decodes a PNG file with libpng to 8-bit I8, AI88, RGB888 or RGBA8888 pixels (palettes and
// transparency chunks expanded, 16-bit channels stripped, interlacing undone), rows top first.
// RGBA8888 colours come premultiplied by alpha (as premultiplyRgba does), the others as stored.
// Nothing for a damaged or oversized file; why in failure (when given): a picture past the pixel
// cap, a chunk declaring more bytes than the file holds, or what libpng said. libpng's warnings on
// a file that still decodes come in the picture's warnings; libpng itself prints nothing.
std::optional<DecodedImage> decodePng(const unsigned char* bytes, std::size_t length,
                                      std::string* failure = nullptr);

// The size in the header chunk that opens a PNG file; nothing when the bytes do not start so.
std::optional<AnnouncedSize> pngAnnouncedSize(const unsigned char* bytes, std::size_t length);

// Encodes width × height pixels of RGBA8888 (withAlpha) or RGB888 rows as an 8-bit PNG file.
std::optional<EncodedBytes> encodePng(const unsigned char* pixels, int width, int height, bool withAlpha);

} // namespace tesmo
