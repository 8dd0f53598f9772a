#pragma once

#include "platform/DecodedImage.h"
#include "platform/ETC1Decoder.h"
#include "platform/ImageBufferSize.h"
#include "platform/ImageGpuSupport.h"

#include <cstddef>
#include <optional>

namespace tesmo
{

// A PKM file: a 16-byte header, then ETC1 blocks rows of blocks from the top.
constexpr std::size_t ETC_PKM_HEADER_SIZE = 16;

// Whether the 16 header bytes describe ETC1 data this reader takes: "PKM 10", format 0 (RGB
// without mipmaps), encoded sizes between the sizes and 3 more.
bool etc1_pkm_is_valid(const etc1_byte* header);

// The picture's width and height from the header (not the encoded ones, rounded up to blocks).
etc1_uint32 etc1_pkm_get_width(const etc1_byte* header);
etc1_uint32 etc1_pkm_get_height(const etc1_byte* header);

bool isPkmData(const unsigned char* bytes, std::size_t length);
// The size a PKM header announces; nothing for other bytes.
std::optional<AnnouncedSize> pkmAnnouncedSize(const unsigned char* bytes, std::size_t length);

// Decodes a PKM file to RGB888. The GPU's ETC1 support is never used: such data is always
// decoded, and a GPU that claims it is refused, as nothing can upload it compressed.
std::optional<DecodedImage> readPKM(const unsigned char* bytes, std::size_t length,
                                    const ImageGpuSupport& gpu);

} // namespace tesmo
