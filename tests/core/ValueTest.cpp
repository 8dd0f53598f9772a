/*
 * Pins down the behaviour of a variant type that holds nothing, a scalar, a string or one of three
 * containers: conversion between kinds, copying, moving, equality, reset and the printed form.
 * Containers hold values of the same type, so a value can be a whole tree. Several tests therefore
 * change a copy deep inside, or assign a value from its own inner part, to see that each value
 * owns its payload. Many of them start from the two small sample containers below.
 */
#include "core/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

using tesmo::Value;
using tesmo::ValueMap;
using tesmo::ValueMapIntKey;
using tesmo::ValueVector;

namespace
{

// Index 2 holds a nested vector, which gives the tests an inner container to grow or to move out.
ValueVector sampleVector()
{
    return ValueVector{Value(1), Value("two"), Value(ValueVector{Value(3.5)})};
}

// The path from stats to hp leads through a nested map to the integer 10, so a test can change
// something two levels down.
ValueMap sampleMap()
{
    return ValueMap{{"name", Value("hero")}, {"stats", Value(ValueMap{{"hp", Value(10)}})}};
}

// The kinds are compared as plain integers, so reordering the enumerators or adding one in the
// middle fails here even if the conversions still work.
TEST(Value, KindsHaveTheirFixedNumbers)
{
    const struct
    {
        Value value;
        int kind;
    } cases[] = {
        {Value(), 0},           {Value(static_cast<unsigned char>(7)), 1},
        {Value(7), 2},          {Value(7.0f), 3},
        {Value(7.0), 4},        {Value(true), 5},
        {Value("seven"), 6},    {Value(ValueVector{}), 7},
        {Value(ValueMap{}), 8}, {Value(ValueMapIntKey{}), 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(c.value.getType()), c.kind);
}

// One value with the result expected from each of its six conversions; name only labels a failure.
struct ConversionCase
{
    const char* name;
    Value value;
    unsigned char asByte;
    int asInt;
    double asDouble;
    float asFloat;
    bool asBool;
    // A std::string and not a C string, because the zero byte converts to a string of length one
    // that holds a null character.
    std::string asString;
};

// Among the strings in this table only "0" and "false" are false; the empty string, "no" and
// "False" are all true. Containers are false even when they have entries.
TEST(Value, ConvertsBetweenKinds)
{
    // A number too large for a float becomes an infinity of the same sign, as -1e300 and the
    // string " 1e39" do below.
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // The byte is the low eight bits of the int: 300 gives 300 - 256 = 44, and -1 gives 255.
    // Floats and doubles are cut toward zero and, like long numeric strings, held to the int
    // range. So 1e10 becomes INT_MAX with byte 255, and -1e10 becomes INT_MIN with byte 0. A
    // string is read as far as it fits the target type: " 1e39" is 1 as an int but 1e39 as a
    // double.
    const ConversionCase cases[] = {
        {"none", Value(), 0, 0, 0.0, 0.0f, false, ""},
        {"byte", Value(static_cast<unsigned char>('A')), 65, 65, 65.0, 65.0f, true, "A"},
        {"byte zero", Value(static_cast<unsigned char>(0)), 0, 0, 0.0, 0.0f, false, std::string(1, '\0')},
        {"int 300", Value(300), 44, 300, 300.0, 300.0f, true, "300"},
        {"int -1", Value(-1), 255, -1, -1.0, -1.0f, true, "-1"},
        {"int 3", Value(3), 3, 3, 3.0, 3.0f, true, "3"},
        {"float -1.7", Value(-1.7f), 255, -1, -1.7f, -1.7f, true, "-1.7000000"},
        {"float 2.5", Value(2.5f), 2, 2, 2.5, 2.5f, true, "2.5000000"},
        {"float 1e10", Value(1e10f), 255, INT_MAX, 1e10, 1e10f, true, "10000000000.0000000"},
        {"float -1e10", Value(-1e10f), 0, INT_MIN, -1e10, -1e10f, true, "-10000000000.0000000"},
        {"double 0.1", Value(0.1), 0, 0, 0.1, 0.1f, true, "0.1000000000000000"},
        {"double 1e20", Value(1e20), 255, INT_MAX, 1e20, 1e20f, true,
         "100000000000000000000.0000000000000000"},
        {"double -1e300", Value(-1e300), 0, INT_MIN, -1e300, -infinity, true, Value(-1e300).asString()},
        {"true", Value(true), 1, 1, 1.0, 1.0f, true, "true"},
        {"false", Value(false), 0, 0, 0.0, 0.0f, false, "false"},
        {"string 12abc", Value("12abc"), 12, 12, 12.0, 12.0f, true, "12abc"},
        {"string abc", Value("abc"), 0, 0, 0.0, 0.0f, true, "abc"},
        {"string 300", Value("300"), 44, 300, 300.0, 300.0f, true, "300"},
        {"string 0", Value("0"), 0, 0, 0.0, 0.0f, false, "0"},
        {"string false", Value("false"), 0, 0, 0.0, 0.0f, false, "false"},
        {"string False", Value("False"), 0, 0, 0.0, 0.0f, true, "False"},
        {"string no", Value("no"), 0, 0, 0.0, 0.0f, true, "no"},
        {"empty string", Value(""), 0, 0, 0.0, 0.0f, true, ""},
        {"string 99999999999", Value("99999999999"), 255, INT_MAX, 99999999999.0, 99999999999.0f, true,
         "99999999999"},
        {"string -99999999999", Value("-99999999999"), 0, INT_MIN, -99999999999.0, -99999999999.0f, true,
         "-99999999999"},
        {"string 1e39", Value(" 1e39"), 1, 1, 1e39, infinity, true, " 1e39"},
        {"vector", Value(sampleVector()), 0, 0, 0.0, 0.0f, false, ""},
        {"map", Value(sampleMap()), 0, 0, 0.0, 0.0f, false, ""},
        {"int-key map", Value(ValueMapIntKey{{1, Value(1)}}), 0, 0, 0.0, 0.0f, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asByte(), c.asByte);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        // The comparison is exact, and -1.7f widened to double differs from -1.7, so the table
        // gives the float literal as the expected double.
        EXPECT_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, NaNConvertsToZeroIntegersButIsTrue)
{
    // Casting NaN to an integer is undefined in C++, so the conversion has to choose a result
    // itself. As a bool it is true because NaN does not compare equal to zero.
    for (const Value& nan : {Value(std::nanf("")), Value(std::nan(""))})
    {
        EXPECT_EQ(nan.asInt(), 0);
        EXPECT_EQ(nan.asByte(), 0);
        EXPECT_TRUE(nan.asBool());
        EXPECT_TRUE(std::isnan(nan.asFloat()));
        EXPECT_TRUE(std::isnan(nan.asDouble()));
    }
}

TEST(Value, ScalarAndStringAssignmentSetsTheKind)
{
    Value value("text");
    value = 5;
    EXPECT_EQ(value.getType(), Value::Type::INTEGER);
    EXPECT_EQ(value.asInt(), 5);
    value = static_cast<unsigned char>(200);
    EXPECT_EQ(value.getType(), Value::Type::BYTE);
    // A byte is unsigned: read as a signed char, 200 would come back as -56.
    EXPECT_EQ(value.asInt(), 200);
    value = 2.0;
    EXPECT_EQ(value.getType(), Value::Type::DOUBLE);
    value = 1.5f;
    EXPECT_EQ(value.getType(), Value::Type::FLOAT);
    value = "literal"; // must not decay to the bool overload
    EXPECT_EQ(value, Value("literal"));
    // A null C string gives an empty string value, not a value of kind NONE; the constructor at
    // the end of this test agrees.
    value = static_cast<const char*>(nullptr);
    EXPECT_EQ(value, Value(""));
    value = false;
    EXPECT_EQ(value.getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)), Value(std::string()));
}

TEST(Value, CopiesAreDeep)
{
    Value original(sampleMap());
    Value copy(original);
    EXPECT_EQ(copy, original);

    // The change is made two levels down, because a copy that shared the inner map would turn the
    // original's hp into 99 too.
    copy.asValueMap()["stats"].asValueMap()["hp"] = 99;
    copy.asValueMap()["name"] = "villain";
    EXPECT_EQ(original.asValueMap().at("stats").asValueMap().at("hp").asInt(), 10);
    EXPECT_EQ(original.asValueMap().at("name").asString(), "hero");
    EXPECT_NE(copy, original);

    Value list(sampleVector());
    Value assigned("replaced by a vector");
    assigned = list;
    // The inner vector grows to two elements in assigned alone; list must still have one.
    assigned.asValueVector()[2].asValueVector().push_back(Value(4));
    EXPECT_EQ(list.asValueVector()[2].asValueVector().size(), 1u);
}

TEST(Value, ContainerAssignmentCopiesOrMovesEntries)
{
    ValueMap map = sampleMap();
    Value value(3);
    value = map;
    // map is read again here, so an assignment that emptied its source would be noticed.
    EXPECT_EQ(value.asValueMap(), map);

    ValueVector vector = sampleVector();
    value = std::move(vector);
    // vector has been moved from, so the expected contents are built anew.
    EXPECT_EQ(value.asValueVector(), sampleVector());

    ValueMap moved = sampleMap();
    const Value fromRvalue(std::move(moved));
    EXPECT_EQ(fromRvalue.asValueMap(), sampleMap());

    ValueMapIntKey byId{{-3, Value("minus three")}};
    value = byId;
    EXPECT_EQ(value.asIntKeyMap(), byId);
}

TEST(Value, MapsKeepTheirMaximumLoadFactor)
{
    ValueMap map = sampleMap();
    // The standard default is 1.0, so a copy that only inserted the entries into a fresh map would
    // lose this 0.5.
    map.max_load_factor(0.5f);
    const Value constructed(map);
    EXPECT_EQ(constructed.asValueMap().max_load_factor(), 0.5f);

    // This value already holds a map, so the factor must also carry over when a held map is
    // assigned to.
    Value assigned(ValueMap{});
    assigned = constructed;
    EXPECT_EQ(assigned.asValueMap().max_load_factor(), 0.5f);
}

TEST(Value, EqualityNeedsTheSameKindAndContents)
{
    // The kind is part of the comparison, so 1 differs from 1.0f and two empty maps with different
    // key types are unequal. Order matters in vectors but not in maps.
    const struct
    {
        const char* name;
        Value a;
        Value b;
        bool equal;
    } cases[] = {
        {"none", Value(), Value(), true},
        {"int", Value(1), Value(1), true},
        {"int and float", Value(1), Value(1.0f), false},
        {"byte and int", Value(static_cast<unsigned char>(1)), Value(1), false},
        {"different ints", Value(1), Value(2), false},
        {"strings", Value("a"), Value(std::string("a")), true},
        {"vectors", Value(sampleVector()), Value(sampleVector()), true},
        {"vector order", Value(ValueVector{Value(1), Value(2)}), Value(ValueVector{Value(2), Value(1)}),
         false},
        {"maps in any insertion order", Value(ValueMap{{"x", Value(1)}, {"y", Value(2)}}),
         Value(ValueMap{{"y", Value(2)}, {"x", Value(1)}}), true},
        {"nested difference", Value(ValueMap{{"x", Value(ValueVector{Value(1)})}}),
         Value(ValueMap{{"x", Value(ValueVector{Value(1.0)})}}), false},
        {"empty map and int-key map", Value(ValueMap{}), Value(ValueMapIntKey{}), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Each pair is also compared the other way round, to catch an operator that gives a
        // different answer when its sides are swapped.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

// The standard library promises only an unspecified state for most moved-from objects. Here the
// promise is stronger: the source becomes NONE, whether its payload went to a new value or
// replaced an old one.
TEST(Value, MovedFromValueIsNone)
{
    Value source(sampleMap());
    const Value constructed(std::move(source));
    Value assigned(7);
    Value other("payload");
    assigned = std::move(other);

    for (const Value* movedFrom : {&source, &other})
    {
        EXPECT_EQ(movedFrom->getType(), Value::Type::NONE);
        EXPECT_EQ(movedFrom->asInt(), 0);
        EXPECT_FALSE(movedFrom->asBool());
        EXPECT_EQ(movedFrom->asString(), "");
    }
    EXPECT_EQ(constructed, Value(sampleMap()));
    EXPECT_EQ(assigned, Value("payload"));
}

TEST(Value, SelfAssignmentKeepsTheValue)
{
    Value value(sampleVector());
    Value& alias = value;
    // Freeing the old payload before copying would destroy the source here, since both sides are
    // one object. The move below must likewise not leave the value empty.
    value = alias;
    EXPECT_EQ(value, Value(sampleVector()));
    value = std::move(alias);
    EXPECT_EQ(value, Value(sampleVector()));
}

// Walking down a tree by assigning a child to its parent must read the child before the
// parent's payload is freed.
TEST(Value, AssignsFromAValueNestedInsideItself)
{
    Value tree(sampleMap());
    // First tree becomes the map under stats, then the integer 10 under hp; each step discards the
    // tree that held its source.
    tree = tree.asValueMap()["stats"];
    EXPECT_EQ(tree, Value(ValueMap{{"hp", Value(10)}}));
    tree = tree.asValueMap()["hp"];
    EXPECT_EQ(tree, Value(10));

    Value list(sampleVector());
    // The inner vector is an element of the vector being replaced, so it must be taken out before
    // the elements are destroyed.
    list = std::move(list.asValueVector()[2]);
    EXPECT_EQ(list, Value(ValueVector{Value(3.5)}));
    // Here the source is the very vector that list holds, not an element of it.
    list = list.asValueVector();
    EXPECT_EQ(list, Value(ValueVector{Value(3.5)}));

    Value outer(ValueVector{Value(sampleVector())});
    outer = outer.asValueVector()[0]; // same kind: the held vector is reused
    EXPECT_EQ(outer, Value(sampleVector()));
}

TEST(Value, ClearAndResetReplaceThePayload)
{
    Value value("heap string");
    value.clear();
    // Clearing a string gives kind NONE, not an empty string.
    EXPECT_TRUE(value.isNull());

    value = Value(sampleVector());
    value.reset(Value::Type::VECTOR);
    EXPECT_EQ(value.asValueVector().size(), 3u) << "reset to the held kind keeps the contents";
    // Another kind drops the old payload and starts from that kind's empty value: an empty map
    // here, and 0 for the integer below.
    value.reset(Value::Type::MAP);
    EXPECT_EQ(value, Value(ValueMap{}));
    value.reset(Value::Type::INT_KEY_MAP);
    // The entry is read back through a second call, which shows that the map is held by the value
    // and is not a scratch one.
    value.asIntKeyMap()[4] = Value("four");
    EXPECT_EQ(value.asIntKeyMap().at(4).asString(), "four");
    value.reset(Value::Type::INTEGER);
    EXPECT_EQ(value.getType(), Value::Type::INTEGER);
    EXPECT_EQ(value.asInt(), 0);
}

TEST(Value, MismatchedContainerAccessIsHarmless)
{
    const Value number(5);
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asIntKeyMap().empty());

    Value mutableNumber(5);
    // The write goes into a scratch map that the value does not hold, so it is lost and the number
    // stays 5.
    mutableNumber.asValueMap()["ignored"] = Value(1);
    EXPECT_TRUE(mutableNumber.asValueMap().empty()) << "the scratch map starts empty every time";
    EXPECT_EQ(mutableNumber, Value(5));
}

TEST(Value, SharedEmptyConstants)
{
    EXPECT_TRUE(Value::Null.isNull());
    EXPECT_TRUE(tesmo::ValueVectorNull.empty());
    EXPECT_TRUE(tesmo::ValueMapNull.empty());
    EXPECT_TRUE(tesmo::ValueMapIntKeyNull.empty());
}

TEST(Value, DescriptionIndentsNestedContainers)
{
    // The text begins and ends with a newline, and each container level indents by one more tab.
    // Vector entries are labelled with their index and map entries with their key; a nested
    // container starts on the line after its label. The maps here have one entry each, so
    // iteration order cannot change the expected text.
    const struct
    {
        const char* name;
        Value value;
        std::string description;
    } cases[] = {
        {"scalar", Value(3), "\n3\n"},
        {"empty vector", Value(ValueVector{}), "\n[\n]\n"},
        {"map", Value(ValueMap{{"a", Value(1)}}), "\n{\n\ta: 1\n}\n"},
        {"nested vector", Value(ValueVector{Value(1), Value(ValueVector{Value(2)})}),
         "\n[\n\t0: 1\n\t1: \n\t[\n\t\t0: 2\n\t]\n]\n"},
        {"int-key map in a map", Value(ValueMap{{"m", Value(ValueMapIntKey{{-3, Value(true)}})}}),
         "\n{\n\tm: \n\t{\n\t\t-3: true\n\t}\n}\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.getDescription(), c.description);
    }
}

} // namespace
