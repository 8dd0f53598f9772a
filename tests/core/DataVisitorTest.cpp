/*
 * Checks that acceptVisitor leads each legacy value class to its own visit overload, and that the
 * values themselves survive creation and cloning. One visitor overrides every operation and
 * records what it received, while the other overrides only the catch-all and counts. The create()
 * functions return autoreleased objects, so each test opens a pool before making any.
 */
#include "core/DataVisitor.h"

#include "core/AutoreleasePool.h"
#include "core/LegacyValues.h"
#include "core/__Array.h"
#include "core/__Dictionary.h"
#include "core/__String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace tesmo;

// Names every operation it receives.
class NamingVisitor : public DataVisitor
{
public:
    void visitObject(const Ref*) override { seen.emplace_back("object"); }
    void visit(const __Bool* value) override
    {
        seen.push_back(value->getValue() ? "bool true" : "bool false");
    }
    void visit(const __Integer* value) override
    {
        seen.push_back("integer " + std::to_string(value->getValue()));
    }
    void visit(const __Float*) override { seen.emplace_back("float"); }
    void visit(const __Double*) override { seen.emplace_back("double"); }
    void visit(const __String* value) override { seen.push_back("string " + value->text); }
    void visit(const __Array*) override { seen.emplace_back("array"); }
    void visit(const __Dictionary*) override { seen.emplace_back("dictionary"); }

    std::vector<std::string> seen;
};

// Overrides only the catch-all.
class CountingVisitor : public DataVisitor
{
public:
    // The typed overloads are left to the base class, so this counter rises for them only because
    // their defaults forward to visitObject.
    void visitObject(const Ref*) override { ++count; }
    int count = 0;
};

TEST(DataVisitor, EachObjectReachesTheOperationForItsClass)
{
    AutoreleasePool pool("visitor");
    __Dictionary dictionary;
    NamingVisitor naming;
    CountingVisitor counting;
    // Both visitors get the same sequence of seven objects, so the list of names and the count
    // describe the same calls.
    for (DataVisitor* visitor : std::vector<DataVisitor*>{&naming, &counting})
    {
        __Bool::create(true)->acceptVisitor(*visitor);
        __Integer::create(-3)->acceptVisitor(*visitor);
        __Float::create(1.5f)->acceptVisitor(*visitor);
        __Double::create(2.5)->acceptVisitor(*visitor);
        __String::create("s")->acceptVisitor(*visitor);
        __Array::create()->acceptVisitor(*visitor);
        dictionary.acceptVisitor(*visitor);
    }
    EXPECT_EQ(naming.seen, (std::vector<std::string>{"bool true", "integer -3", "float", "double", "string s",
                                                     "array", "dictionary"}));
    EXPECT_EQ(counting.count, 7);
}

TEST(LegacyValues, ValuesAreReadBackUnchangedAndClonesAreNewAutoreleasedObjects)
{
    AutoreleasePool pool("values");
    __Bool* flag = __Bool::create(true);
    // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    __Integer* integer = __Integer::create(-2147483647 - 1);
    __Float* single = __Float::create(0.1f);
    __Double* wide = __Double::create(0.1);
    EXPECT_TRUE(flag->getValue());
    EXPECT_EQ(integer->getValue(), -2147483647 - 1);
    // Exact comparison is right because no arithmetic happens in between; a detour through another
    // precision could show up here, as 0.1f and 0.1 are different numbers.
    EXPECT_EQ(single->getValue(), 0.1f);
    EXPECT_EQ(wide->getValue(), 0.1);
    // Shows that the value comes back as a one-byte bool and not as an int.
    EXPECT_EQ(sizeof(flag->getValue()), 1u);
    // The single reference is the one from creation, which the pool will give up later.
    EXPECT_EQ(flag->getReferenceCount(), 1u);
    EXPECT_TRUE(pool.contains(wide));

    Clonable* clonable = integer;
    // Cloning through the base interface must still yield the concrete class, so the cast would
    // return null if clone() made anything else.
    auto* copy = dynamic_cast<__Integer*>(clonable->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, integer);
    EXPECT_EQ(copy->getValue(), integer->getValue());
    EXPECT_TRUE(pool.contains(copy));
    // Called on the concrete type, clone() can be used without a cast to reach getValue().
    EXPECT_FALSE(__Bool::create(false)->clone()->getValue());
    EXPECT_EQ(single->clone()->getValue(), 0.1f);
    EXPECT_EQ(wide->clone()->getValue(), 0.1);
}

} // namespace
