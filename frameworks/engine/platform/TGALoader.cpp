/*
 * Loads TGA pictures, plain or run-length encoded, into an sImageTGA record that owns its pixels.
 * loadInOrder drives the work: prepareImageData reads the header, checks that the data can cover
 * the picture and allocates; one of the two pixel loaders fills the buffer with red and blue
 * swapped; arrangePixels then settles the row and column order. Most failures come back as a
 * record with an error status, not as null, so a caller has to look at status and still release
 * the record with tgaDestroy.
 */
#include "platform/TGALoader.h"

#include "core/Data.h"
#include "platform/BinaryFields.h"
#include "platform/FileUtils.h"
#include "platform/ImageBufferSize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace tesmo
{

namespace
{

constexpr std::size_t kIdLengthOffset = 0;
constexpr std::size_t kColourMapTypeOffset = 1;
constexpr std::size_t kColourMapLengthOffset = 5;
constexpr std::size_t kColourMapEntryBitsOffset = 7;
constexpr std::size_t kTgaTypeOffset = 2;
constexpr std::size_t kTgaWidthOffset = 12;
constexpr std::size_t kTgaHeightOffset = 14;
constexpr std::size_t kDepthOffset = 16;
constexpr std::size_t kDescriptorOffset = 17;
constexpr unsigned char kColourMapIncluded = 1;
constexpr unsigned char kRightToLeftBit = 0x10;
constexpr unsigned char kTopRowFirstBit = 0x20;
// Bits of each pixel that are no colour: for 16-bit pixels, whether the top bit is alpha.
constexpr unsigned char kAttributeBitsMask = 0x0F;
// The low seven bits of a packet byte hold its pixel count less one, hence at most 0x7F + 1 = 128
// pixels.
constexpr unsigned char kRepeatPacketBit = 0x80;
constexpr std::size_t kMaxPacketPixels = 128;

// Sides above 32767 come out negative, and imageBytes and prepareImageData refuse those.
signed short readSigned16(const unsigned char* bytes)
{
    return static_cast<signed short>(binary::readLittleEndian16(bytes));
}

// 15-bit pixels are stored in two bytes, as 16-bit ones without their alpha bit.
std::size_t bytesPerPixel(const sImageTGA& info)
{
    if (info.pixelDepth == 15)
        return 2;
    // 0 marks a depth that is not whole bytes, such as 12; callers must rule it out before
    // dividing by the result.
    return info.pixelDepth % 8 == 0 ? info.pixelDepth / 8 : 0;
}

// Where the pixels start: after the header, the image ID, and a colour map that a truecolour picture
// may carry unused. The caller has checked that the header is there.
std::size_t pixelDataOffset(const unsigned char* buffer)
{
    std::size_t offset = kTGAHeaderSize + buffer[kIdLengthOffset];
    if (buffer[kColourMapTypeOffset] == kColourMapIncluded)
    {
        // Entry bits are rounded up to whole bytes, so 15-bit entries take 2. A map of 256 entries
        // at 24 bits moves the pixels 768 bytes further on. The sum may lie beyond the file, so
        // callers compare it with the length.
        const std::size_t entryBytes = (std::size_t(buffer[kColourMapEntryBitsOffset]) + 7) / 8;
        offset += binary::readLittleEndian16(buffer + kColourMapLengthOffset) * entryBytes;
    }
    return offset;
}

// Bytes of pixels the record holds; nothing when its shape cannot be held.
std::optional<std::size_t> imageBytes(const sImageTGA& info)
{
    // Tested before the casts, which would turn a negative side into a huge size.
    if (info.width < 0 || info.height < 0)
    {
        return std::nullopt;
    }
    return checkedImageBytes(static_cast<std::size_t>(info.width), static_cast<std::size_t>(info.height),
                             bytesPerPixel(info));
}

// Meaningful only once negative sides have been ruled out, as the casts would wrap them.
std::size_t pixelCount(const sImageTGA& info)
{
    return static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height);
}

void swapRedAndBlue(unsigned char* pixels, std::size_t count, std::size_t pixelSize)
{
    // Pixels of one or two bytes have no separate red and blue bytes; 16-bit ones stay packed as
    // stored.
    if (pixelSize < 3)
    {
        return;
    }
    for (std::size_t i = 0; i < count; ++i, pixels += pixelSize)
    {
        std::swap(pixels[0], pixels[2]);
    }
}

// Returns false so that callers can set the status and leave in one statement. It frees nothing: a
// buffer already in the record stays there for tgaDestroy.
bool fail(sImageTGA* info, int status)
{
    info->status = status;
    return false;
}

// Whether the data after the header can possibly hold the image: the whole pixels when
// uncompressed; for run-length data, at 128 pixels for every packet byte and pixel, at most.
bool dataCanCoverPixels(const sImageTGA& info, const unsigned char* buffer, std::size_t length,
                        std::size_t bytes)
{
    const std::size_t offset = pixelDataOffset(buffer);
    if (length < offset)
    {
        return false;
    }
    const std::size_t available = length - offset;
    if (info.type != kTGATypeRunLengthTrueColour)
    {
        return available >= bytes;
    }
    const std::size_t shortestPacket = 1 + bytesPerPixel(info);
    // Rounded up, so a last packet cut short still counts here and is left for tgaLoadRLEImageData
    // to find. With 4-byte pixels, 12 bytes make (12 + 4) / 5 = 3 packets, at most 384 pixels; a
    // 20 × 20 picture needs 4 packets and is refused.
    const std::size_t packets = (available + shortestPacket - 1) / shortestPacket;
    return (pixelCount(info) + kMaxPacketPixels - 1) / kMaxPacketPixels <= packets;
}

bool isSupportedType(unsigned char type)
{
    return type == kTGATypeTrueColour || type == kTGATypeGreyscale || type == kTGATypeRunLengthTrueColour;
}

// Checks the header's type and shape and allocates the pixels; false with the status set.
bool prepareImageData(const unsigned char* buffer, std::size_t length, sImageTGA* info)
{
    if (!tgaLoadHeader(buffer, length, info))
    {
        return false;
    }
    // Comes before the general type test, which would otherwise report colour-mapped files as
    // merely unsupported.
    if (info->type == kTGATypeColourMapped)
    {
        return fail(info, kTGAStatusColourMapped);
    }
    if (!isSupportedType(info->type) || bytesPerPixel(*info) == 0 || info->width < 0 || info->height < 0)
    {
        return fail(info, kTGAStatusUnsupported);
    }
    const auto bytes = imageBytes(*info);
    if (!bytes)
    {
        return fail(info, kTGAStatusNoHeaderOrMemory);
    }
    // Done before allocating, so that a short file announcing a huge picture does not claim the
    // memory for it.
    if (!dataCanCoverPixels(*info, buffer, length, *bytes))
    {
        return fail(info, kTGAStatusTruncated);
    }
    // One byte at least, so that an empty picture still owns a buffer.
    info->imageData = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(*bytes, 1)));
    return info->imageData != nullptr || fail(info, kTGAStatusNoHeaderOrMemory);
}

} // namespace

// Fills in the shape fields only. Success leaves status and imageData as they were; loadInOrder
// sets the status once the pixels are in.
bool tgaLoadHeader(const unsigned char* buffer, std::size_t length, sImageTGA* info)
{
    if (info == nullptr)
    {
        return false;
    }
    if (buffer == nullptr || length < kTGAHeaderSize)
    {
        return fail(info, kTGAStatusNoHeaderOrMemory);
    }
    info->type = buffer[kTgaTypeOffset];
    info->width = readSigned16(buffer + kTgaWidthOffset);
    info->height = readSigned16(buffer + kTgaHeightOffset);
    info->pixelDepth = buffer[kDepthOffset];
    info->flipped = (buffer[kDescriptorOffset] & kTopRowFirstBit) != 0 ? 1 : 0;
    return true;
}

// Expects a record whose shape fields are set and whose imageData has room for that shape, as
// prepareImageData leaves it.
bool tgaLoadImageData(const unsigned char* buffer, std::size_t length, sImageTGA* info)
{
    if (info == nullptr)
    {
        return false;
    }
    const auto bytes = imageBytes(*info);
    if (!bytes || info->imageData == nullptr)
    {
        return fail(info, kTGAStatusNoHeaderOrMemory);
    }
    // The order matters: the header must be present before pixelDataOffset reads it, and the
    // offset must lie within the file before it is subtracted.
    if (buffer == nullptr || length < kTGAHeaderSize || length < pixelDataOffset(buffer) ||
        length - pixelDataOffset(buffer) < *bytes)
    {
        return fail(info, kTGAStatusTruncated);
    }
    std::memcpy(info->imageData, buffer + pixelDataOffset(buffer), *bytes);
    swapRedAndBlue(info->imageData, pixelCount(*info), bytesPerPixel(*info));
    return true;
}

bool tgaLoadRLEImageData(const unsigned char* buffer, std::size_t length, sImageTGA* info)
{
    if (info == nullptr)
    {
        return false;
    }
    const std::size_t pixelSize = bytesPerPixel(*info);
    // A pixel size of 0 has to stop here because the loop divides by it.
    if (!imageBytes(*info) || info->imageData == nullptr || pixelSize == 0)
    {
        return fail(info, kTGAStatusNoHeaderOrMemory);
    }
    if (buffer == nullptr || length < kTGAHeaderSize)
    {
        return fail(info, kTGAStatusTruncated);
    }
    const std::size_t total = pixelCount(*info);
    // This may already lie past the end of the file; the first test in the loop catches that
    // before anything is read.
    std::size_t in = pixelDataOffset(buffer);
    std::size_t done = 0;
    unsigned char* out = info->imageData;
    while (done < total)
    {
        if (in >= length)
        {
            return fail(info, kTGAStatusTruncated);
        }
        const unsigned char packet = buffer[in++];
        // A packet reaching past the last pixel is cut there.
        const std::size_t count = std::min<std::size_t>((packet & 0x7F) + 1, total - done);
        const bool repeat = (packet & kRepeatPacketBit) != 0;
        // A repeat packet stores a single pixel, a raw one stores all of them. With 3-byte pixels
        // 0x82 reads 3 bytes and 0x02 reads 9, and both yield 3 pixels.
        const std::size_t packetBytes = repeat ? pixelSize : count * pixelSize;
        if (length - in < packetBytes)
        {
            return fail(info, kTGAStatusTruncated);
        }
        std::memcpy(out, buffer + in, packetBytes);
        // Swapped before the copies below are made, so a repeated pixel is swapped once and its
        // copies inherit the right order.
        swapRedAndBlue(out, packetBytes / pixelSize, pixelSize);
        in += packetBytes;
        for (std::size_t copy = 1; repeat && copy < count; ++copy)
        {
            std::memcpy(out + copy * pixelSize, out, pixelSize);
        }
        out += count * pixelSize;
        done += count;
    }
    return true;
}

void tgaFlipImage(sImageTGA* info)
{
    if (info == nullptr || info->imageData == nullptr || !imageBytes(*info))
    {
        return;
    }
    // Rows are exchanged in place, so the flip needs no buffer and cannot fail.
    const std::size_t rowBytes = static_cast<std::size_t>(info->width) * bytesPerPixel(*info);
    const std::size_t rows = static_cast<std::size_t>(info->height);
    // With an odd number of rows the middle one stays where it is.
    for (std::size_t top = 0; top < rows / 2; ++top)
    {
        unsigned char* upper = info->imageData + top * rowBytes;
        unsigned char* lower = info->imageData + (rows - 1 - top) * rowBytes;
        std::swap_ranges(upper, upper + rowBytes, lower);
    }
    // Keeps the flag in step with the actual row order, non-zero meaning top row first.
    info->flipped = info->flipped != 0 ? 0 : 1;
}

// Null when there is no path or the file gives no data; a file that is read but cannot be decoded
// gives a record with its status. The file data may go at the end, as the record holds its own
// copy of the pixels.
sImageTGA* tgaLoad(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const Data data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull())
        return nullptr;
    return tgaLoadBuffer(data.getBytes(), static_cast<std::size_t>(data.getSize()));
}

namespace
{

enum class RowOrder
{
    BottomFirst,
    TopFirst,
};

// Turns every row round, for files stored right to left.
void mirrorRows(sImageTGA* info)
{
    const std::size_t pixelSize = bytesPerPixel(*info);
    const std::size_t width = static_cast<std::size_t>(info->width);
    unsigned char* row = info->imageData;
    for (std::size_t y = 0; y < static_cast<std::size_t>(info->height); ++y, row += width * pixelSize)
    {
        // For a width of 0 right wraps round, but the loop then never runs.
        for (std::size_t left = 0, right = width - 1; left < width / 2; ++left, --right)
        {
            std::swap_ranges(row + left * pixelSize, row + (left + 1) * pixelSize, row + right * pixelSize);
        }
    }
}

// Puts the rows, stored from either corner, in the order asked for, each left column first.
void arrangePixels(const unsigned char* buffer, sImageTGA* info, RowOrder order)
{
    if ((buffer[kDescriptorOffset] & kRightToLeftBit) != 0)
    {
        mirrorRows(info);
    }
    // Flips only when the stored order differs from the wanted one: a bottom-first file has
    // flipped 0, so TopFirst gives false != true and the rows are exchanged.
    if ((info->flipped != 0) != (order == RowOrder::TopFirst))
    {
        tgaFlipImage(info);
    }
}

// Repeats the top three bits at the bottom so that the full range is reached: 31 becomes 248 | 7 =
// 255 and 16 becomes 128 | 4 = 132.
unsigned char fiveBitsToEight(unsigned value)
{
    return static_cast<unsigned char>(value << 3 | value >> 2);
}

// Expands 5-5-5 pixels with their attribute bit (stored as A1 R5 G5 B5, little-endian) to 8 bits a
// channel; the attribute bit is alpha only when the descriptor counts one.
bool expandSixteenBitPixels(const unsigned char* buffer, sImageTGA* info)
{
    // A 15-bit picture never gets alpha, whatever its top bits or descriptor say.
    const bool alpha = info->pixelDepth == 16 && (buffer[kDescriptorOffset] & kAttributeBitsMask) != 0;
    const std::size_t outSize = alpha ? 4 : 3;
    const std::size_t count = pixelCount(*info);
    const auto bytes = checkedImageBytes(static_cast<std::size_t>(info->width),
                                         static_cast<std::size_t>(info->height), outSize);
    // The pixels grow from 2 bytes to 3 or 4, so they need a new buffer. If that fails, the old
    // one stays in the record for tgaDestroy.
    auto* expanded = bytes ? static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(*bytes, 1))) : nullptr;
    if (expanded == nullptr)
    {
        return fail(info, kTGAStatusNoHeaderOrMemory);
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        const unsigned value = binary::readLittleEndian16(info->imageData + i * 2);
        unsigned char* out = expanded + i * outSize;
        out[0] = fiveBitsToEight(value >> 10 & 0x1F);
        out[1] = fiveBitsToEight(value >> 5 & 0x1F);
        out[2] = fiveBitsToEight(value & 0x1F);
        if (alpha)
        {
            out[3] = (value & 0x8000) != 0 ? 0xFF : 0;
        }
    }
    std::free(info->imageData);
    info->imageData = expanded;
    // Has to change together with the buffer, since bytesPerPixel and tgaPixelFormat go by this
    // depth.
    info->pixelDepth = static_cast<unsigned char>(outSize * 8);
    return true;
}

// Greyscale pictures of 16 bits are left out, as their two bytes are not 5-5-5 colour.
bool isSixteenBitTrueColour(const sImageTGA& info)
{
    return (info.type == kTGATypeTrueColour || info.type == kTGATypeRunLengthTrueColour) &&
           (info.pixelDepth == 15 || info.pixelDepth == 16);
}

sImageTGA* loadInOrder(const unsigned char* buffer, std::size_t length, RowOrder order)
{
    if (buffer == nullptr)
    {
        return nullptr;
    }
    auto* info = new (std::nothrow) sImageTGA;
    // A failed record is handed back as it is, so null means only a missing buffer or no memory
    // for the record.
    if (info == nullptr || !prepareImageData(buffer, length, info))
    {
        return info;
    }
    const bool loaded = info->type == kTGATypeRunLengthTrueColour ? tgaLoadRLEImageData(buffer, length, info)
                                                                  : tgaLoadImageData(buffer, length, info);
    if (!loaded)
    {
        return info;
    }
    // Set only after the pixels have loaded, so this status also tells tgaLoadPictureBuffer that
    // the buffer can be expanded.
    info->status = kTGAStatusOk;
    arrangePixels(buffer, info, order);
    return info;
}

} // namespace

sImageTGA* tgaLoadBuffer(const unsigned char* buffer, std::size_t length)
{
    return loadInOrder(buffer, length, RowOrder::BottomFirst);
}

sImageTGA* tgaLoadPictureBuffer(const unsigned char* buffer, std::size_t length)
{
    sImageTGA* info = loadInOrder(buffer, length, RowOrder::TopFirst);
    if (info != nullptr && info->status == kTGAStatusOk && isSixteenBitTrueColour(*info))
    {
        // The result needs no check, because a failed expansion replaces the Ok status in the
        // record.
        expandSixteenBitPixels(buffer, info);
    }
    return info;
}

void tgaDestroy(sImageTGA* info)
{
    if (info == nullptr)
    {
        return;
    }
    // The pixels come from malloc and the record from new, so each needs its own way of release.
    std::free(info->imageData);
    delete info;
}

// Goes by the record's present depth: a 15-bit picture gives NONE as stored, but RGB888 once
// tgaLoadPictureBuffer has expanded it to 24 bits.
Texture2D::PixelFormat tgaPixelFormat(const sImageTGA& info)
{
    if (info.type == kTGATypeTrueColour || info.type == kTGATypeRunLengthTrueColour)
    {
        switch (info.pixelDepth)
        {
        case 32:
            return Texture2D::PixelFormat::RGBA8888;
        case 24:
            return Texture2D::PixelFormat::RGB888;
        case 16:
            return Texture2D::PixelFormat::RGB5A1;
        default:
            return Texture2D::PixelFormat::NONE;
        }
    }
    if (info.type == kTGATypeGreyscale && info.pixelDepth == 8)
    {
        return Texture2D::PixelFormat::I8;
    }
    return Texture2D::PixelFormat::NONE;
}

} // namespace tesmo
