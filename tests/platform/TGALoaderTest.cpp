/*
 * Builds TGA files byte by byte, loads them from memory or from disk and checks the status, pixels
 * and row order in the sImageTGA record that comes back. A file that is refused for its content
 * still yields a record whose status gives the reason, while null, empty or missing input yields a
 * null pointer. Pixels should be read after the status has been found to be kTGAStatusOk.
 */
#include "platform/TGALoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{

using tesmo::sImageTGA;
using Bytes = std::vector<std::uint8_t>;

// Records returned by the loaders must go back through tgaDestroy, including those that merely
// carry an error status.
struct TgaDeleter
{
    void operator()(sImageTGA* info) const { tesmo::tgaDestroy(info); }
};
using TgaPtr = std::unique_ptr<sImageTGA, TgaDeleter>;

// The bit of the header's descriptor byte that says the top row is stored first.
constexpr std::uint8_t kTopRowFirst = 0x20;

Bytes tgaFile(std::uint8_t type, unsigned width, unsigned height, std::uint8_t depth, const Bytes& data,
              std::uint8_t descriptor = 0)
{
    // An 18-byte header whose unset fields stay zero. Width and height are stored low byte first:
    // 2048 becomes 0x00, 0x08. Nothing checks data against the size, so a test can claim more
    // pixels than it supplies.
    Bytes file(18, 0);
    file[2] = type;
    file[12] = static_cast<std::uint8_t>(width);
    file[13] = static_cast<std::uint8_t>(width >> 8);
    file[14] = static_cast<std::uint8_t>(height);
    file[15] = static_cast<std::uint8_t>(height >> 8);
    file[16] = depth;
    file[17] = descriptor;
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// The file passed in is often a temporary that is gone before the record is read, so the record's
// pixels cannot lie inside it.
TgaPtr load(const Bytes& file)
{
    return TgaPtr(tesmo::tgaLoadBuffer(file.data(), file.size()));
}

Bytes pixels(const sImageTGA& info)
{
    // The record is read here by width, height and depth, as it is given no byte count: 2 × 1
    // pixels of 24 bits are 6 bytes. imageData must not be null.
    const std::size_t size = std::size_t(info.width) * info.height * (info.pixelDepth / 8);
    return Bytes(info.imageData, info.imageData + size);
}

TEST(TGALoader, RepeatPacketRepeatsItsSwappedPixel)
{
    // In 0x81 the high bit marks a repeat packet and the low seven bits hold the count less one,
    // so the pixel appears twice, turned from BGR to RGB.
    const auto info = load(tgaFile(10, 2, 1, 24, {0x81, 0x10, 0x20, 0x30}));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->status, tesmo::kTGAStatusOk);
    EXPECT_EQ(pixels(*info), (Bytes{0x30, 0x20, 0x10, 0x30, 0x20, 0x10}));
}

TEST(TGALoader, RunLengthMixesRawAndRepeatPackets)
{
    // Raw packet of two BGRA pixels, then a repeat packet of three, cut at the fourth pixel.
    const Bytes data = {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x82, 9, 10, 11, 12};
    // The packets describe 2 + 3 pixels for an image of 4. The surplus repeat is dropped and the
    // file still counts as good.
    const auto info = load(tgaFile(10, 2, 2, 32, data));
    ASSERT_EQ(info->status, tesmo::kTGAStatusOk);
    EXPECT_EQ(pixels(*info), (Bytes{3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 11, 10, 9, 12}));
}

TEST(TGALoader, UncompressedTrueColourTurnsBgrIntoRgb)
{
    const auto info = load(tgaFile(2, 2, 1, 24, {1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(info->status, tesmo::kTGAStatusOk);
    EXPECT_EQ(info->type, 2);
    EXPECT_EQ(info->width, 2);
    EXPECT_EQ(info->height, 1);
    EXPECT_EQ(pixels(*info), (Bytes{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(tgaPixelFormat(*info), tesmo::Texture2D::PixelFormat::RGB888);
}

// Kept on purpose: tile maps read the rows bottom first, so files stored top row first are turned
// over and files stored bottom row first are left as they are.
TEST(TGALoader, RowsEndUpBottomRowFirst)
{
    const Bytes rows = {1, 2, 3, 4, 5, 6}; // 1 × 3 pixels of 16 bits
    // The rows 1 2, 3 4 and 5 6 come out in reverse order, and flipped reads 0 afterwards because
    // the rows are already turned.
    const auto topFirst = load(tgaFile(2, 1, 3, 16, rows, kTopRowFirst));
    ASSERT_EQ(topFirst->status, tesmo::kTGAStatusOk);
    EXPECT_EQ(topFirst->flipped, 0);
    EXPECT_EQ(pixels(*topFirst), (Bytes{5, 6, 3, 4, 1, 2}));

    // Two raw packets of one pixel each. Both changes apply here: the channels are swapped within
    // each pixel and the two rows trade places.
    const auto runLengthTopFirst = load(tgaFile(10, 1, 2, 24, {0x00, 1, 2, 3, 0x00, 4, 5, 6}, kTopRowFirst));
    ASSERT_EQ(runLengthTopFirst->status, tesmo::kTGAStatusOk);
    EXPECT_EQ(pixels(*runLengthTopFirst), (Bytes{6, 5, 4, 3, 2, 1}));

    const auto bottomFirst = load(tgaFile(2, 1, 3, 16, rows));
    EXPECT_EQ(bottomFirst->flipped, 0);
    EXPECT_EQ(pixels(*bottomFirst), rows);
}

// Kept on purpose: 16-bit pixels are handed on untouched, as RGB5A1.
TEST(TGALoader, SixteenBitPixelsPassUnchangedAsRgb5A1)
{
    const auto info = load(tgaFile(2, 2, 1, 16, {0x12, 0x34, 0x56, 0x78}));
    ASSERT_EQ(info->status, tesmo::kTGAStatusOk);
    EXPECT_EQ(pixels(*info), (Bytes{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(tgaPixelFormat(*info), tesmo::Texture2D::PixelFormat::RGB5A1);
}

TEST(TGALoader, PixelFormatsForImages)
{
    using Format = tesmo::Texture2D::PixelFormat;
    struct Case
    {
        std::uint8_t type, depth;
        Format expected;
    };
    // Type and depth are judged together: 8 bits are I8 as greyscale type 3 but have no format as
    // true-colour type 2, and 16-bit greyscale has none either.
    const Case cases[] = {{2, 32, Format::RGBA8888}, {10, 32, Format::RGBA8888}, {10, 24, Format::RGB888},
                          {3, 8, Format::I8},        {2, 8, Format::NONE},       {3, 16, Format::NONE}};
    for (const Case& c : cases)
    {
        sImageTGA info;
        info.type = c.type;
        info.pixelDepth = c.depth;
        EXPECT_EQ(tgaPixelFormat(info), c.expected) << int(c.type) << "/" << int(c.depth);
    }
}

TEST(TGALoader, StatusTellsWhyAFileIsRefused)
{
    struct Case
    {
        const char* what;
        Bytes file;
        int status;
    };
    // Several cases sit just past a limit: 17 header bytes instead of 18, and 11 data bytes where
    // 2 × 2 × 3 = 12 are needed. The width of 32768 comes with all its data, so it is not refused
    // as truncated. The first short run gives two of three pixels; the raw packet promises two
    // pixels, 6 bytes, and holds 4.
    const Case cases[] = {
        {"header of 17 bytes", Bytes(17, 0), tesmo::kTGAStatusNoHeaderOrMemory},
        {"colour-mapped", tgaFile(1, 1, 1, 8, {0}), tesmo::kTGAStatusColourMapped},
        {"run-length greyscale", tgaFile(11, 1, 1, 8, {0, 0}), tesmo::kTGAStatusUnsupported},
        {"depth below a byte", tgaFile(2, 1, 1, 4, {0}), tesmo::kTGAStatusUnsupported},
        {"width of 32768", tgaFile(2, 0x8000, 1, 8, Bytes(0x8000, 0)), tesmo::kTGAStatusUnsupported},
        {"truncated uncompressed", tgaFile(2, 2, 2, 24, Bytes(11, 0)), tesmo::kTGAStatusTruncated},
        {"run-length ending before the last pixel", tgaFile(10, 3, 1, 24, {0x81, 1, 2, 3}),
         tesmo::kTGAStatusTruncated},
        {"run-length raw packet cut short", tgaFile(10, 2, 1, 24, {0x01, 1, 2, 3, 4}),
         tesmo::kTGAStatusTruncated},
        {"run-length with no packets", tgaFile(10, 1, 1, 24, {}), tesmo::kTGAStatusTruncated},
        {"above the pixel cap", tgaFile(2, 0x7FFF, 0x7FFF, 32, {}), tesmo::kTGAStatusNoHeaderOrMemory},
    };
    for (const Case& c : cases)
    {
        const auto info = load(c.file);
        ASSERT_NE(info, nullptr) << c.what;
        EXPECT_EQ(info->status, c.status) << c.what;
    }
}

TEST(TGALoader, HugeRunLengthClaimFromTinyDataAllocatesNothing)
{
    // 32767 × 2048 pixels cannot come out of 8 bytes of packets.
    const auto info = load(tgaFile(10, 0x7FFF, 2048, 32, Bytes(8, 0xFF)));
    EXPECT_EQ(info->status, tesmo::kTGAStatusTruncated);
    EXPECT_EQ(info->imageData, nullptr);
}

TEST(TGALoader, NullInputsAreHandled)
{
    EXPECT_EQ(tesmo::tgaLoadBuffer(nullptr, 100), nullptr);
    tesmo::tgaDestroy(nullptr);

    // The helpers on a record without pixels fail instead of writing.
    sImageTGA info;
    // The header alone is read into a record on the stack, which leaves imageData null. Both pixel
    // loaders must then return false, and tgaFlipImage must leave the record as it is.
    const Bytes file = tgaFile(2, 1, 1, 24, {1, 2, 3});
    ASSERT_TRUE(tesmo::tgaLoadHeader(file.data(), file.size(), &info));
    EXPECT_FALSE(tesmo::tgaLoadImageData(file.data(), file.size(), &info));
    EXPECT_FALSE(tesmo::tgaLoadRLEImageData(file.data(), file.size(), &info));
    tesmo::tgaFlipImage(&info);
    EXPECT_EQ(info.imageData, nullptr);
}

TEST(TGALoader, LoadsAFileByPathAndRefusesMissingOrEmptyFiles)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tesmo-tga-files";
    std::filesystem::create_directories(folder);
    const Bytes file = tgaFile(10, 2, 1, 24, {0x81, 0x10, 0x20, 0x30});
    // The unnamed stream is destroyed at the end of the statement, which closes the file and
    // flushes it before it is loaded.
    std::ofstream(folder / "tile.tga", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Opening the stream is enough to create a file of zero bytes.
    std::ofstream(folder / "empty.tga", std::ios::binary);

    const TgaPtr info(tesmo::tgaLoad((folder / "tile.tga").c_str()));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(pixels(*info), (Bytes{0x30, 0x20, 0x10, 0x30, 0x20, 0x10}));
    // No record comes back here, unlike the 17-byte buffer above, so callers must test the pointer
    // before they read a status.
    EXPECT_EQ(tesmo::tgaLoad((folder / "empty.tga").c_str()), nullptr);
    EXPECT_EQ(tesmo::tgaLoad((folder / "missing.tga").c_str()), nullptr);
    EXPECT_EQ(tesmo::tgaLoad(nullptr), nullptr);
    std::filesystem::remove_all(folder);
}

} // namespace
