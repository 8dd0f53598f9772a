#include "platform/Image.h"
#include "platform/ImageGpuSupport.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Reads every pixel byte and checks that each level lies inside the pixel data, so that a wrong
// length or level shows up under the sanitizers.
void touchPixels(tesmo::Image& image)
{
    const unsigned char* begin = image.getData();
    const unsigned char* end = begin + image.getDataLen();
    volatile unsigned sum = 0;
    for (const unsigned char* p = begin; p != end; ++p)
    {
        sum = sum + *p;
    }
    if (image.getNumberOfMipmaps() > tesmo::Image::MIPMAP_MAX)
    {
        __builtin_trap();
    }
    for (int level = 0; level < image.getNumberOfMipmaps(); ++level)
    {
        const tesmo::MipmapInfo& info = image.getMipmaps()[level];
        if (info.len <= 0 || info.address < begin || info.address + info.len > end)
        {
            __builtin_trap();
        }
    }
}

void decode(const uint8_t* data, size_t size)
{
    auto* image = new tesmo::Image;
    if (image->initWithImageData(data, static_cast<ssize_t>(size)))
    {
        touchPixels(*image);
        (void)image->getBitPerPixel();
        (void)image->hasAlpha();
    }
    image->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both ways of every container: decoded in software, and kept for a GPU that takes it all.
    tesmo::overrideImageGpuSupportForTesting(std::nullopt);
    decode(data, size);
    tesmo::overrideImageGpuSupportForTesting(tesmo::ImageGpuSupport{true, true, true, true, true, true});
    decode(data, size);
    return 0;
}
