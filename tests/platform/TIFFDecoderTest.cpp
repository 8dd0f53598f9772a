/*
 * Checks an in-memory TIFF stream and the decoder on top of it. The stream tests seek and read
 * small byte buffers and compare both the returned value and the position afterwards. The decoder
 * test builds a valid file, breaks one offset in it and expects the decode to fail.
 */
#include "platform/TIFFDecoder.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

using tesmo::TiffMemoryStream;
using tesmo::test::Bytes;

struct SeekCase
{
    std::int64_t offset;
    int origin;
    std::uint64_t expected; // the new position, or kSeekFailed with the position unchanged
};

TEST(TiffMemoryStream, SeeksKeepThePositionWithinTheBytesTheEndIncluded)
{
    // Local copy of the constant, short enough for the table below.
    constexpr auto kFailed = TiffMemoryStream::kSeekFailed;
    const Bytes bytes(10);
    // Every case starts at position 4.
    const std::vector<SeekCase> cases = {
        {0, SEEK_SET, 0},
        {10, SEEK_SET, 10},
        {11, SEEK_SET, kFailed},
        {-1, SEEK_SET, kFailed},
        {6, SEEK_CUR, 10},
        {7, SEEK_CUR, kFailed},
        {-4, SEEK_CUR, 0},
        {-5, SEEK_CUR, kFailed},
        {0, SEEK_END, 10},
        {-3, SEEK_END, 7},
        {-10, SEEK_END, 0},
        {-11, SEEK_END, kFailed},
        {1, SEEK_END, kFailed},
        {3, 99, 3},
        {INT64_MIN, SEEK_CUR, kFailed},
        {INT64_MAX, SEEK_CUR, kFailed},
    };
    for (const auto& c : cases)
    {
        // A fresh stream for each case, so a failed seek can't shift the start of the next one.
        // From 4, a step of 6 lands on 10, the end, and is allowed; 7 would give 11 and fails.
        TiffMemoryStream stream(bytes.data(), bytes.size());
        ASSERT_EQ(stream.seek(4, SEEK_SET), 4u);
        EXPECT_EQ(stream.seek(c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;
        EXPECT_EQ(stream.position(), c.expected == kFailed ? 4u : c.expected)
            << c.offset << " from " << c.origin;
    }
}

TEST(TiffMemoryStream, ReadsOnlyWholeRequests)
{
    const Bytes bytes = {1, 2, 3, 4, 5};
    TiffMemoryStream stream(bytes.data(), bytes.size());
    Bytes out(4, 0);
    EXPECT_EQ(stream.read(out.data(), 3), 3u);
    // The fourth byte keeps its 0, so the read wrote no more than the three bytes asked for.
    EXPECT_EQ(out, (Bytes{1, 2, 3, 0}));
    EXPECT_EQ(stream.read(out.data(), 3), 0u) << "would pass the end";
    EXPECT_EQ(stream.position(), 3u);
    EXPECT_EQ(stream.read(out.data(), 2), 2u);
    EXPECT_EQ(stream.position(), 5u);
}

// Points the strip of a little-endian TIFF (tag 273) at the given offset.
void moveStrip(Bytes& file, std::uint32_t offset)
{
    // The value field of a 12-byte directory entry starts at byte 8, after tag, type and count.
    // The assertion leaves only this helper, not the calling test.
    const std::size_t entry = tesmo::test::tiffEntryAt(file, 273);
    ASSERT_LT(entry, file.size()) << "no strip offsets";
    tesmo::test::putLittle32(file, entry + 8, offset);
}

TEST(TIFFDecoder, AFailedPixelReadFailsTheDecode)
{
    Bytes file = tesmo::test::tiffFile(tesmo::test::gradient(4, 4, 4), 4, 4, "strip.tif");
    // The untouched file must decode first, or the failure below would prove nothing about the
    // strip.
    ASSERT_TRUE(tesmo::decodeTiff(file.data(), file.size()));
    // Far beyond the end of this small file, while header and directory stay as they were.
    moveStrip(file, 0x7FFFFF00);
    EXPECT_FALSE(tesmo::decodeTiff(file.data(), file.size()));
}

} // namespace
