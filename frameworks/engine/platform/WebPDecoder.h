#pragma once

#include "platform/DecodedImage.h"

#include <cstddef>
#include <optional>

namespace tesmo
{

// Decodes a still WebP file with libwebp to RGBA8888 with straight alpha, rows top first.
// Nothing for a damaged, animated or oversized file.
std::optional<DecodedImage> decodeWebp(const unsigned char* bytes, std::size_t length);

} // namespace tesmo
