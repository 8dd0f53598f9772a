/*
 * Checks how studio documents and the numbers inside them are read. The JSON tests go through
 * parses, which hands a text and its length to parseStudioJson and keeps the tree when the caller
 * gives a document; nested builds the deep inputs. The number test changes the process-wide
 * LC_NUMERIC, runs floatFromText and intFromText under a decimal comma, and must put the former
 * locale back at its end.
 */
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/ValueTexts.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tesmo::test
{
namespace
{

bool parses(const std::string& text, rapidjson::Document* into = nullptr)
{
    rapidjson::Document document;
    const bool parsed = studio::parseStudioJson(into != nullptr ? *into : document, text.data(), text.size());
    return parsed;
}

// Objects open with a key as well as a brace, so two levels around 1 give {"a":{"a":1}}; either
// way one closing character per level ends the text.
std::string nested(int levels, char open, const char* inner, char close)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open == '{' ? std::string("{\"a\":") : std::string(1, open);
    text += inner;
    return text + std::string(levels, close);
}

TEST(StudioJson, NestingStopsAt256Levels)
{
    EXPECT_TRUE(parses(nested(256, '[', "1", ']')));
    EXPECT_FALSE(parses(nested(257, '[', "1", ']')));
    EXPECT_TRUE(parses(nested(256, '{', "1", '}')));
    EXPECT_FALSE(parses(nested(257, '{', "1", '}')));
    // 128 arrays around 128 objects make 256 levels, so both kinds count towards one limit.
    EXPECT_FALSE(parses(nested(128, '[', nested(128, '{', "[]", '}').c_str(), ']')))
        << "an empty array inside 256 levels is the 257th";
}

TEST(StudioJson, AByteOrderMarkIsSkippedAndAFailureLeavesNull)
{
    rapidjson::Document document;
    ASSERT_TRUE(parses("\xEF\xBB\xBF{\"a\": 1}", &document));
    EXPECT_EQ(document["a"].GetInt(), 1);
    // The document still holds the tree of the first parse here, so the null that follows shows
    // that a failed parse clears old content.
    EXPECT_FALSE(parses("{\"a\": 1,", &document));
    EXPECT_TRUE(document.IsNull());
    EXPECT_TRUE(parses(std::string("[1]trailing").substr(0, 3), &document)) << "only the given length is read";
}

TEST(StudioJson, SamplesGiveTheDefaultParsesTree)
{
    // The numbers sit at the edges of the integer types, such as 2147483648, one above the largest
    // signed 32-bit value, where a parser could pick another number type.
    const char* const samples[] = {
        R"({"armature_data":[{"name":"hero","bone_data":[{"name":"arm","x":1.5,"z":-2,"dI":0,
            "display_data":[{"displayType":0,"skin_data":[{"x":0.25,"scaleX":1e-3}]}]}]}],
            "content_scale":1.0,"version":0.3,"flag":true,"none":null,"text":"\u00e9\n"})",
        R"([1, 18446744073709551615, -9223372036854775808, 4294967295, 2147483648, 1.7976931348623157e308])",
        R"("just a text")",
    };
    for (const char* sample : samples)
    {
        rapidjson::Document ours;
        ASSERT_TRUE(parses(sample, &ours)) << sample;
        rapidjson::Document reference;
        reference.Parse(sample);
        ASSERT_FALSE(reference.HasParseError());
        EXPECT_TRUE(ours == reference) << sample;
    }
}

// Makes a locale whose decimal separator is a comma the current LC_NUMERIC: one of the machine's,
// else one defined here and built with localedef under the test's folder. False when neither works.
bool useDecimalCommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
    {
        // A locale that isn't installed gives null and leaves the current one in place, so the
        // next name can be tried.
        if (std::setlocale(LC_NUMERIC, name) != nullptr)
            return true;
    }
    const char* temporary = std::getenv("TMPDIR");
    const std::string folder = std::string(temporary != nullptr ? temporary : "/tmp") + "/decimal-comma";
    const std::string source = folder + ".def";
    std::FILE* file = std::fopen(source.c_str(), "w");
    if (file == nullptr)
        return false;
    std::fputs("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n", file);
    std::fclose(file);
    // Only LC_NUMERIC is defined, so localedef warns and must be forced (-c).
    const std::string command = "mkdir -p '" + folder + "' && localedef -c -i '" + source + "' '" + folder +
                                "/comma' >/dev/null 2>&1; test -f '" + folder + "/comma/LC_NUMERIC'";
    // The semicolon makes the exit status that of the final test -f, so localedef's own status for
    // its warnings doesn't count, just whether LC_NUMERIC was built.
    if (std::system(command.c_str()) != 0)
        return false;
    // LOCPATH tells the C library where to look for locales; it is set for this one lookup and
    // removed at once.
    setenv("LOCPATH", folder.c_str(), 1);
    const bool set = std::setlocale(LC_NUMERIC, "comma") != nullptr;
    unsetenv("LOCPATH");
    return set;
}

TEST(StudioValueTexts, FloatsReadTheSameInEveryLocale)
{
    struct Case
    {
        std::string text;
        float expected;
    };
    // 1e39 fits a double but not a float and is clamped to FLT_MAX, while 1e-50 is below the
    // smallest float and becomes 0. The texts with 400 zeros pass the range of a double too.
    const Case cases[] = {
        {" +3", 3.0f}, {"2.5", 2.5f}, {"-0.125abc", -0.125f}, {"1e999", FLT_MAX}, {"-1e999", -FLT_MAX},
        {"1e39", FLT_MAX}, {"1e-999", 0.0f}, {"1e-50", 0.0f}, {"", 0.0f}, {"x", 0.0f},
        {"1" + std::string(400, '0'), FLT_MAX}, {"0." + std::string(400, '0') + "1", 0.0f},
    };
    // Copied into a string because later setlocale calls may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!useDecimalCommaLocale())
        ADD_FAILURE() << "no locale with a decimal comma could be made (localedef and the locales package)";
    char decimalPoint[8];
    std::snprintf(decimalPoint, sizeof(decimalPoint), "%.1f", 2.5);
    EXPECT_STREQ(decimalPoint, "2,5") << "the C library now writes a decimal comma";
    for (const Case& c : cases)
        EXPECT_EQ(studio::floatFromText(c.text.c_str()), c.expected) << c.text;
    EXPECT_TRUE(std::isnan(studio::floatFromText("nan")));
    // A written infinity stays infinite, unlike 1e999, which is clamped.
    EXPECT_EQ(studio::floatFromText("inf"), INFINITY);
    EXPECT_EQ(studio::floatFromText(nullptr), 0.0f);
    EXPECT_EQ(studio::intFromText("12abc"), 12);
    EXPECT_EQ(studio::intFromText("99999999999"), 2147483647);
    std::setlocale(LC_NUMERIC, previous.c_str());
}

} // namespace
} // namespace tesmo::test
