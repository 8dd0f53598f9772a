#include "platform/WrappedImageBound.h"

#include "platform/DDSFormat.h"
#include "platform/KTXFormat.h"
#include "platform/PKMFormat.h"
#include "platform/PNGCodec.h"
#include "platform/PVRFormat.h"
#include "platform/TGALoader.h"

#include <algorithm>

namespace tesmo
{

namespace
{

// TGA files have no signature: the header counts when its image type is one the reader takes,
// which the first bytes of the other formats never spell.
std::optional<AnnouncedSize> tgaAnnouncedSize(const unsigned char* bytes, std::size_t length)
{
    sImageTGA header;
    if (!tgaLoadHeader(bytes, length, &header) || header.width <= 0 || header.height <= 0)
        return std::nullopt;
    for (const unsigned char type : {kTGATypeColourMapped, kTGATypeTrueColour, kTGATypeGreyscale,
                                     kTGATypeRunLengthTrueColour})
    {
        if (header.type == type)
            return AnnouncedSize{static_cast<std::uint32_t>(header.width), static_cast<std::uint32_t>(header.height)};
    }
    return std::nullopt;
}

} // namespace

std::optional<AnnouncedSize> WrappedImageBound::announcedSize(const unsigned char* prefix, size_t length)
{
    using Reader = std::optional<AnnouncedSize> (*)(const unsigned char*, std::size_t);
    for (const Reader reader : {pngAnnouncedSize, pvrAnnouncedSize, ktxAnnouncedSize, ddsAnnouncedSize,
                                pkmAnnouncedSize, tgaAnnouncedSize})
    {
        if (const std::optional<AnnouncedSize> size = reader(prefix, length))
            return size;
    }
    return std::nullopt;
}

size_t WrappedImageBound::bytesFor(const unsigned char* prefix, size_t length)
{
    const std::optional<AnnouncedSize> size = announcedSize(prefix, length);
    if (!size)
        return kUnannouncedBytes;
    size_t bytes = 0;
    if (__builtin_mul_overflow(size_t{size->width}, size_t{size->height}, &bytes))
        return kMaxBytes;
    // No reader takes such a picture: there is nothing to unpack it for.
    if (bytes > kMaxImagePixels)
        return kRestOfFileBytes;
    if (__builtin_mul_overflow(bytes, kBytesPerAnnouncedPixel, &bytes) ||
        __builtin_add_overflow(bytes, kRestOfFileBytes, &bytes))
        return kMaxBytes;
    return std::min(bytes, kMaxBytes);
}

} // namespace tesmo
