#pragma once

#include "platform/DecodedImage.h"
#include "platform/PNGCodec.h"

#include <cstddef>
#include <optional>
#include <string>

namespace tesmo
{

// Decodes a JPEG file with libjpeg: greyscale sources to I8, everything else to RGB888, rows top
// first (an EXIF orientation is not read). Nothing for a damaged or oversized file, one whose scans
// hold too few bytes for its size (jpegSizeRefusal), or one with an absurd number of scans, and why
// in failure (when given): the bound's reason or what libjpeg said; its warnings on a file that
// still decodes (a file cut short) come in the picture's warnings. libjpeg itself prints nothing.
std::optional<DecodedImage> decodeJpeg(const unsigned char* bytes, std::size_t length,
                                       std::string* failure = nullptr);

// Encodes width × height RGB888 pixels as a JPEG file of the given quality (1 to 100).
std::optional<EncodedBytes> encodeJpeg(const unsigned char* rgb, int width, int height, int quality);

} // namespace tesmo
