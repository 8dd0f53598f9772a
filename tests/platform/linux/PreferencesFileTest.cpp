/*
 * Checks the binary preferences format from both sides: maps must survive encoding and decoding
 * unchanged, and bytes that differ from the writer's form must be refused. Helpers build files by
 * hand, independently of the encoder, so that a single field can be made wrong. A file is a
 * header, the entries in key order and a CRC-32 over everything before it. Decoding gives no map
 * at all for a bad file, never a partial one.
 */
#include "platform/linux/PreferencesFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tesmo
{
namespace
{

std::optional<PreferenceMap> decodeText(const std::string& bytes)
{
    return PreferencesFile::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The lowest byte comes first whatever the machine's own order: 1 becomes 01 00 00 00.
void appendU32(std::string& out, uint32_t number)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((number >> (8 * i)) & 0xff);
}

// Covers all bytes collected so far, so it has to be the last thing appended.
void appendChecksum(std::string& out)
{
    appendU32(out, static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(out.data()),
                                                 static_cast<uInt>(out.size()))));
}

// The kinds used here are 1 for a boolean, 2 for an integer, 3 for a float, 4 for a double and 5
// for a string. The value holds raw bytes and may have a length that does not suit its kind.
struct RawEntry
{
    uint8_t kind;
    std::string key;
    std::string value;
};

// A file put together by hand, so that every field can be made wrong on its own.
std::string rawFile(const std::vector<RawEntry>& entries, uint32_t version = 1,
                    std::optional<uint32_t> count = std::nullopt, const std::string& beforeChecksum = "")
{
    std::string out = "TESMOPRF";
    appendU32(out, version);
    // A count passed in replaces the true one, so the header can disagree with the entries.
    appendU32(out, count.value_or(static_cast<uint32_t>(entries.size())));
    for (const RawEntry& entry : entries)
    {
        out += static_cast<char>(entry.kind);
        appendU32(out, static_cast<uint32_t>(entry.key.size()));
        out += entry.key;
        appendU32(out, static_cast<uint32_t>(entry.value.size()));
        out += entry.value;
    }
    // Extra bytes go in before the checksum is taken, so it still matches and the decoder has to
    // notice them by itself.
    out += beforeChecksum;
    appendChecksum(out);
    return out;
}

std::string u32Bytes(uint32_t number)
{
    std::string out;
    appendU32(out, number);
    return out;
}

PreferenceMap everyKind()
{
    std::vector<unsigned char> allBytes(256);
    for (size_t i = 0; i < allBytes.size(); ++i)
        allBytes[i] = static_cast<unsigned char>(i);
    // The integer is the smallest int32_t, written as a subtraction because 2147483648 does not
    // fit an int. Strings with a zero byte are given an explicit length, since they would
    // otherwise end at that byte. The empty key is allowed too.
    return {
        {"bool", true},
        {"false", false},
        {"int", int32_t{-2147483647 - 1}},
        {"float", 0.1f},
        {"double", -1e300},
        {"string", std::string("a\0b\xff\r\n", 6)},
        {"empty string", std::string()},
        {"data", PreferenceBytes{allBytes}},
        {"empty data", PreferenceBytes{}},
        {std::string("key\0with zero\xfe", 15), std::string("v")},
        {"", int32_t{7}},
    };
}

TEST(PreferencesFile, EveryKindRoundTripsExactly)
{
    const PreferenceMap written = everyKind();
    const std::optional<std::string> bytes = PreferencesFile::encode(written);
    ASSERT_TRUE(bytes.has_value());
    const std::optional<PreferenceMap> read = decodeText(*bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, written);
    // Encoding the result again gives the same bytes, so equal maps make equal files.
    EXPECT_EQ(PreferencesFile::encode(*read), bytes);
}

TEST(PreferencesFile, FloatsKeepTheirBitsNaNIncluded)
{
    const float quietNaN = std::numeric_limits<float>::quiet_NaN();
    const double negativeZero = -0.0;
    const std::optional<std::string> bytes = PreferencesFile::encode({{"f", quietNaN}, {"d", negativeZero}});
    ASSERT_TRUE(bytes.has_value());
    const std::optional<PreferenceMap> read = decodeText(*bytes);
    ASSERT_TRUE(read.has_value());
    const float f = std::get<float>(read->at("f"));
    const double d = std::get<double>(read->at("d"));
    // NaN never compares equal and -0.0 equals 0.0, so the bits and the sign are checked instead
    // of the values.
    EXPECT_EQ(std::memcmp(&f, &quietNaN, sizeof(f)), 0);
    EXPECT_TRUE(std::signbit(d));
}

TEST(PreferencesFile, HandBuiltFileMatchesTheWriter)
{
    // 0xfffffffe is -2 in two's complement. The keys are listed in ascending order, as the encoder
    // writes them; otherwise the comparison of the bytes below would fail.
    const std::string file = rawFile({{1, "a", "\1"}, {2, "b", u32Bytes(0xfffffffe)}, {5, "c", "text"}});
    const std::optional<PreferenceMap> read = decodeText(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (PreferenceMap{{"a", true}, {"b", int32_t{-2}}, {"c", std::string("text")}}));
    EXPECT_EQ(PreferencesFile::encode(*read), file);
}

TEST(PreferencesFile, AnythingButTheWritersFormIsRefused)
{
    std::string badChecksum = rawFile({{5, "a", "x"}});
    // The last byte belongs to the checksum, so the content stays intact and only the sum is
    // wrong.
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
    std::string badMagic = rawFile({});
    badMagic[0] = 'X';
    // The cases built directly by rawFile carry a matching checksum, so it is the named field that
    // gets them refused. The key length 0xffffffff would wrap a 32-bit offset if simply added to
    // it. The value length claims 9 bytes where only the 4 of the checksum follow.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"checksum only", u32Bytes(0)},
        {"wrong checksum", badChecksum},
        {"wrong magic", badMagic},
        {"newer version", rawFile({}, 2)},
        {"more entries counted than present", rawFile({{5, "a", "x"}}, 1, 2)},
        {"fewer entries counted than present", rawFile({{5, "a", "x"}}, 1, 0)},
        {"bytes after the entries", rawFile({{5, "a", "x"}}, 1, std::nullopt, "z")},
        {"unknown kind", rawFile({{7, "a", "x"}})},
        {"kind zero", rawFile({{0, "a", ""}})},
        {"boolean byte 2", rawFile({{1, "a", "\2"}})},
        {"boolean of two bytes", rawFile({{1, "a", std::string("\1\0", 2)}})},
        {"integer of three bytes", rawFile({{2, "a", "abc"}})},
        {"float of eight bytes", rawFile({{3, "a", "12345678"}})},
        {"double of four bytes", rawFile({{4, "a", "1234"}})},
        {"keys out of order", rawFile({{5, "b", "x"}, {5, "a", "y"}})},
        {"repeated key", rawFile({{5, "a", "x"}, {5, "a", "y"}})},
        {"key length past the end", rawFile({}, 1, 1, std::string("\5", 1) + u32Bytes(0xffffffff))},
        {"value length past the end",
         rawFile({}, 1, 1, std::string("\5", 1) + u32Bytes(1) + "k" + u32Bytes(9))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(decodeText(c.bytes).has_value()) << c.what;
}

TEST(PreferencesFile, EveryTruncationAndEverySingleBitFlipIsRefused)
{
    const std::optional<std::string> bytes =
        PreferencesFile::encode({{"volume", 0.5f}, {"name", std::string("player")}, {"on", true}});
    ASSERT_TRUE(bytes.has_value());
    // Stops one short of the full size, because the complete file is valid.
    for (size_t length = 0; length < bytes->size(); ++length)
        EXPECT_FALSE(decodeText(bytes->substr(0, length)).has_value()) << "length " << length;
    for (size_t bit = 0; bit < bytes->size() * 8; ++bit)
    {
        std::string damaged = *bytes;
        // Bit 19, for example, is bit 3 of byte 2. A CRC-32 catches every single-bit error, and a
        // flip within the stored sum makes it differ from the computed one.
        damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
        EXPECT_FALSE(decodeText(damaged).has_value()) << "bit " << bit;
    }
}

} // namespace
} // namespace tesmo
