#pragma once

#include "platform/DecodedImage.h"
#include "platform/ImageBufferSize.h"
#include "platform/ImageGpuSupport.h"

#include <cstddef>
#include <optional>

namespace tesmo
{

// A DirectDraw Surface file: a 128-byte header, then the S3TC levels, largest first.
constexpr std::size_t kDDSHeaderSize = 128;

// "DDS" at offset 0 (the space after it is not tested).
bool isDdsData(const unsigned char* bytes, std::size_t length);
// The size a DDS header announces; nothing for other or shorter bytes.
std::optional<AnnouncedSize> ddsAnnouncedSize(const unsigned char* bytes, std::size_t length);

// Reads the DXT1, DXT3 or DXT5 levels of a DDS file: kept compressed when the GPU takes S3TC,
// else decoded to RGBA8888. Nothing for another FourCC, a short header or a level past the end.
std::optional<DecodedImage> readDDS(const unsigned char* bytes, std::size_t length,
                                    const ImageGpuSupport& gpu);

} // namespace tesmo
