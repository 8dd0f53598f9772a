/*
 * Checks the process-wide registry that creates objects from a type name. Constructing a TInfo
 * record is enough to register its name and function, and createObject later looks the name up and
 * calls the function. The tests tell which function ran by the label of the object it returned.
 * Since registrations outlast a test, the names used here must not clash with one another.
 */
#include "core/ObjectFactory.h"
#include "core/AutoreleasePool.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using tesmo::ObjectFactory;
using tesmo::Ref;
using tesmo::test::TrackedRef;

Ref* createStaticallyRegistered()
{
    return TrackedRef::create("static");
}

// Registers while the program loads, as engine classes do.
const ObjectFactory::TInfo staticRegistration("FactoryTestStatic", &createStaticallyRegistered);

std::string labelOf(Ref* object)
{
    auto* tracked = dynamic_cast<TrackedRef*>(object);
    return tracked != nullptr ? tracked->label() : "<none>";
}

class ObjectFactoryTest : public ::testing::Test
{
protected:
    tesmo::AutoreleasePool pool{"factory"};
    ObjectFactory* factory = ObjectFactory::getInstance();
};

TEST_F(ObjectFactoryTest, StaticRecordRegistersAtLoad)
{
    EXPECT_EQ(labelOf(factory->createObject("FactoryTestStatic")), "static");
}

TEST_F(ObjectFactoryTest, FirstRegistrationWins)
{
    ObjectFactory::TInfo first("FactoryTestButton", [] { return TrackedRef::create("first"); });
    ObjectFactory::TInfo second("FactoryTestButton", [] { return TrackedRef::create("second"); });
    EXPECT_EQ(labelOf(factory->createObject("FactoryTestButton")), "first");
}

TEST_F(ObjectFactoryTest, UnknownNameCreatesNothingAndCanBeRegisteredLater)
{
    // The registry lives for the process, so a repeated run needs a fresh name.
    static int run = 0;
    // The names run FactoryTestLate0, FactoryTestLate1 and so on. With a fixed name, a second run
    // would find the type already registered and fail the null check below.
    const std::string name = "FactoryTestLate" + std::to_string(run++);
    EXPECT_EQ(factory->createObject(name), nullptr);
    // The failed lookup must not leave an entry behind: as the first registration wins, an empty
    // entry would block the real one that follows.
    EXPECT_FALSE(factory->isRegistered(name));
    factory->registerType(ObjectFactory::TInfo{name, [] { return TrackedRef::create("late"); }});
    EXPECT_EQ(labelOf(factory->createObject(name)), "late");
}

TEST_F(ObjectFactoryTest, EmptyNamesAndNullFunctionsCreateNothing)
{
    // A null function still occupies its name, whereas an empty name is not recorded even with a
    // working function.
    ObjectFactory::TInfo nullFunction("FactoryTestNull", nullptr);
    EXPECT_TRUE(factory->isRegistered("FactoryTestNull"));
    EXPECT_EQ(factory->createObject("FactoryTestNull"), nullptr);

    ObjectFactory::TInfo emptyName("", [] { return TrackedRef::create("empty"); });
    EXPECT_FALSE(factory->isRegistered(""));
    EXPECT_EQ(factory->createObject(""), nullptr);
}

} // namespace
