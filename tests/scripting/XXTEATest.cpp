/*
 * Deciphers bodies made by xxteaEncrypt, the enciphering half in the test header, and compares the
 * plain text with what went in. Every call but the null-body one goes through decipher, which
 * turns the returned buffer and length into a string, or into a marker when the result is null, so
 * that good and bad input can be compared the same way.
 */
#include "scripting/lua-bindings/manual/xxtea.h"

#include "scripting/XXTEATestCipher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tesmo::test
{
namespace
{

// Deciphers, returning the plain text or "<fail>".
std::string decipher(const std::string& body, const std::string& key)
{
    // Starts at a value no test expects, so a failure that leaves the length untouched shows up as
    // "<fail with a length>".
    size_t length = 99;
    unsigned char* plain =
        xxtea_decrypt(reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                      reinterpret_cast<const unsigned char*>(key.data()), key.size(), &length);
    if (plain == nullptr)
        return length == 0 ? "<fail>" : "<fail with a length>";
    std::string text(reinterpret_cast<const char*>(plain), length);
    // The buffer holds one byte more than the length says, a zero, so the text can be used as a C
    // string. It has to be read before the free.
    EXPECT_EQ(plain[length], 0) << "terminated";
    std::free(plain);
    return text;
}

TEST(XXTEA, DeciphersWhatStandardEncryptionMade)
{
    const std::string key = "nine-keys";
    // Three letters fill one word and the length takes another: (3 + 3) / 4 + 1 = 2 words, 8
    // bytes.
    const std::string abc = xxteaEncrypt("abc", key);
    EXPECT_EQ(abc.size(), 8u);
    EXPECT_EQ(decipher(abc, key), "abc");
    for (const std::string& plain :
         {std::string("a"), std::string("abcd"), std::string(1000, 'z'), std::string("with\0zero", 9)})
        EXPECT_EQ(decipher(xxteaEncrypt(plain, key), key), plain) << plain.size();
}

TEST(XXTEA, OnlyTheFirstSixteenKeyBytesCount)
{
    const std::string body = xxteaEncrypt("payload", "0123456789abcdef");
    EXPECT_EQ(decipher(body, "0123456789abcdefIGNORED"), "payload");
    // A short key is zero-padded.
    EXPECT_EQ(decipher(xxteaEncrypt("payload", std::string("key\0\0\0", 6)), "key"), "payload");
}

TEST(XXTEA, FailuresGiveNullAndLengthZero)
{
    const std::string key = "nine-keys";
    const std::string good = xxteaEncrypt("some script text", key);
    // The good body is 20 bytes, four words of text and one for the length, so cutting it short
    // leaves 16 bytes that are still whole words. Failure there cannot come from the size alone.
    const struct
    {
        const char* name;
        std::string body;
        std::string key;
    } cases[] = {
        {"empty", "", key},
        {"one word", "abcd", key},
        {"seven bytes", "abcdefg", key},
        {"wrong key", good, "other-key"},
        {"damaged length word", good.substr(0, good.size() - 4) + "\xff\xff\xff\x7f", key},
        {"cut short", good.substr(0, good.size() - 4), key},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decipher(c.body, c.key), "<fail>") << c.name;

    size_t length = 5;
    // A null body fails even though the size claims 8 bytes, and the length goes from 5 to 0.
    EXPECT_EQ(xxtea_decrypt(nullptr, 8, nullptr, 0, &length), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(XXTEA, ABodyNotAMultipleOfFourIsReadZeroPadded)
{
    // Nine bytes make three words, the last one mostly padding; no read goes past the body.
    EXPECT_EQ(decipher(std::string(9, 'x'), "k"), "<fail>");
}

} // namespace
} // namespace tesmo::test
