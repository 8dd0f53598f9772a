#include "platform/WrappedImageBound.h"

#include "platform/DDSFormat.h"
#include "platform/KTXFormat.h"
#include "platform/PKMFormat.h"
#include "platform/PNGCodec.h"
#include "platform/PVRFormat.h"

#include <algorithm>

namespace tesmo
{

std::optional<AnnouncedSize> WrappedImageBound::announcedSize(const unsigned char* prefix, size_t length)
{
    using Reader = std::optional<AnnouncedSize> (*)(const unsigned char*, std::size_t);
    for (const Reader reader : {pngAnnouncedSize, pvrAnnouncedSize, ktxAnnouncedSize, ddsAnnouncedSize,
                                pkmAnnouncedSize})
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
    if (__builtin_mul_overflow(size_t{size->width}, size_t{size->height}, &bytes) ||
        __builtin_mul_overflow(bytes, kBytesPerAnnouncedPixel, &bytes) ||
        __builtin_add_overflow(bytes, kRestOfFileBytes, &bytes))
        return kMaxBytes;
    return std::min(bytes, kMaxBytes);
}

} // namespace tesmo
