// A picture file costs what its bytes cost: a length field or a header claiming more than the
// file holds is refused before anything is sized from it, with one line naming the file and why,
// and a valid file right at the bound still loads.

#include "platform/Image.h"

#include "ImageFixtures.h"
#include "PictureCostFixtures.h"
#include "support/FileOpenings.h"
#include "support/HeapAllocationMeter.h"
#include "support/PeakResident.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace tesmo::test;

using tesmo::Image;

// A chunk's length, type and checksum around its data.
constexpr std::size_t kChunkFrame = 12;
// A valid 2 x 1 picture.
Bytes smallPng()
{
    return rgbaPng(gradient(2, 1, 4), 2, 1);
}

struct LengthCase
{
    const char* name;
    std::string type;
    // The length field, worked out from the bytes the file holds after the chunk.
    std::uint32_t declared;
    bool loads;
    // What the refusal says; empty for a file that loads.
    std::string why;
};

TEST(ImageLengthFields, EveryChunkLengthIsCheckedAgainstTheBytesThere)
{
    const Bytes data = {'a', 'b', 'c', 'd'};
    const std::size_t fileLength = smallPng().size() + kChunkFrame + data.size();
    // The bytes behind the inserted chunk's frame, to the end of the file.
    const auto left = static_cast<std::uint32_t>(fileLength - kPngAfterHeader - kChunkFrame);
    const auto past = [&](const std::string& type, std::uint32_t declared)
    {
        return "has a \"" + type + "\" chunk at byte 33 declaring " + std::to_string(declared) +
               " bytes, past the " + std::to_string(left) + " left";
    };
    std::vector<LengthCase> cases;
    // Texts, a profile, a palette suggestion, camera data and an unknown chunk, then pixel data.
    for (const std::string type : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf", "quUx", "IDAT"})
    {
        if (type != "IDAT")
        {
            cases.push_back({"its own four bytes", type, 4, true, ""});
            // It swallows the pixel data.
            cases.push_back({"every byte to the end", type, left, false,
                             "holds 0 bytes of pixel data, too few for 2 x 1 pixels"});
        }
        cases.push_back({"one past the end", type, left + 1, false, past(type, left + 1)});
        cases.push_back({"the largest chunk length", type, 0x7FFFFFFF, false, past(type, 0x7FFFFFFF)});
        cases.push_back({"the largest 32-bit number", type, 0xFFFFFFFF, false, past(type, 0xFFFFFFFF)});
    }
    for (const LengthCase& c : cases)
    {
        SCOPED_TRACE(c.type + ", " + c.name);
        const std::string path =
            writeTemp("length-" + c.type + "-" + std::to_string(c.declared) + ".png",
                      withChunkAfterHeader(smallPng(), pngChunk(c.type, data, c.declared)));
        const Attempt attempt = attemptLoad(path);
        EXPECT_EQ(attempt.loaded, c.loads);
        EXPECT_EQ(attempt.failure, c.why);
        if (!c.loads)
        {
            EXPECT_NE(attempt.logged.find("Image: \"" + path + "\" " + c.why + "; it is not tried again"),
                      std::string::npos)
                << attempt.logged;
            expectCheap(attempt);
        }
        std::remove(path.c_str());
    }
}

// Texts unpacking to nearly the most libpng allows one chunk, many times over: kept, they would
// cost a hundred times the file.
Bytes packedTexts(int count)
{
    const Bytes zeros(std::size_t(7) << 20, 0);
    Bytes packed(compressBound(static_cast<uLong>(zeros.size())));
    uLongf packedLength = static_cast<uLongf>(packed.size());
    EXPECT_EQ(compress2(packed.data(), &packedLength, zeros.data(), static_cast<uLong>(zeros.size()), 9),
              Z_OK);
    packed.resize(packedLength);
    Bytes text = {'k', 0, 0};
    text.insert(text.end(), packed.begin(), packed.end());
    const Bytes one = pngChunk("zTXt", text, static_cast<std::uint32_t>(text.size()));
    Bytes all;
    for (int i = 0; i < count; ++i)
        all.insert(all.end(), one.begin(), one.end());
    return all;
}

TEST(ImageLengthFields, AChunkCutShortAfterItsLengthIsRefusedByWhatItDeclares)
{
    struct CutCase
    {
        std::string type;
        std::uint32_t declared;
        // The bytes the file holds after the chunk's length and type.
        std::size_t after;
        // What they leave for the chunk's data once its 4-byte checksum is set aside.
        std::size_t room;
    };
    // 4 MiB is below what libpng would allocate for a chunk it reads: it would, before finding
    // the bytes missing.
    const std::vector<CutCase> cases = {
        {"tEXt", 0x7FFFFFFF, 4, 0}, {"tEXt", 0x7FFFFFFF, 0, 0}, {"tEXt", 0x7FFFFFFF, 3, 0},
        {"tEXt", 0x7FFFFFFF, 8, 4}, {"tEXt", 4u << 20, 0, 0},   {"IDAT", 4u << 20, 0, 0},
        {"IDAT", 5, 8, 4},
    };
    for (const CutCase& c : cases)
    {
        SCOPED_TRACE(c.type + ", " + std::to_string(c.after) + " bytes after its head");
        // The signature, the header chunk, the chunk's length and type, and the bytes after them.
        Bytes png = smallPng();
        png.resize(kPngAfterHeader);
        const Bytes head = pngChunk(c.type, {}, c.declared);
        png.insert(png.end(), head.begin(), head.begin() + 8);
        png.insert(png.end(), c.after, 'a');
        ASSERT_EQ(png.size(), 41u + c.after);
        const std::string path = writeTemp(
            "cut-" + c.type + "-" + std::to_string(c.declared) + "-" + std::to_string(c.after) + ".png", png);
        const Attempt attempt = attemptLoad(path);
        EXPECT_FALSE(attempt.loaded);
        EXPECT_EQ(attempt.failure, "has a \"" + c.type + "\" chunk at byte 33 declaring " +
                                       std::to_string(c.declared) + " bytes, past the " +
                                       std::to_string(c.room) + " left");
        expectCheap(attempt);
        std::remove(path.c_str());
    }
}

TEST(ImageLengthFields, TextsUnpackingFarPastTheFileAreSkippedUnread)
{
    const Bytes texts = packedTexts(16);
    const std::string path = writeTemp("texts.png", withChunkAfterHeader(smallPng(), texts));
    const Attempt attempt = attemptLoad(path);
    EXPECT_TRUE(attempt.loaded);
    EXPECT_EQ(attempt.logged, "");
    // The file's own bytes aside.
    if (HeapAllocationMeter::isAvailable())
    {
        EXPECT_LT(attempt.allocated, texts.size() + kRefusalHeapBound);
    }
    if (peakResidentResets())
    {
        EXPECT_LT(attempt.peakRiseMb, kRefusalPeakBoundMb);
    }
    std::remove(path.c_str());
}

// A header chunk of the given size over the small picture's pixel data.
Bytes withSize(std::uint32_t width, std::uint32_t height)
{
    return withPngSize(smallPng(), width, height);
}

TEST(ImageLengthFields, TheHeaderMayClaimNoMorePixelsThanThePixelDataCanHold)
{
    // The one pixel-data chunk of the small picture.
    const std::uint32_t pixelData = pngPixelDataBytes(smallPng());
    // Deflate makes at most 1032 bytes of one, and a row of RGBA pixels is 4 bytes each.
    const std::uint32_t widest = pixelData * 1032 / 4;
    const std::string tooFew = " bytes of pixel data, too few for ";
    struct SizeCase
    {
        const char* name;
        std::uint32_t width;
        std::uint32_t height;
        std::string why;
    };
    const std::vector<SizeCase> cases = {
        // Not refused by a bound: the data just does not unpack to so many pixels, as libpng says.
        {"as wide as the pixel data may hold", widest, 1, "libpng: Not enough image data"},
        {"one pixel wider", widest + 1, 1,
         "holds " + std::to_string(pixelData) + tooFew + std::to_string(widest + 1) + " x 1 pixels"},
        {"the pixel cap", 8192, 8192, "holds " + std::to_string(pixelData) + tooFew + "8192 x 8192 pixels"},
        {"one row past the pixel cap", 8192, 8193,
         "is 8192 x 8193 pixels, past the 67108864 a picture may have"},
        {"the largest sides", 0x7FFFFFFF, 0x7FFFFFFF,
         "is 2147483647 x 2147483647 pixels, past the 67108864 a picture may have"},
        {"the largest 32-bit sides", 0xFFFFFFFF, 0xFFFFFFFF,
         "is 4294967295 x 4294967295 pixels, past the 67108864 a picture may have"},
    };
    for (const SizeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = writeTemp("size.png", withSize(c.width, c.height));
        const Attempt attempt = attemptLoad(path);
        EXPECT_FALSE(attempt.loaded);
        EXPECT_EQ(attempt.failure, c.why);
        expectCheap(attempt);
        std::remove(path.c_str());
    }
}

TEST(ImageLengthFields, AFlatPictureNearTheDeflateBoundStillLoads)
{
    // One colour compresses as far as deflate goes; 2048 x 2048 keeps the test light.
    const int side = 2048;
    const Bytes png = rgbaPng(Bytes(std::size_t(side) * side * 4, 255), side, side);
    const std::string path = writeTemp("flat.png", png);
    auto* image = new Image();
    EXPECT_TRUE(image->initWithImageFile(path)) << image->getFailure();
    EXPECT_EQ(image->getWidth(), side);
    image->release();
    std::remove(path.c_str());
}

// A one-pixel grey TIFF whose description tag counts descriptionCount characters at the end of
// the file, and whose one strip counts stripBytes bytes.
Bytes greyTiff(std::uint32_t descriptionCount, std::uint32_t stripBytes)
{
    constexpr std::uint16_t kShort = 3;
    constexpr std::uint16_t kLong = 4;
    constexpr std::uint16_t kAscii = 2;
    constexpr std::uint32_t kEntries = 10;
    constexpr std::uint32_t kPixelAt = 8 + 2 + kEntries * 12 + 4;
    Bytes tiff = {'I', 'I', 0x2A, 0};
    appendLittle32(tiff, 8);
    const auto entry =
        [&tiff](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value)
    {
        tiff.insert(tiff.end(),
                    {std::uint8_t(tag), std::uint8_t(tag >> 8), std::uint8_t(type), std::uint8_t(type >> 8)});
        appendLittle32(tiff, count);
        appendLittle32(tiff, value);
    };
    tiff.insert(tiff.end(), {std::uint8_t(kEntries), 0});
    entry(256, kShort, 1, 1);
    entry(257, kShort, 1, 1);
    entry(258, kShort, 1, 8);
    entry(259, kShort, 1, 1);
    entry(262, kShort, 1, 1);
    entry(270, kAscii, descriptionCount, kPixelAt + 1);
    entry(273, kLong, 1, kPixelAt);
    entry(277, kShort, 1, 1);
    entry(278, kShort, 1, 1);
    entry(279, kLong, 1, stripBytes);
    appendLittle32(tiff, 0);
    tiff.insert(tiff.end(), {0x80, 'x', 0});
    return tiff;
}

// The formats whose lengths libtiff and libwebp read, at the bytes there and at the most their
// fields can say: each costs what its bytes cost, loaded or not.
TEST(ImageLengthFields, LibraryReadFormatsCostTheirBytes)
{
    Bytes riffClaimingAll = webpFile(gradient(2, 2, 4), 2, 2);
    putLittle32(riffClaimingAll, 4, 0xFFFFFFFF);
    struct FileCase
    {
        const char* name;
        Bytes bytes;
        // Otherwise it may load or not: libtiff mends some fields it does not believe.
        bool mustLoad;
    };
    const std::vector<FileCase> cases = {
        {"tiff as written", greyTiff(2, 1), true},
        {"tiff description past the end", greyTiff(3, 1), false},
        {"tiff description of the largest count", greyTiff(0x7FFFFFFF, 1), false},
        {"tiff description of the largest 32-bit count", greyTiff(0xFFFFFFFF, 1), false},
        {"tiff strip of the largest count", greyTiff(2, 0x7FFFFFFF), false},
        {"tiff strip of the largest 32-bit count", greyTiff(2, 0xFFFFFFFF), false},
        {"webp claiming the most a RIFF size can", riffClaimingAll, false},
    };
    for (const FileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = writeTemp("library.img", c.bytes);
        const Attempt attempt = attemptLoad(path);
        if (c.mustLoad)
        {
            EXPECT_TRUE(attempt.loaded);
        }
        expectCheap(attempt);
        std::remove(path.c_str());
    }
}

TEST(ImageLengthFields, ARefusedFileIsNamedOnceAndNotReadAgainUntilItChanges)
{
    const Bytes huge = withChunkAfterHeader(smallPng(), pngChunk("tEXt", {}, 0x7FFFFFFF));
    const std::string path = writeTemp("again.png", huge);
    FileOpenings openings(path);
    const Attempt first = attemptLoad(path);
    EXPECT_EQ(openings.take(), 1);
    const Attempt second = attemptLoad(path);
    EXPECT_EQ(openings.take(), 0);
    EXPECT_FALSE(first.loaded);
    EXPECT_FALSE(second.loaded);
    EXPECT_NE(first.logged.find(path), std::string::npos) << first.logged;
    EXPECT_EQ(second.logged, "");
    // Rewritten whole, it loads.
    writeTemp("again.png", smallPng());
    const Attempt mended = attemptLoad(path);
    EXPECT_TRUE(mended.loaded);
    std::remove(path.c_str());
}

} // namespace
