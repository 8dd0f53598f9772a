#include "core/Node.h"
#include "core/ObjectFactory.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

// This program names no ui class: the layout is there only through its own registration.
TEST(UiFactoryRegistrationTest, ALayoutIsMadeByNameInAProgramThatNamesNoWidget)
{
    Ref* made = ObjectFactory::getInstance()->createObject("Layout");
    auto* node = dynamic_cast<Node*>(made);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getDescription(), "Layout");
}

} // namespace
} // namespace tesmo::test
