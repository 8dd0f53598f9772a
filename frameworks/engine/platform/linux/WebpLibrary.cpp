#include "platform/linux/WebpLibrary.h"

#include <webp/decode.h>

namespace tesmo::platform
{

LazyLibrary& WebpLibrary::library()
{
    static LazyLibrary webp(kFileName);
    return webp;
}

} // namespace tesmo::platform

// The libwebp functions the engine calls (the header's inline ones call the versioned entry points).
// Each looks its target up on its first call; without the library each fails as for a bad version or
// a damaged picture.
#define TESMO_WEBP_TARGET(name, type) TESMO_LAZY_TARGET(tesmo::platform::WebpLibrary::library(), name, type)

extern "C" int WebPInitDecoderConfigInternal(WebPDecoderConfig* config, int version)
{
    TESMO_WEBP_TARGET(WebPInitDecoderConfigInternal, int (*)(WebPDecoderConfig*, int));
    return target != nullptr ? target(config, version) : 0;
}

extern "C" VP8StatusCode WebPGetFeaturesInternal(const uint8_t* data, size_t length,
                                                 WebPBitstreamFeatures* features, int version)
{
    TESMO_WEBP_TARGET(WebPGetFeaturesInternal,
                      VP8StatusCode(*)(const uint8_t*, size_t, WebPBitstreamFeatures*, int));
    return target != nullptr ? target(data, length, features, version) : VP8_STATUS_UNSUPPORTED_FEATURE;
}

extern "C" VP8StatusCode WebPDecode(const uint8_t* data, size_t length, WebPDecoderConfig* config)
{
    TESMO_WEBP_TARGET(WebPDecode, VP8StatusCode(*)(const uint8_t*, size_t, WebPDecoderConfig*));
    return target != nullptr ? target(data, length, config) : VP8_STATUS_UNSUPPORTED_FEATURE;
}

extern "C" void WebPFreeDecBuffer(WebPDecBuffer* buffer)
{
    TESMO_WEBP_TARGET(WebPFreeDecBuffer, void (*)(WebPDecBuffer*));
    if (target != nullptr)
        target(buffer);
}
