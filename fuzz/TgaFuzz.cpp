#include "platform/TGALoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tesmo::sImageTGA* info = tesmo::tgaLoadBuffer(data, size);
    if (info != nullptr && info->status == tesmo::kTGAStatusOk)
    {
        // Read every pixel the record claims, so that a short buffer shows up under ASan.
        const size_t bytes = size_t(info->width) * size_t(info->height) * (info->pixelDepth / 8);
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < bytes; ++i)
        {
            sum = sum + info->imageData[i];
        }
        (void)tesmo::tgaPixelFormat(*info);
    }
    tesmo::tgaDestroy(info);
    return 0;
}
