#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tesmo
{

// How a JPEG frame's coefficients are coded, which sets how few bits a block of 8 x 8 samples can
// take.
enum class JpegCoding
{
    None,             // no frame header read
    HuffmanSequential, // every block a DC code and an end-of-block code at least: 2 bits
    HuffmanProgressive, // a DC code in its first DC scan at least: 1 bit
    Other,            // arithmetic (any size fits in a few bytes), lossless or hierarchical
};

// What a JPEG file's markers say before libjpeg reads it: the frame's size, the blocks its
// components need, and the bytes of entropy-coded data its scans hold (to the end of the file for
// a file cut short). One pass over the bytes.
struct JpegScanSummary
{
    JpegCoding coding = JpegCoding::None;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t blocks = 0;
    std::uint64_t scanBytes = 0;

    static JpegScanSummary of(const unsigned char* bytes, std::size_t length);

    // The fewest bytes of scan data the frame's blocks can be coded in; 0 when the coding has no
    // such bound.
    std::uint64_t leastScanBytes() const;
};

// Why the file is refused before libjpeg sizes anything from its frame header: a size past the
// pixel cap, or scans too short for the size; empty when neither.
std::string jpegSizeRefusal(const unsigned char* bytes, std::size_t length);

} // namespace tesmo
