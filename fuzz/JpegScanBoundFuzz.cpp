/*
 * Summarises the input as a JPEG, traps if its scans exceed its size, and runs the size refusal
 * unchecked.
 */
#include "platform/JPEGScanBound.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const tesmo::JpegScanSummary summary = tesmo::JpegScanSummary::of(data, size);
    // The scans lie inside the file.
    if (summary.scanBytes > size)
        __builtin_trap();
    (void)summary.leastScanBytes();
    (void)tesmo::jpegSizeRefusal(data, size);
    return 0;
}
