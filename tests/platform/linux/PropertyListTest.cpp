/*
 * Feeds property list XML to the parser and Value trees to the writer, then joins the two in round
 * trips. Most inputs pass through plist(), which adds the document head, and parseText();
 * parseEntry() narrows the result to a single dictionary value. A null Value means that the whole
 * document was refused, which differs from an empty container or an element that was merely left
 * out.
 */
#include "platform/linux/PropertyList.h"

#include "../FileFixtures.h"
#include "support/XmlAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace tesmo
{
namespace
{

// The body is inserted unchecked, so cases can pass unclosed or misplaced elements on purpose.
std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>\n";
}

Value parseText(const std::string& text)
{
    return PropertyList::parse(text.data(), text.size());
}

// One value inside a dictionary under the key "v".
Value parseEntry(const std::string& element)
{
    // Null comes back both for a refused document and for an entry that was left out. The tree is
    // kept in a variable because the iterator below points into its map.
    const Value top = parseText(plist("<dict><key>v</key>" + element + "</dict>"));
    if (top.getType() != Value::Type::MAP)
        return Value::Null;
    const auto found = top.asValueMap().find("v");
    return found == top.asValueMap().end() ? Value::Null : found->second;
}

TEST(PropertyList, ScalarKindsReadAsTheEngineKinds)
{
    // Integers keep their low 32 bits: 2147483648 is 2^31, which sets only the sign bit and reads
    // as the lowest int, and 2^64 - 1 has every bit set and reads as -1. The lowest int is spelled
    // as a subtraction because 2147483648 does not fit an int. Blanks around a real are ignored,
    // but those in a string are kept.
    const struct
    {
        const char* element;
        Value expected;
    } cases[] = {
        {"<string>text &amp; more</string>", Value("text & more")},
        {"<string/>", Value("")},
        {"<string> padded </string>", Value(" padded ")},
        {"<true/>", Value(1)},
        {"<false/>", Value(0)},
        {"<real>0.5</real>", Value(0.5)},
        {"<real> -2.5e3 </real>", Value(-2500.0)},
        {"<real>+1</real>", Value(1.0)},
        {"<integer>42</integer>", Value(42)},
        {"<integer>-7</integer>", Value(-7)},
        {"<integer>+7</integer>", Value(7)},
        {"<integer>0x1F</integer>", Value(31)},
        {"<integer>4294967301</integer>", Value(5)}, // 2^32 + 5 keeps its low 32 bits
        {"<integer>2147483648</integer>", Value(-2147483647 - 1)},
        {"<integer>-4294967297</integer>", Value(-1)},
        {"<integer>18446744073709551615</integer>", Value(-1)},
        {"<key>k</key>", Value("k")},
    };
    for (const auto& c : cases)
    {
        const Value read = parseEntry(c.element);
        EXPECT_EQ(read, c.expected) << c.element << " read as kind " << static_cast<int>(read.getType());
    }
}

TEST(PropertyList, RealsReadInfinitiesAndNotANumber)
{
    EXPECT_EQ(parseEntry("<real>+infinity</real>").asDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(parseEntry("<real>-inf</real>").asDouble(), -std::numeric_limits<double>::infinity());
    // Not-a-number is unequal even to itself, so equality cannot check it.
    EXPECT_TRUE(std::isnan(parseEntry("<real>nan</real>").asDouble()));
}

TEST(PropertyList, DataDatesAndUnknownElementsAreLeftOut)
{
    // A skipped element takes its key with it, and the entries around it still count.
    const Value top = parseText(plist("<dict><key>keep</key><integer>1</integer>"
                                      "<key>blob</key><data>AAEC</data>"
                                      "<key>when</key><date>2020-01-01T00:00:00Z</date>"
                                      "<key>odd</key><uid>3</uid></dict>"));
    EXPECT_EQ(top, Value(ValueMap{{"keep", Value(1)}}));

    // The string is the third element in the text but lands at index 1.
    const Value array =
        parseText(plist("<array><integer>1</integer><data>AA==</data><string>s</string></array>"));
    EXPECT_EQ(array, Value(ValueVector{Value(1), Value("s")})) << "no gaps where elements were left out";
}

TEST(PropertyList, NestedContainersReadRecursively)
{
    // Empty containers inside the list must stay as empty values in their places, not vanish like
    // elements of unknown kinds.
    const Value top =
        parseText(plist("<dict><key>frames</key><dict><key>a.png</key><dict>"
                        "<key>rect</key><string>{{0,0},{8,8}}</string></dict></dict>"
                        "<key>list</key><array><array/><dict/><real>1.5</real></array></dict>"));
    const ValueMap expected{
        {"frames", Value(ValueMap{{"a.png", Value(ValueMap{{"rect", Value("{{0,0},{8,8}}")}})}})},
        {"list", Value(ValueVector{Value(ValueVector{}), Value(ValueMap{}), Value(1.5)})},
    };
    EXPECT_EQ(top, Value(expected));
}

TEST(PropertyList, TopLevelWithoutThePlistElementIsAccepted)
{
    EXPECT_EQ(parseText("<dict><key>a</key><integer>1</integer></dict>"), Value(ValueMap{{"a", Value(1)}}));
    EXPECT_EQ(parseText(plist("<array/>")), Value(ValueVector{}));
}

TEST(PropertyList, MalformedDocumentsGiveNothing)
{
    // One fault anywhere refuses the whole document, even inside a nested dictionary. The two long
    // integers lie one step outside the accepted range: 18446744073709551616 is 2^64, and the
    // negative one is one below -2^63. The last two bodies are well formed but leave no value at
    // the top.
    for (const std::string& text : {
             std::string(),
             std::string("not xml"),
             plist("<dict><key>a</key>"),
             plist("<dict><key>a</key></dict>"),
             plist("<dict><string>no key</string><integer>1</integer></dict>"),
             plist("<dict><key>a</key><integer>12abc</integer></dict>"),
             plist("<dict><key>a</key><integer></integer></dict>"),
             plist("<dict><key>a</key><integer>0x</integer></dict>"),
             plist("<dict><key>a</key><integer>18446744073709551616</integer></dict>"),
             plist("<dict><key>a</key><integer>-9223372036854775809</integer></dict>"),
             plist("<dict><key>a</key><real>1.5.5</real></dict>"),
             plist("<dict><key>a</key><real></real></dict>"),
             plist("<array><dict><key>a</key></dict></array>"),
             plist(""),
             plist("<data>AA==</data>"),
         })
    {
        EXPECT_TRUE(parseText(text).isNull()) << text;
    }
}

TEST(PropertyList, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    // The arrays are never closed, so the document is malformed as well as deep; the point is that
    // the parser returns null instead of crashing.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    EXPECT_TRUE(parseText(plist(deep)).isNull());
}

TEST(PropertyList, ElementsWithTooManyAttributesAreRefused)
{
    // The text starts with ">" because it ends the dict tag after the attributes have been put in.
    // 256 is the last count accepted and 257 the first refused.
    const std::string body = "><key>a</key><integer>1</integer></dict>";
    EXPECT_EQ(Value::Type::MAP, parseText(plist("<dict" + test::xmlAttributes(256) + body)).getType());
    EXPECT_TRUE(parseText(plist("<dict" + test::xmlAttributes(257) + body)).isNull());
}

// What the writer leaves out, and how floats and booleans come back.
TEST(PropertyList, WritingMapsEachKindAndLeavesOutTheOthers)
{
    const ValueMap nested{{"x", Value(1)}};
    // The byte, the null and the map with integer keys vanish together with their keys, and the
    // list of four shrinks to two.
    const ValueMap written{
        {"int", Value(-12)},
        {"float", Value(0.1f)},
        {"double", Value(0.1)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"text", Value("a < b & c > d")},
        {"byte", Value(static_cast<unsigned char>(7))},
        {"none", Value()},
        {"intKeyed", Value(ValueMapIntKey{{1, Value(2)}})},
        {"list", Value(ValueVector{Value(1), Value(), Value(static_cast<unsigned char>(1)), Value("s")})},
        {"map", Value(nested)},
    };
    const std::string text = PropertyList::serialize(written);
    const Value read = parseText(text);
    const ValueMap expected{
        {"int", Value(-12)},
        {"float", Value(0.1)},
        {"double", Value(0.1)},
        {"yes", Value(1)},
        {"no", Value(0)},
        {"text", Value("a < b & c > d")},
        {"list", Value(ValueVector{Value(1), Value("s")})},
        {"map", Value(nested)},
    };
    EXPECT_EQ(read, Value(expected)) << text;
    EXPECT_NE(text.find("<real>0.1</real>"), std::string::npos) << "floats are written by their own digits";
    EXPECT_NE(text.find("<true/>"), std::string::npos);
    EXPECT_LT(text.find("<key>double</key>"), text.find("<key>float</key>")) << "keys are sorted";
}

// Text that XML would otherwise change on the way back.
TEST(PropertyList, StringsSurviveARoundTripUnchanged)
{
    // XML readers turn "\r\n" and a lone "\r" into "\n", and XML 1.0 does not allow form feeds or
    // vertical tabs as characters, so such text needs special care from the writer.
    for (const std::string& text :
         {std::string(" "), std::string("\t\n"), std::string("\f\v "), std::string("a\r\nb\rc"),
          std::string("  lead and trail  "), std::string("]]>"), std::string("é ✓ 😀"),
          std::string("&amp; <tag/> \"quoted\" 'single'"), std::string()})
    {
        // Each text serves as key and value at once, so both places are checked, the empty string
        // included.
        const ValueMap written{{text, Value(text)}};
        EXPECT_EQ(parseText(PropertyList::serialize(written)), Value(written)) << text;
    }
}

TEST(PropertyList, SpecialRealsRoundTrip)
{
    // The finite values are the ends of the double range: the smallest above zero and the largest.
    const ValueMap written{{"inf", Value(std::numeric_limits<double>::infinity())},
                           {"ninf", Value(-std::numeric_limits<float>::infinity())},
                           {"tiny", Value(5e-324)},
                           {"big", Value(1.7976931348623157e308)}};
    // Copied into a map of its own, since the parsed Value is gone after this statement.
    const ValueMap read = parseText(PropertyList::serialize(written)).asValueMap();
    EXPECT_EQ(read.at("inf").asDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(read.at("ninf").asDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(read.at("tiny").asDouble(), 5e-324);
    EXPECT_EQ(read.at("big").asDouble(), 1.7976931348623157e308);

    const ValueMap nan{{"nan", Value(std::nan(""))}};
    EXPECT_TRUE(std::isnan(parseText(PropertyList::serialize(nan)).asValueMap().at("nan").asDouble()));
}

TEST(PropertyList, FilesAreReadAndWrittenWhole)
{
    testing::TempFolder folder;
    const ValueMap written{{"a", Value(1)}};
    ASSERT_TRUE(PropertyList::writeFile(written, folder / "a.plist"));
    EXPECT_EQ(PropertyList::readFile(folder / "a.plist"), Value(written));
    EXPECT_TRUE(PropertyList::readFile(folder / "missing.plist").isNull());
    EXPECT_TRUE(PropertyList::readFile(folder.path()).isNull());
    EXPECT_TRUE(PropertyList::readFile("").isNull());
    // The writer does not create missing parent folders; it reports failure, as it does when the
    // target is itself a folder.
    EXPECT_FALSE(PropertyList::writeFile(written, folder / "no/such/folder/a.plist"));
    EXPECT_FALSE(PropertyList::writeFile(written, folder.path()));
}

} // namespace
} // namespace tesmo
