#pragma once

#include <cstdint>

namespace tesmo
{

// How a TIFF picture's pixels are stored, as its tags give them.
struct TiffPixelLayout
{
    std::uint16_t compression = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t bitsPerSample = 1;
    bool separatePlanes = false;
    // Chroma subsampling of YCbCr pixels not stored as JPEG; 1 x 1 for everything else.
    std::uint16_t subsamplingAcross = 1;
    std::uint16_t subsamplingDown = 1;

    // Bytes of the pixels once unpacked, before they become RGBA.
    std::uint64_t unpackedBytes() const;

    // The fewest bytes of strips or tiles the compression can unpack to the pixels: each
    // compression's best case, so that no file as its tools save it falls short of it.
    std::uint64_t leastStoredBytes() const;
};

} // namespace tesmo
