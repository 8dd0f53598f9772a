#pragma once

#include "platform/DecodedImage.h"
#include "platform/ImageBufferSize.h"
#include "platform/ImageGpuSupport.h"
#include "renderer/Texture2D.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tesmo
{

// Pixel layouts of version-2 PVR files: the low byte of the header's flags.
enum class PVR2TexturePixelFormat : std::uint32_t
{
    RGBA4444 = 0x10,
    RGBA5551 = 0x11,
    RGBA8888 = 0x12,
    RGB565 = 0x13,
    RGB555 = 0x14, // no texture format takes it
    RGB888 = 0x15,
    I8 = 0x16,
    AI88 = 0x17,
    PVRTC2BPP_RGBA = 0x18,
    PVRTC4BPP_RGBA = 0x19,
    BGRA8888 = 0x1A,
    A8 = 0x1B,
};

// Pixel layouts of version-3 PVR files: the 64-bit field at offset 8. Uncompressed layouts spell
// their channel letters in the low four bytes and the bits of each channel in the high four;
// PVRTC layouts are small numbers.
enum class PVR3TexturePixelFormat : std::uint64_t
{
    PVRTC2BPP_RGB = 0,
    PVRTC2BPP_RGBA = 1,
    PVRTC4BPP_RGB = 2,
    PVRTC4BPP_RGBA = 3,
    BGRA8888 = 0x0808080861726762ULL,
    RGBA8888 = 0x0808080861626772ULL,
    RGBA4444 = 0x0404040461626772ULL,
    RGBA5551 = 0x0105050561626772ULL,
    RGB565 = 0x0005060500626772ULL,
    RGB888 = 0x0008080800626772ULL,
    A8 = 0x0000000800000061ULL,
    L8 = 0x000000080000006CULL,
    LA88 = 0x000008080000616CULL,
};

constexpr std::size_t kPVRHeaderSize = 52;

// The texture format of a version-2 or version-3 layout; nothing for layouts that have none.
std::optional<Texture2D::PixelFormat> pvr2RenderFormat(std::uint32_t code);
std::optional<Texture2D::PixelFormat> pvr3RenderFormat(std::uint64_t pixelFormat);

// A PVR header: "PVR!" at offset 44 (version 2) or the version-3 magic at offset 0, in at least
// kPVRHeaderSize bytes.
bool isPvrData(const unsigned char* bytes, std::size_t length);
// The size a version-2 or version-3 header announces; nothing for other bytes.
std::optional<AnnouncedSize> pvrAnnouncedSize(const unsigned char* bytes, std::size_t length);

// Reads a version-2 PVR file. The levels follow from the header's data length down to 1 × 1; the
// file does not say whether its colours are premultiplied. Nothing when the tag, the size, the
// layout or the levels are not acceptable.
std::optional<DecodedImage> readPVRv2(const unsigned char* bytes, std::size_t length,
                                      const ImageGpuSupport& gpu);

// Reads a version-3 PVR file with the header's mipmap count (0 counts as 1); flag bit 1 marks
// premultiplied colours.
std::optional<DecodedImage> readPVRv3(const unsigned char* bytes, std::size_t length,
                                      const ImageGpuSupport& gpu);

} // namespace tesmo
