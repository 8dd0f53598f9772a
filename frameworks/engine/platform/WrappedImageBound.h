#pragma once

#include "core/ZipUtils.h"
#include "platform/ImageBufferSize.h"

#include <cstddef>
#include <optional>

namespace tesmo
{

// How far an image packed in a gzip stream or a CCZ container may unpack, decided from the first
// bytes it unpacks to, before the rest is inflated: a small file must not inflate to gigabytes
// that its picture could never use. Pictures whose header states their size (PNG, PVR, KTX, DDS,
// PKM, TGA) get room for that many pixels at up to 16 bytes each (deep channels, mipmaps, the
// stream's own overhead) plus 4 MiB for the rest of the file, and only the 4 MiB when they
// claim more pixels than any reader takes; the others (JPEG, WebP, TIFF) compress or may put
// their size anywhere, and get 64 MiB. Never past the CCZ payload bound.
class WrappedImageBound
{
public:
    static constexpr size_t kPeekBytes = 4096;
    static constexpr size_t kBytesPerAnnouncedPixel = 16;
    static constexpr size_t kRestOfFileBytes = size_t(4) << 20;
    static constexpr size_t kUnannouncedBytes = size_t(64) << 20;
    static constexpr size_t kMaxBytes = ZipUtils::kMaxCCZLength;

    // The most a picture starting with these bytes may unpack to.
    static size_t bytesFor(const unsigned char* prefix, size_t length);
    // The size the picture's header announces; nothing when it states none there.
    static std::optional<AnnouncedSize> announcedSize(const unsigned char* prefix, size_t length);
};

} // namespace tesmo
