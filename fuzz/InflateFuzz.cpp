/*
 * Runs each input through five inflate calls, for plain zlib or gzip data and for CCZ containers,
 * and traps when a call's reported result and its output buffer disagree. One output pointer
 * serves all the calls in turn, and checkOutput frees what each produced before the next begins.
 */
#include "core/ZipUtils.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The key the enciphered seeds were made with.
constexpr uint32_t kFuzzKey[4] = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10};

namespace
{

void checkOutput(unsigned char* out, ssize_t length, bool succeeded)
{
    if (succeeded != (out != nullptr))
        __builtin_trap();
    // Writing the last byte makes a length beyond the allocation show under the sanitizers.
    if (out != nullptr && length > 0)
        out[length - 1] ^= 1;
    // The caller's copy keeps the freed address, so the next call must set it, to null on failure,
    // or the check above traps.
    std::free(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool keySet = []
    {
        tesmo::ZipUtils::setPvrEncryptionKey(kFuzzKey[0], kFuzzKey[1], kFuzzKey[2], kFuzzKey[3]);
        return true;
    }();
    (void)keySet;
    const auto length = static_cast<ssize_t>(size);

    // Small hints from the first byte, so that the growth path runs.
    unsigned char* out = nullptr;
    ssize_t outLength = 0;
    // The hint runs from 1, for an empty input or a zero byte, to 256 for 0xFF.
    const ssize_t hint = size > 0 ? data[0] + 1 : 1;
    const int status = tesmo::ZipUtils::inflateMemoryWithHint(data, length, &out, &outLength, hint);
    checkOutput(out, outLength, status == Z_OK);

    if (tesmo::ZipUtils::isGZipBuffer(data, length))
    {
        const ssize_t inflated = tesmo::ZipUtils::inflateMemory(data, length, &out);
        checkOutput(out, inflated, out != nullptr);
    }

    const ssize_t unpacked = tesmo::ZipUtils::inflateCCZBuffer(data, length, &out);
    if (unpacked >= 0 && !tesmo::ZipUtils::isCCZBuffer(data, length))
        __builtin_trap();
    checkOutput(out, unpacked, unpacked >= 0);

    // Limits decided from a few first bytes, each read, so that a prefix shorter than it claims shows.
    const size_t prefixLength = size > 1 ? data[1] % 64 : 0;
    const auto limitOf = [prefixLength](const unsigned char* prefix, size_t prefixBytes)
    {
        if (prefixBytes > prefixLength)
            __builtin_trap();
        size_t sum = 0;
        for (size_t i = 0; i < prefixBytes; ++i)
            sum += prefix[i];
        // Prefix bytes 1 and 2 give a limit of 192; an empty prefix gives 0.
        return sum * 64;
    };
    const ssize_t limited = tesmo::ZipUtils::inflateMemoryWithLimitOf(data, length, &out, prefixLength, limitOf);
    // Here a length of zero must come with no buffer, while the CCZ calls count zero as success.
    checkOutput(out, limited, limited > 0);
    const ssize_t limitedCcz = tesmo::ZipUtils::inflateCCZBufferWithLimitOf(data, length, &out, prefixLength, limitOf);
    checkOutput(out, limitedCcz, limitedCcz >= 0);
    return 0;
}
