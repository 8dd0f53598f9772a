/*
 * Checks the Base64 decoder on its bytes, its returned length and its output buffer together. A
 * helper runs a text through the decoder and gathers the outcome into one value; the parameterised
 * cases compare that with the expected bytes, the error cases with a length of 0 and no buffer.
 * Text that decodes to nothing still yields a buffer, so a null one tells failure from empty
 * output.
 */
#include "core/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

struct DecodeResult
{
    size_t length = 0;
    bool hasBuffer = false;
    std::string bytes;
};

DecodeResult decode(const std::string& text)
{
    unsigned char sentinel = 0;
    // Starts non-null, so a failure that left the pointer alone would show up as a buffer instead
    // of passing for a null result.
    unsigned char* out = &sentinel; // must be overwritten
    DecodeResult result;
    result.length =
        tesmo::base64Decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &out);
    result.hasBuffer = out != nullptr;
    if (out != nullptr)
        result.bytes.assign(reinterpret_cast<const char*>(out), result.length);
    // The caller owns the buffer; free() ignores null, so the error path needs no check.
    std::free(out);
    return result;
}

struct DecodeCase
{
    const char* text;
    // A std::string with its own length, because decoded bytes may be zeros, as in the "AAAA"
    // case.
    std::string expected;
};

class Base64Decodes : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(Base64Decodes, ToTheExpectedBytes)
{
    const DecodeResult result = decode(GetParam().text);
    EXPECT_TRUE(result.hasBuffer);
    EXPECT_EQ(result.length, GetParam().expected.size());
    EXPECT_EQ(result.bytes, GetParam().expected);
}

// In the first case T, W, F and u stand for 19, 22, 5 and 46; their 24 bits regroup into the bytes
// 77, 97 and 110, "Man".
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Decodes,
    ::testing::Values(DecodeCase{"TWFu", "Man"}, DecodeCase{"TWE=", "Ma"}, DecodeCase{"TQ==", "M"},
                    DecodeCase{"TWFuTQ", "Man"},            // incomplete last group dropped
                    DecodeCase{"TWFuTWE", "Man"},           // likewise with three pending
                    DecodeCase{"TW\nFu\r\nTQ==\n", "ManM"}, // line breaks skipped
                    DecodeCase{" T W*F u ", "Man"},         // anything outside the alphabet skipped
                    DecodeCase{"TWFu=TWFu", "Man"},         // stops at the first "="
                    DecodeCase{"====", ""}, DecodeCase{"", ""},
                    DecodeCase{"//79", std::string("\xff\xfe\xfd", 3)},
                    DecodeCase{"AAAA", std::string(3, '\0')},
                    DecodeCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
                               std::string("\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f"
                                           "\x41\x14\x93\x51\x55\x97\x61\x96\x9b\x71\xd7\x9f"
                                           "\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf"
                                           "\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf",
                                           48)}));

// One character carries 6 bits, too few for a byte. The error also discards whole groups decoded
// before it: "TWFuT=" does not return "Man".
TEST(Base64Decode, SingleCharacterBeforePaddingIsAnErrorWithNoOutput)
{
    for (const char* text : {"T===", "TWFuT=", "T=", "TWFu\nT\n=="})
    {
        SCOPED_TRACE(text);
        const DecodeResult result = decode(text);
        EXPECT_EQ(result.length, 0u);
        EXPECT_FALSE(result.hasBuffer);
    }
}

TEST(Base64Decode, NullArgumentsGiveNothing)
{
    EXPECT_EQ(tesmo::base64Decode(reinterpret_cast<const unsigned char*>("TWFu"), 4, nullptr), 0u);
    unsigned char* out = nullptr;
    EXPECT_EQ(tesmo::base64Decode(nullptr, 4, &out), 0u);
    EXPECT_EQ(out, nullptr);
}

} // namespace
