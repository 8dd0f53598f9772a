#pragma once

#include <cstddef>
#include <cstdint>

namespace tesmo
{

using etc1_byte = std::uint8_t;
using etc1_uint32 = std::uint32_t;

// One ETC1 block: 8 bytes in, 4 × 4 RGB888 pixels (48 bytes, row by row) out.
constexpr std::size_t kETC1EncodedBlockSize = 8;
constexpr std::size_t kETC1DecodedBlockSize = 48;

void etc1_decode_block(const etc1_byte* in, etc1_byte* out);

// Decodes width × height pixels of ETC1 blocks (rows of blocks from the top) into rows that are
// stride bytes apart, with pixelSize 3 (RGB888) or 2 (RGB565, red in the high bits, low byte first).
// Needs ((width + 3) / 4) × ((height + 3) / 4) blocks in `in`, a stride of at least
// width × pixelSize and room for every row in `out`. Returns 0, or -1 without writing anything for
// another pixel size, a short buffer or a picture above the pixel cap.
int etc1_decode_image(const etc1_byte* in, std::size_t inLength, etc1_byte* out, std::size_t outLength,
                      etc1_uint32 width, etc1_uint32 height, etc1_uint32 pixelSize, etc1_uint32 stride);

} // namespace tesmo
