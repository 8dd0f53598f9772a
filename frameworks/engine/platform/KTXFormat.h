#pragma once

#include "platform/DecodedImage.h"
#include "platform/ImageBufferSize.h"
#include "platform/ImageGpuSupport.h"

#include <cstddef>
#include <optional>

namespace tesmo
{

// glInternalFormat values of the ATC kinds a KTX file may hold.
constexpr unsigned kGLAtcRgb = 0x8C92;
constexpr unsigned kGLAtcExplicitAlpha = 0x8C93;
constexpr unsigned kGLAtcInterpolatedAlpha = 0x87EE;

// Bytes of a KTX header up to the key/value data.
constexpr std::size_t kKTXHeaderSize = 64;

// "KTX" at offset 1 of the identifier.
bool isKtxData(const unsigned char* bytes, std::size_t length);
// The size a KTX header announces; nothing for other or shorter bytes.
std::optional<AnnouncedSize> ktxAnnouncedSize(const unsigned char* bytes, std::size_t length);

// Reads the ATC levels of a KTX file: kept compressed when the GPU takes ATITC, else decoded to
// RGBA8888. Nothing for another internal format, a short header or a level past the end.
std::optional<DecodedImage> readKTX(const unsigned char* bytes, std::size_t length,
                                    const ImageGpuSupport& gpu);

} // namespace tesmo
