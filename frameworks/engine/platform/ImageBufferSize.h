#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tesmo
{

// Largest picture any reader accepts (8192 × 8192): a few header bytes must not be able to
// claim gigabytes of pixels.
constexpr std::size_t kMaxImagePixels = std::size_t(1) << 26;

// Deflate turns one byte into at most this many (a run of 258-byte copies at 2 bits each).
constexpr std::uint64_t kMostDeflateRatio = 1032;

// The width and height a file's header announces, before anything else of it is read.
struct AnnouncedSize
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// width × height × bytesPerPixel, or nothing when the product overflows or the picture has more
// than kMaxImagePixels pixels.
inline std::optional<std::size_t> checkedImageBytes(std::size_t width, std::size_t height,
                                                    std::size_t bytesPerPixel)
{
    std::size_t pixels = 0;
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(width, height, &pixels) || pixels > kMaxImagePixels ||
        __builtin_mul_overflow(pixels, bytesPerPixel, &bytes))
    {
        return std::nullopt;
    }
    return bytes;
}

// Why a picture whose header announces more pixels than any reader takes is refused.
inline std::string pastPixelCapRefusal(std::uint64_t width, std::uint64_t height)
{
    return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, past the " +
           std::to_string(kMaxImagePixels) + " a picture may have";
}

// Why a picture whose stored pixel data cannot unpack to the size its header announces is refused.
inline std::string tooFewPixelBytesRefusal(std::uint64_t storedBytes, std::uint64_t width, std::uint64_t height)
{
    return "holds " + std::to_string(storedBytes) + " bytes of pixel data, too few for " + std::to_string(width) +
           " x " + std::to_string(height) + " pixels";
}

} // namespace tesmo
