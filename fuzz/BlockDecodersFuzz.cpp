#include "platform/ATITCDecoder.h"
#include "platform/ETC1Decoder.h"
#include "platform/S3TCDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Input: byte 0 picks the decoder and its block kind, byte 1 the width, byte 2 the height, byte 3
// extra row padding for ETC1; the rest is the encoded blocks. Outputs are sized exactly, so any
// write past them shows up under ASan.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
    {
        return 0;
    }
    const unsigned choice = data[0] % 9;
    const int width = data[1];
    const int height = data[2];
    const unsigned padding = data[3] % 8;
    const uint8_t* encoded = data + 4;
    const size_t encodedLength = size - 4;

    if (choice < 2)
    {
        const uint32_t pixelSize = choice == 0 ? 3 : 2;
        const uint32_t stride = width * pixelSize + padding;
        std::vector<uint8_t> out(height == 0 ? 0 : stride * (height - 1) + width * pixelSize);
        tesmo::etc1_decode_image(encoded, encodedLength, out.data(), out.size(), width, height, pixelSize,
                                 stride);
        return 0;
    }
    // 2 to 4: S3TC, 5 to 7: ATC, 8: a flag no decoder knows.
    static const int kFlags[] = {1, 3, 5};
    const int flag = choice == 8 ? 2 + (data[3] & 1) * 2 : kFlags[(choice - 2) % 3];
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    if (choice < 5 || choice == 8)
    {
        tesmo::s3tc_decode(encoded, encodedLength, out.data(), out.size(), width, height,
                           static_cast<tesmo::S3TCDecodeFlag>(flag));
    }
    else
    {
        tesmo::atitc_decode(encoded, encodedLength, out.data(), out.size(), width, height,
                            static_cast<tesmo::ATITCDecodeFlag>(flag));
    }
    return 0;
}
