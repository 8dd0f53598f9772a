/*
 * Checks typed look-ups over parsed studio JSON. One table runs a look-up per row on a shared
 * document and compares the result, turned into a double, with an expected number; a second test
 * uses the helper from two threads at once. Both parse the same text, whose members stand for
 * kinds of input such as a null, a fraction, a number beyond int or float, or a repeated key. The
 * rows hold references into the parsed document, so it has to outlive the table.
 */
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/StudioJson.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <thread>

namespace tesmo::test
{
namespace
{

using studio::DictionaryHelper;

// The rows below depend on these exact members: "mixed" has a number, a text and a null at indexes
// 0, 1 and 2, and "twice" has two values so that the first can be told from the second. The tests
// use "no" and "missing" as absent keys, so neither may be added here.
constexpr char kLookUpDocument[] = R"({
    "int": 3, "fraction": 2.9, "negative": -2.9, "large": 1e12, "huge": 1e300, "text": "7",
    "null": null, "one": 1, "yes": true, "mixed": [1.5, "x", null], "pair": [1, 2], "empty": [],
    "twice": 1, "twice": 2, "object": {"k": 5}
})";

rapidjson::Document lookUpDocument()
{
    rapidjson::Document document;
    // The array size includes the literal's closing zero byte, so one is taken off. EXPECT is used
    // because gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(studio::parseStudioJson(document, kLookUpDocument, sizeof(kLookUpDocument) - 1));
    return document;
}

struct LookUp
{
    const char* what;
    // Booleans become 0 or 1, and ints, floats and small counts convert to double exactly, so one
    // column of expected numbers serves all rows and can be compared with EXPECT_EQ.
    std::function<double()> result;
    double expected;
};

TEST(DictionaryHelper, TypedLookUpsGiveTheDefaultForWhatTheyCannotRead)
{
    const rapidjson::Document document = lookUpDocument();
    const DictionaryHelper& helper = *DictionaryHelper::getInstance();
    const rapidjson::Value& number = document["int"];
    const rapidjson::Value& pair = document["pair"];
    // Text rows compare pointers: they pass when the helper hands back this very pointer, not an
    // equal text elsewhere.
    const char* const fallback = "fallback";
    // Recognises a failed look-up by address: the absent key "no" gives a reference, and a row
    // passes when its own look-up refers to the same object.
    auto isNull = [&](const rapidjson::Value& value) { return &value == &helper.getSubDictionary_json(document, "no"); };
    // Numbers are cut towards zero, 2.9 to 2 and -2.9 to -2, and held at the type's limit: 1e12
    // gives 2147483647 and 1e300 gives FLT_MAX. A missing, null or non-array member gives the
    // default count, while an empty array counts 0.
    const LookUp lookUps[] = {
        {"a null member: int default", [&] { return helper.getIntValue_json(document, "null", 9); }, 9},
        {"a null member: float default", [&] { return helper.getFloatValue_json(document, "null", 9.5f); }, 9.5},
        {"a null member: bool default", [&] { return helper.getBooleanValue_json(document, "null", true); }, 1},
        {"a null member: text default", [&] { return helper.getStringValue_json(document, "null", fallback) == fallback; }, 1},
        {"a null member: count default", [&] { return helper.getArrayCount_json(document, "null", 4); }, 4},
        {"a null member exists", [&] { return helper.checkObjectExist_json(document, "null"); }, 1},
        {"the number 1 is not true", [&] { return helper.getBooleanValue_json(document, "one", true); }, 0},
        {"an integer as a float", [&] { return helper.getFloatValue_json(document, "int"); }, 3},
        {"a missing array's count", [&] { return helper.getArrayCount_json(document, "missing", 7); }, 7},
        {"an empty array's count", [&] { return helper.getArrayCount_json(document, "empty", 7); }, 0},
        {"index -1 does not exist", [&] { return helper.checkObjectExist_json(pair, -1); }, 0},
        {"no index exists in an object", [&] { return helper.checkObjectExist_json(document, 0); }, 0},
        {"the first of two equal keys", [&] { return helper.getIntValue_json(document, "twice"); }, 1},
        {"1e300 as a float", [&] { return helper.getFloatValue_json(document, "huge"); }, FLT_MAX},
        {"a float from a number, not an array", [&] { return helper.getFloatValueFromArray_json(document, "int", 0, 4); }, 4},
        {"a float at index 2 of two", [&] { return helper.getFloatValueFromArray_json(document, "pair", 2, 4); }, 4},
        {"a float from a text element", [&] { return helper.getFloatValueFromArray_json(document, "mixed", 1, 4); }, 4},
        {"a float from a null element", [&] { return helper.getFloatValueFromArray_json(document, "mixed", 2, 4); }, 4},
        {"a float element", [&] { return helper.getFloatValueFromArray_json(document, "mixed", 0, 4); }, 1.5},
        {"a text element", [&] { return std::string(helper.getStringValueFromArray_json(document, "mixed", 1)) == "x"; }, 1},
        {"2.9 as an int", [&] { return helper.getIntValue_json(document, "fraction"); }, 2},
        {"-2.9 as an int", [&] { return helper.getIntValue_json(document, "negative"); }, -2},
        {"1e12 as an int", [&] { return helper.getIntValue_json(document, "large"); }, 2147483647},
        {"a text as an int", [&] { return helper.getIntValue_json(document, "text", 6); }, 6},
        {"a number as a text", [&] { return helper.getStringValue_json(document, "int", fallback) == fallback; }, 1},
        {"a null default comes back null", [&] { return helper.getStringValue_json(document, "int") == nullptr; }, 1},
        {"a number's array count", [&] { return helper.getArrayCount_json(document, "int", 7); }, 7},
        {"a key in an array", [&] { return helper.getIntValue_json(pair, "k", 6); }, 6},
        {"a key in a number", [&] { return helper.getIntValue_json(number, "k", 6); }, 6},
        {"a key in a number does not exist", [&] { return helper.checkObjectExist_json(number, "k"); }, 0},
        {"index 5 of two", [&] { return isNull(helper.getSubDictionary_json(document, "pair", 5)); }, 1},
        {"index 5 of two, from the array", [&] { return isNull(helper.getDictionaryFromArray_json(document, "pair", 5)); }, 1},
        {"an index of a number", [&] { return isNull(helper.getSubDictionary_json(number, 0)); }, 1},
        {"an index of a number member", [&] { return isNull(helper.getSubDictionary_json(document, "int", 0)); }, 1},
        {"an index inside", [&] { return helper.getSubDictionary_json(pair, 1).GetInt(); }, 2},
        {"a nested object", [&] { return helper.getIntValue_json(helper.getSubDictionary_json(document, "object"), "k"); }, 5},
    };
    for (const LookUp& lookUp : lookUps)
        EXPECT_EQ(lookUp.result(), lookUp.expected) << lookUp.what;
}

// Runs under ThreadSanitizer too: the helper and the JSON entry keep no shared state.
TEST(DictionaryHelper, ThreadsShareTheHelperAndItOutlivesDestroyInstance)
{
    DictionaryHelper* seen[2] = {};
    // Each thread writes its own slot, so no lock is needed; the main thread reads the slots after
    // both joins.
    int values[2] = {};
    auto reader = [&](int slot)
    {
        seen[slot] = DictionaryHelper::getInstance();
        rapidjson::Document document;
        studio::parseStudioJson(document, kLookUpDocument, sizeof(kLookUpDocument) - 1);
        // "k" in "object" gives 5 and the missing key gives its default 10, hence the 15 expected
        // below.
        values[slot] = seen[slot]->getIntValue_json(seen[slot]->getSubDictionary_json(document, "object"), "k") +
                       seen[slot]->getIntValue_json(document, "missing", 10);
        // The other thread may still be in its look-ups at this moment, so the instance has to
        // stay usable after this call.
        DictionaryHelper::destroyInstance();
    };
    std::thread first(reader, 0);
    std::thread second(reader, 1);
    first.join();
    second.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(values[0], 15);
    EXPECT_EQ(values[1], 15);
    // Both threads have called destroyInstance by now, and the address must still be the one they
    // saw.
    EXPECT_EQ(DictionaryHelper::getInstance(), seen[0]);
}

} // namespace
} // namespace tesmo::test
