/*
 * Decodes arbitrary bytes as Base64 and traps on an inconsistent length.
 */
#include "core/Base64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char* out = nullptr;
    const size_t length = tesmo::base64Decode(data, size, &out);
    if (out == nullptr && length != 0)
        __builtin_trap();
    // Integer division first: size 7 allows 1 * 3 + 2 = 5.
    if (length > size / 4 * 3 + 2)
        __builtin_trap();
    // Touching the last byte lets AddressSanitizer catch an overstated length.
    if (length > 0)
        out[length - 1] ^= 1;
    std::free(out);
    return 0;
}
