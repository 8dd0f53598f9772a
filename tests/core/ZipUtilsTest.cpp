/*
 * Builds zlib, gzip and CCZ data with zlib itself, damages some of it on purpose and checks what
 * ZipUtils makes of it. The helpers at the top pack the bytes. The inflate wrappers then call
 * ZipUtils and hand the raw result to take, which copies it into an Output and frees it, so that
 * tests compare plain values. Success tests want the original bytes back; rejection tests want an
 * error value and a null buffer. The cipher key is held by ZipUtils between calls, so a test that
 * reads enciphered data sets its key first.
 */
#include "core/ZipUtils.h"
#include "support/CCZWriter.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under these sanitizers malloc_usable_size gives the size that was asked for, while an ordinary
// allocator may round it up. Checks that need the exact size are compiled only with this macro.
#define TESMO_EXACT_ALLOCATION_SIZES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Nested in its own block because a preprocessor without __has_feature could not parse the call,
// even behind a defined() test on the same line.
#define TESMO_EXACT_ALLOCATION_SIZES 1
#endif
#endif

namespace
{

using tesmo::ZipUtils;
using Bytes = std::vector<unsigned char>;
using Key = std::array<uint32_t, 4>;

// ---- fixtures built here with zlib ----------------------------------------------------------

// Incompressible bytes from a small linear congruential generator.
Bytes noiseBytes(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    for (auto& byte : bytes)
    {
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same bytes on every run. The
        // low bits of such a generator repeat after short periods, hence the top byte is the one
        // used.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    return bytes;
}

// Compressible bytes that still vary, like tile data.
Bytes tileBytes(size_t size)
{
    Bytes bytes(size);
    // Each letter fills seven bytes and 13 letters take turns, so the pattern repeats every 91
    // bytes. Index 20 gives 20 / 7 = 2, which is 'c'.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i / 7) % 13 + 'a');
    return bytes;
}

// windowBits selects the container as well as the window: 15 writes a zlib stream, and adding 16
// writes gzip. The checks are EXPECT and not ASSERT because ASSERT returns without a value, which
// does not compile in a function that returns Bytes.
Bytes deflateWith(const Bytes& plain, int windowBits, const Bytes& dictionary = {})
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // A preset dictionary has to be set after deflateInit2 and before the first deflate call. The
    // stream header then records that a reader needs it.
    if (!dictionary.empty())
        deflateSetDictionary(&stream, dictionary.data(), static_cast<uInt>(dictionary.size()));
    // The single Z_FINISH call below reaches Z_STREAM_END only if all the output fits, so the
    // buffer starts at zlib's upper bound and is trimmed to total_out afterwards.
    Bytes packed(deflateBound(&stream, plain.size()) + 64);
    stream.next_in = const_cast<Bytef*>(plain.data());
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

Bytes zlibCompress(const Bytes& plain)
{
    return deflateWith(plain, 15);
}

Bytes gzipCompress(const Bytes& plain)
{
    return deflateWith(plain, 15 + 16);
}

// Works on a copy, so the caller's fixture stays whole. dropped must not exceed the size, or the
// unsigned subtraction wraps.
Bytes cut(Bytes bytes, size_t dropped)
{
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

// XOR with a non-zero mask changes the byte whatever its value, so the damage is certain. Writing
// a fixed value could hit a byte that already holds it.
Bytes flipped(Bytes bytes, size_t at)
{
    bytes[at] ^= 0x55;
    return bytes;
}

// back counts from 1, the last byte; 0 would index one past the end.
Bytes flippedFromEnd(Bytes bytes, size_t back)
{
    bytes[bytes.size() - back] ^= 0x55;
    return bytes;
}

// Writes the lowest size bytes of value, highest first. For value 0x0102 and size 2 the shifts are
// 8 and 0, which store 01 and then 02.
void putBigEndian(Bytes& bytes, size_t at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * (size - 1 - i)));
}

// Fields that tests vary in the CCZ header. The signature needs at least four characters, since
// makeCCZ copies exactly four without looking for the terminator.
struct CCZHeader
{
    const char* signature = "CCZ!";
    uint16_t compressionType = 0;
    uint16_t version = 2;
};

// Lays out the signature at 0, the compression type at 4, the version at 6, a reserved word at 8,
// the announced length at 12 and the stream from 16. The length is a separate argument so that a
// test can announce one that does not match the stream.
Bytes makeCCZ(const CCZHeader& header, uint32_t announcedLength, const Bytes& stream)
{
    Bytes ccz(16, 0);
    std::memcpy(ccz.data(), header.signature, 4);
    putBigEndian(ccz, 4, header.compressionType, 2);
    putBigEndian(ccz, 6, header.version, 2);
    putBigEndian(ccz, 8, 0xDEADBEEF, 4); // reserved
    putBigEndian(ccz, 12, announcedLength, 4);
    ccz.insert(ccz.end(), stream.begin(), stream.end());
    return ccz;
}

Bytes makeCCZ(const CCZHeader& header, const Bytes& plain)
{
    return makeCCZ(header, static_cast<uint32_t>(plain.size()), zlibCompress(plain));
}


// Enciphers from offset 12, so the announced length is hidden along with the stream, while
// signature, type and version stay readable. XOR undoes itself, so deciphering applies the same
// key words at the same places.
Bytes encipheredCCZ(const Bytes& plain, const Key& key)
{
    Bytes ccz = makeCCZ({"CCZp", 0, 0}, plain);
    const auto stream = tesmo::test::cczKeyStream(key);
    // Only whole words are enciphered. A file of 31 bytes has (31 - 12) / 4 = 4 words, and its
    // last three bytes stay as they are.
    const size_t words = (ccz.size() - 12) / 4;
    size_t keyIndex = 0;
    auto xorWord = [&](size_t word)
    {
        // The key word goes in lowest byte first on any host: 0xAABBCCDD is applied as DD, CC, BB,
        // AA.
        for (int i = 0; i < 4; ++i)
            ccz[12 + word * 4 + i] ^= static_cast<unsigned char>(stream[keyIndex] >> (8 * i));
        // Moves on once per enciphered word, not per word of the file, so word 576 uses key word
        // 513. Stepping by file position would pick other key words after the dense part.
        keyIndex = (keyIndex + 1) % 1024;
    };
    for (size_t word = 0; word < words && word < 512; ++word)
        xorWord(word);
    // Reached only when more than 512 words follow offset 12, so a small fixture does not exercise
    // the sparse part.
    for (size_t word = 512; word < words; word += 64)
        xorWord(word);
    return ccz;
}

// ---- calling the inflaters ------------------------------------------------------------------

struct Output
{
    // Keeps this value for the calls that return only a length.
    int status = Z_OK;
    ssize_t length = -1;
    bool hasBuffer = false;
    size_t allocated = 0;
    Bytes bytes;
};

// Takes ownership of out, which must be null or come from the malloc family. The bytes are copied
// before the free, so the Output can outlive the buffer.
Output take(unsigned char* out, ssize_t length)
{
    Output output;
    output.length = length;
    output.hasBuffer = out != nullptr;
    if (out != nullptr)
    {
        // Must be asked while the buffer is still allocated.
        output.allocated = malloc_usable_size(out);
        // A failure length of -1 would make the copied range end before it starts.
        if (length > 0)
            output.bytes.assign(out, out + length);
    }
    std::free(out);
    return output;
}

// Its address fills out pointers before a call. A null seen afterwards was therefore written by
// the inflater and is not left over from the test. The inflater has to replace it on success and
// on failure, because take frees whatever pointer it is given.
unsigned char gSentinel = 0;

Output inflateWithStatus(const Bytes& in, ssize_t hint)
{
    unsigned char* out = &gSentinel;
    ssize_t length = -1;
    const int status =
        ZipUtils::inflateMemoryWithHint(in.data(), static_cast<ssize_t>(in.size()), &out, &length, hint);
    Output output = take(out, length);
    output.status = status;
    return output;
}

Output inflateMemory(const Bytes& in)
{
    unsigned char* out = &gSentinel;
    // This form reports no status, so failure shows only as length 0 with a null buffer.
    const ssize_t length = ZipUtils::inflateMemory(in.data(), static_cast<ssize_t>(in.size()), &out);
    return take(out, length);
}

Output inflateCCZ(const Bytes& in)
{
    unsigned char* out = &gSentinel;
    const ssize_t length = ZipUtils::inflateCCZBuffer(in.data(), static_cast<ssize_t>(in.size()), &out);
    return take(out, length);
}

// ---- zlib and gzip in memory ----------------------------------------------------------------

struct RoundTrip
{
    const char* name;
    Bytes plain;
    bool gzip;
    ssize_t hint;
};

class InflateMemoryRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

// Runs the same packed bytes through the form with a hint and the form without, so the two cannot
// drift apart unnoticed.
TEST_P(InflateMemoryRoundTrip, GivesTheOriginalBytes)
{
    const RoundTrip& trip = GetParam();
    const Bytes packed = trip.gzip ? gzipCompress(trip.plain) : zlibCompress(trip.plain);

    const Output withHint = inflateWithStatus(packed, trip.hint);
    EXPECT_EQ(withHint.status, Z_OK);
    EXPECT_EQ(withHint.length, static_cast<ssize_t>(trip.plain.size()));
    EXPECT_EQ(withHint.bytes, trip.plain);

    const Output plainForm = inflateMemory(packed);
    EXPECT_EQ(plainForm.length, static_cast<ssize_t>(trip.plain.size()));
    EXPECT_EQ(plainForm.bytes, trip.plain);
}

// The hints cover a buffer that is exactly full at 4,096 bytes, growth from one byte to 70,000, a
// hint of zero, and SSIZE_MAX for 100 bytes, a request no allocator could meet if it were taken
// literally. The last argument turns the case name into the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, InflateMemoryRoundTrip,
                         ::testing::Values(RoundTrip{"zlib", tileBytes(5000), false, 64},
                                         RoundTrip{"gzip", tileBytes(5000), true, 64},
                                         RoundTrip{"zlibExactHint", noiseBytes(4096, 1), false, 4096},
                                         RoundTrip{"gzipTinyHint", noiseBytes(70000, 2), true, 1},
                                         RoundTrip{"zeroHint", tileBytes(300), false, 0},
                                         RoundTrip{"beyondDefaultHint", tileBytes(600 * 1024), true,
                                                   ZipUtils::kDefaultInflateHint},
                                         RoundTrip{"hugeHintSmallInput", tileBytes(100), false, SSIZE_MAX}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info)
                         { return std::string(info.param.name); });

TEST(InflateMemoryWithHint, DoublesFromTheHintUntilTheOutputFits)
{
    const Output output = inflateWithStatus(zlibCompress(tileBytes(1000)), 16);
    EXPECT_EQ(output.status, Z_OK);
    EXPECT_EQ(output.length, 1000);
    EXPECT_EQ(output.bytes, tileBytes(1000));
    // 16, 32, ..., 512 are too small; 1,024 is the first that holds 1,000 bytes.
#ifdef TESMO_EXACT_ALLOCATION_SIZES
    EXPECT_EQ(output.allocated, 1024u);
#else
    // An ordinary allocator may hand out more than was requested, so only the lower bound holds
    // here.
    EXPECT_GE(output.allocated, 1024u);
#endif
}

// Whatever the hint and format, the limit is exact: equal passes, one byte over fails unallocated.
TEST(InflateMemoryWithHint, FailsPastTheOutputLimitWithNoOutput)
{
    struct Case
    {
        const char* name;
        Bytes in;
        size_t plainLength;
    };
    const Case cases[] = {{"zlib", zlibCompress(tileBytes(5000)), 5000},
                          {"gzip", gzipCompress(noiseBytes(3000, 9)), 3000},
                          {"empty", zlibCompress({}), 0}};
    // The hints lie below, around and far above the plain lengths. With a hint of 1 << 20 the
    // first buffer could already hold 5,000 bytes, yet a limit of 4,999 must still fail.
    for (const Case& c : cases)
        for (ssize_t hint : {ssize_t{1}, ssize_t{4096}, ssize_t{1} << 20})
        {
            SCOPED_TRACE(std::string(c.name) + " hint " + std::to_string(hint));
            const ssize_t inLength = static_cast<ssize_t>(c.in.size());
            unsigned char* out = &gSentinel;
            ssize_t length = -1;
            EXPECT_EQ(ZipUtils::inflateMemoryWithHint(c.in.data(), inLength, &out, &length, hint, c.plainLength),
                      Z_OK);
            EXPECT_EQ(length, static_cast<ssize_t>(c.plainLength));
            std::free(out);
            // With no plain bytes, plainLength - 1 would wrap to the largest size_t and be no
            // limit at all.
            if (c.plainLength == 0)
                continue;
            // The first buffer has just been freed, so the pointer is reset; the null checked
            // below then comes from the failing call.
            out = &gSentinel;
            EXPECT_EQ(
                ZipUtils::inflateMemoryWithHint(c.in.data(), inLength, &out, &length, hint, c.plainLength - 1),
                Z_BUF_ERROR);
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(length, 0);
            // This overload returns the length instead of a status, so exceeding the limit reads
            // as 0.
            EXPECT_EQ(ZipUtils::inflateMemoryWithHint(c.in.data(), inLength, &out, hint, 0), 0);
            EXPECT_EQ(out, nullptr);
        }
}

struct BadStream
{
    const char* name;
    Bytes in;
};

// A valid stream whose reader has to supply the dictionary first. Since the inflaters have no
// parameter for one, the tests expect a data error.
Bytes withDictionary()
{
    return deflateWith(tileBytes(500), 15, tileBytes(64));
}

class InflateMemoryRejects : public ::testing::TestWithParam<BadStream>
{
};

// Cut streams must fail rather than grow the buffer forever, even from a one-byte hint.
TEST_P(InflateMemoryRejects, WithADataErrorAndNoBuffer)
{
    for (ssize_t hint : {ssize_t{1}, ssize_t{16}, ZipUtils::kDefaultInflateHint})
    {
        SCOPED_TRACE(hint);
        const Output output = inflateWithStatus(GetParam().in, hint);
        EXPECT_EQ(output.status, Z_DATA_ERROR);
        EXPECT_EQ(output.length, 0);
        EXPECT_FALSE(output.hasBuffer);
    }
    const Output plainForm = inflateMemory(GetParam().in);
    EXPECT_EQ(plainForm.length, 0);
    EXPECT_FALSE(plainForm.hasBuffer);
}

// Cutting four bytes removes just the Adler-32 trailer: the data inflates completely but the
// stream never ends. Flipping the last byte leaves the trailer present and wrong. The other cases
// break the header, the body or the length of the stream.
INSTANTIATE_TEST_SUITE_P(
    Cases, InflateMemoryRejects,
    ::testing::Values(BadStream{"empty", {}}, BadStream{"notCompressed", tileBytes(100)},
                    BadStream{"zlibWithoutTrailer", cut(zlibCompress(tileBytes(5000)), 4)},
                    BadStream{"zlibCutHalfway", cut(zlibCompress(noiseBytes(5000, 3)), 2500)},
                    BadStream{"gzipCutHalfway", cut(gzipCompress(noiseBytes(5000, 4)), 2500)},
                    BadStream{"zlibBadHeader", flipped(zlibCompress(tileBytes(5000)), 0)},
                    BadStream{"zlibBadChecksum", flippedFromEnd(zlibCompress(tileBytes(5000)), 1)},
                    BadStream{"gzipDamagedBody", flipped(gzipCompress(noiseBytes(5000, 5)), 2000)},
                    BadStream{"needsDictionary", withDictionary()}),
    [](const ::testing::TestParamInfo<BadStream>& info) { return std::string(info.param.name); });

TEST(InflateMemoryWithHint, RejectsMissingArguments)
{
    const Bytes packed = zlibCompress(tileBytes(10));
    unsigned char* out = &gSentinel;
    // Starts away from zero to show that the rejected call resets it.
    ssize_t length = 5;
    EXPECT_EQ(ZipUtils::inflateMemoryWithHint(nullptr, 10, &out, &length, 16), Z_STREAM_ERROR);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(ZipUtils::inflateMemoryWithHint(packed.data(), -1, &out, &length, 16), Z_STREAM_ERROR);
    EXPECT_EQ(
        ZipUtils::inflateMemoryWithHint(packed.data(), static_cast<ssize_t>(packed.size()), nullptr, 16), 0);
}

// The length argument decides, not the array behind it: with length 1 the answer is false although
// the second magic byte is there.
TEST(IsGZipBuffer, NeedsBothMagicBytes)
{
    const unsigned char gzip[] = {0x1F, 0x8B, 0x08};
    const unsigned char other[] = {0x1F, 0x8C};
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gzip, 2));
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gzip, 3));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gzip, 1));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(other, 2));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(nullptr, 2));
}

// ---- gzip files -----------------------------------------------------------------------------

class GZipFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep tests that run in parallel processes out of each
        // other's folder.
        _folder = std::filesystem::path(::testing::TempDir()) /
                  ("tesmo-gzip-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(_folder);
    }
    void TearDown() override { std::filesystem::remove_all(_folder); }

    std::string writeRaw(const Bytes& bytes)
    {
        const std::string path = (_folder / "raw.gz").string();
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Written through zlib's own file functions, as a tool would.
    std::string writeGZip(const Bytes& plain)
    {
        const std::string path = (_folder / "data.gz").string();
        gzFile file = gzopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (!plain.empty())
        {
            EXPECT_EQ(gzwrite(file, plain.data(), static_cast<unsigned>(plain.size())),
                      static_cast<int>(plain.size()));
        }
        // gzclose writes the remaining data and the trailer, so the file is complete only after
        // it. With nothing written it still leaves a valid gzip file of zero bytes.
        gzclose(file);
        return path;
    }

    static Output read(const std::string& path)
    {
        unsigned char* out = &gSentinel;
        const ssize_t length = ZipUtils::inflateGZipFile(path.c_str(), &out);
        return take(out, length);
    }

    std::filesystem::path _folder;
};

// The sizes sit just below, at and above the first request and a multiple of it, where an error in
// growing the buffer would show. An empty file is a success: length 0 with a buffer, unlike the
// null that comes with a failure.
TEST_F(GZipFile, ReadsWholeFilesAcrossRequestBoundaries)
{
    const size_t first = ZipUtils::kGZipFirstRequest;
    for (size_t size : {size_t{0}, size_t{100}, first - 1, first, first + 1, first * 3, first * 3 + 7})
    {
        SCOPED_TRACE(size);
        const Bytes plain = noiseBytes(size, static_cast<uint32_t>(size));
        const Output output = read(writeGZip(plain));
        EXPECT_EQ(output.length, static_cast<ssize_t>(size));
        EXPECT_TRUE(output.hasBuffer);
        EXPECT_TRUE(output.bytes == plain);
    }
}

// The gzip trailer is a four-byte CRC followed by a four-byte length. Dropping three bytes cuts
// into the length, and flipping the sixth from the end damages the CRC while the body stays
// intact.
TEST_F(GZipFile, FailsWhenCutShortDamagedOrMissing)
{
    const Bytes packed = gzipCompress(noiseBytes(ZipUtils::kGZipFirstRequest + 1000, 9));
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    for (const Case& bad :
         {Case{"cutInBody", cut(packed, packed.size() / 2)}, Case{"cutInTrailer", cut(packed, 3)},
          Case{"damagedBody", flipped(packed, packed.size() / 2)},
          Case{"badChecksum", flippedFromEnd(packed, 6)}})
    {
        SCOPED_TRACE(bad.name);
        const Output output = read(writeRaw(bad.bytes));
        EXPECT_EQ(output.length, -1);
        EXPECT_FALSE(output.hasBuffer);
    }
    const Output missing = read((_folder / "missing.gz").string());
    EXPECT_EQ(missing.length, -1);
    EXPECT_FALSE(missing.hasBuffer);
}

TEST_F(GZipFile, FailsPastItsOutputLimitWithNoOutput)
{
    const size_t first = ZipUtils::kGZipFirstRequest;
    for (size_t size : {size_t{1000}, first, first * 2 + 5})
    {
        const std::string path = writeGZip(noiseBytes(size, 11));
        // One below the size must fail; the exact size and one above must succeed.
        for (const size_t limit : {size - 1, size, size + 1})
        {
            SCOPED_TRACE(std::to_string(size) + " bytes, limit " + std::to_string(limit));
            gzFile file = gzopen(path.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            unsigned char* out = &gSentinel;
            const ssize_t length = ZipUtils::inflateGZipStream(file, &out, limit);
            // The test closes the handle itself, so inflateGZipStream must leave it open.
            gzclose(file);
            const Output output = take(out, length);
            EXPECT_EQ(output.length, limit < size ? -1 : static_cast<ssize_t>(size));
            EXPECT_EQ(output.hasBuffer, limit >= size);
#ifdef TESMO_EXACT_ALLOCATION_SIZES
            // Allows a single byte beyond the limit. After a failure allocated is 0, so the check
            // holds there too.
            EXPECT_LE(output.allocated, limit + 1);
#endif
        }
    }
}

// ---- CCZ ------------------------------------------------------------------------------------

constexpr Key kKeyA = {0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978};
// Differs from kKeyA only in the lowest bit of the last part, so changing part 3 alone switches
// between the two keys.
constexpr Key kKeyB = {0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6979};

void setKey(const Key& key)
{
    ZipUtils::setPvrEncryptionKey(key[0], key[1], key[2], key[3]);
}

// Looks at the header only: the "CCZp" sample is not enciphered here and is still recognised.
TEST(IsCCZBuffer, NeedsSixteenBytesAndASignature)
{
    const Bytes plain = makeCCZ({"CCZ!", 0, 0}, tileBytes(10));
    const Bytes ciphered = makeCCZ({"CCZp", 0, 0}, tileBytes(10));
    const Bytes other = makeCCZ({"CCZx", 0, 0}, tileBytes(10));
    EXPECT_TRUE(ZipUtils::isCCZBuffer(plain.data(), 16));
    EXPECT_TRUE(ZipUtils::isCCZBuffer(ciphered.data(), 16));
    EXPECT_FALSE(ZipUtils::isCCZBuffer(plain.data(), 15));
    EXPECT_FALSE(ZipUtils::isCCZBuffer(other.data(), static_cast<ssize_t>(other.size())));
    EXPECT_FALSE(ZipUtils::isCCZBuffer(nullptr, 16));
}

struct HeaderCase
{
    const char* name;
    CCZHeader header;
    bool accepted;
};

class CCZHeaderRule : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(CCZHeaderRule, DecidesAcceptance)
{
    setKey({0, 0, 0, 0});
    const Bytes plain = tileBytes(3000);
    Bytes ccz = makeCCZ(GetParam().header, plain);
    if (std::strcmp(GetParam().header.signature, "CCZp") == 0)
    {
        // The type and version lie before offset 12, outside the enciphered range, so they can be
        // overwritten afterwards without disturbing the cipher.
        ccz = encipheredCCZ(plain, {0, 0, 0, 0});
        putBigEndian(ccz, 4, GetParam().header.compressionType, 2);
        putBigEndian(ccz, 6, GetParam().header.version, 2);
    }
    const Output output = inflateCCZ(ccz);
    if (GetParam().accepted)
    {
        EXPECT_EQ(output.length, 3000);
        EXPECT_EQ(output.bytes, plain);
    }
    else
    {
        EXPECT_EQ(output.length, -1);
        EXPECT_FALSE(output.hasBuffer);
    }
}

// The accepted version depends on the signature: version 2 passes for "CCZ!", while "CCZp" already
// fails at version 1. Compression type 1 fails for both.
INSTANTIATE_TEST_SUITE_P(Cases, CCZHeaderRule,
                         ::testing::Values(HeaderCase{"plainV0", {"CCZ!", 0, 0}, true},
                                         HeaderCase{"plainV2", {"CCZ!", 0, 2}, true},
                                         HeaderCase{"plainV3", {"CCZ!", 0, 3}, false},
                                         HeaderCase{"plainBzip", {"CCZ!", 1, 0}, false},
                                         HeaderCase{"cipheredV0", {"CCZp", 0, 0}, true},
                                         HeaderCase{"cipheredV1", {"CCZp", 0, 1}, false},
                                         HeaderCase{"cipheredBzip", {"CCZp", 1, 0}, false}),
                         [](const ::testing::TestParamInfo<HeaderCase>& info)
                         { return std::string(info.param.name); });

// Large enough that the key stream wraps: 512 dense words, then every 64th, past 1,024.
const Bytes& largePlain()
{
    // Noise barely shrinks, so about 35,000 words follow offset 12. That makes 512 dense words and
    // about 539 sparse ones, roughly 1,050 uses of a key stream of 1,024 words.
    static const Bytes plain = noiseBytes(140000, 77);
    return plain;
}

TEST(CCZCiphered, InflatesWithTheKeyItWasEncipheredWith)
{
    const Bytes small = tileBytes(777);
    const Bytes smallA = encipheredCCZ(small, kKeyA);
    const Bytes largeA = encipheredCCZ(largePlain(), kKeyA);
    const Bytes largeB = encipheredCCZ(largePlain(), kKeyB);

    setKey(kKeyA);
    EXPECT_EQ(inflateCCZ(smallA).bytes, small);
    EXPECT_EQ(inflateCCZ(largeA).bytes, largePlain());
    // A wrong key has to end in -1, not in garbled bytes reported as a success.
    EXPECT_EQ(inflateCCZ(largeB).length, -1);

    // One part changes: the stream follows the new key.
    ZipUtils::setPvrEncryptionKeyPart(3, kKeyB[3]);
    EXPECT_EQ(inflateCCZ(largeB).bytes, largePlain());
    EXPECT_EQ(inflateCCZ(largeA).length, -1);

    // Back to the first key: the stream depends on the key alone, not on its history.
    ZipUtils::setPvrEncryptionKeyPart(3, kKeyA[3]);
    EXPECT_EQ(inflateCCZ(largeA).bytes, largePlain());

    // Indices outside 0 to 3 change nothing.
    ZipUtils::setPvrEncryptionKeyPart(4, 1);
    ZipUtils::setPvrEncryptionKeyPart(-1, 1);
    EXPECT_EQ(inflateCCZ(smallA).bytes, small);
}

// Deciphering in place would change the input, and the second call would then XOR plain bytes back
// into cipher text and fail.
TEST(CCZCiphered, LeavesTheCallersBytesAlone)
{
    setKey(kKeyA);
    const Bytes ccz = encipheredCCZ(tileBytes(5000), kKeyA);
    const Bytes copy = ccz;
    EXPECT_EQ(inflateCCZ(ccz).length, 5000);
    EXPECT_EQ(ccz, copy);
    EXPECT_EQ(inflateCCZ(ccz).length, 5000);
}

struct BadCCZ
{
    const char* name;
    Bytes ccz;
};

// Suits only files that are not enciphered, since in a "CCZp" file the length field is part of the
// cipher text.
Bytes withAnnouncedLength(Bytes ccz, uint32_t length)
{
    putBigEndian(ccz, 12, length, 4);
    return ccz;
}

const Bytes kPlain = tileBytes(20000);
// Built from kPlain during static initialisation, which follows the order of definition within a
// file, so kPlain has to stay above it.
const Bytes kGood = makeCCZ({"CCZ!", 0, 0}, kPlain);

class CCZRejects : public ::testing::TestWithParam<BadCCZ>
{
};

TEST_P(CCZRejects, WithNoOutput)
{
    const Output output = inflateCCZ(GetParam().ccz);
    EXPECT_EQ(output.length, -1);
    EXPECT_FALSE(output.hasBuffer);
}

// The first two cases leave 15 bytes, too few for a header, and 16 bytes, a header with no stream.
// The announced length must match exactly: 20,001 and 19,999 both fail for 20,000 bytes.
// 0xFFFFFFFF is far more than deflate's greatest ratio, about 1,032 to 1, could yield from this
// stream.
INSTANTIATE_TEST_SUITE_P(
    Cases, CCZRejects,
    ::testing::Values(
        BadCCZ{"fifteenBytes", cut(kGood, kGood.size() - 15)},
        BadCCZ{"headerOnly", cut(kGood, kGood.size() - 16)}, BadCCZ{"damagedStream", flipped(kGood, 40)},
        BadCCZ{"truncatedStream", cut(kGood, 10)}, BadCCZ{"badChecksum", flippedFromEnd(kGood, 1)},
        BadCCZ{"announcesMore", withAnnouncedLength(kGood, static_cast<uint32_t>(kPlain.size() + 1))},
        BadCCZ{"announcesLess", withAnnouncedLength(kGood, static_cast<uint32_t>(kPlain.size() - 1))},
        BadCCZ{"announcesBeyondRatio", withAnnouncedLength(kGood, 0xFFFFFFFFu)},
        BadCCZ{"announcesNothing", withAnnouncedLength(kGood, 0)},
        BadCCZ{"notZlib", makeCCZ({"CCZ!", 0, 0}, 100, tileBytes(100))}),
    [](const ::testing::TestParamInfo<BadCCZ>& info) { return std::string(info.param.name); });

// The parameterised tests are registered as Cases/CCZRejects, so this plain TEST can use the bare
// suite name without mixing two fixtures in one suite.
TEST(CCZRejects, MissingArguments)
{
    EXPECT_EQ(ZipUtils::inflateCCZBuffer(kGood.data(), static_cast<ssize_t>(kGood.size()), nullptr), -1);
    unsigned char* out = &gSentinel;
    EXPECT_EQ(ZipUtils::inflateCCZBuffer(nullptr, 100, &out), -1);
    EXPECT_EQ(out, nullptr);
}

// The texture loader deciphers while scripts change the key: every result is either the
// right bytes or a clean failure, and the key in force at the end is the one used.
TEST(CCZCiphered, KeyChangesWhileAnotherThreadDeciphers)
{
    const Bytes plain = tileBytes(9000);
    const Bytes cczA = encipheredCCZ(plain, kKeyA);
    setKey(kKeyA);

    std::atomic<bool> stop{false};
    std::atomic<int> inflations{0};
    std::atomic<int> wrong{0};
    std::thread loader(
        [&]
        {
            while (!stop.load())
            {
                const Output output = inflateCCZ(cczA);
                // A length of -1 is accepted because kKeyB may be in force at that moment. Any
                // other length must come with exactly the plain bytes.
                if (output.length != -1 && output.bytes != plain)
                    ++wrong;
                ++inflations;
            }
        });
    // Goes on past 300 rounds until 50 inflations are done, so the key changes really overlap with
    // deciphering even if the thread starts late.
    for (int i = 0; i < 300 || inflations.load() < 50; ++i)
    {
        // Even rounds set kKeyB and then part 0 or 2, which both keys share; odd rounds set kKeyA
        // and then one of its own parts. The key in force is therefore always one of the two,
        // never a mixture.
        setKey(i % 2 == 0 ? kKeyB : kKeyA);
        ZipUtils::setPvrEncryptionKeyPart(i % 4, kKeyA[i % 4]);
    }
    stop = true;
    // Joining first means no inflation is still running when the counter is read and the final key
    // is set.
    loader.join();

    EXPECT_EQ(wrong.load(), 0);
    setKey(kKeyA);
    EXPECT_EQ(inflateCCZ(cczA).bytes, plain);
}

} // namespace
