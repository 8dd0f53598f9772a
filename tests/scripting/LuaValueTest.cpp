/*
 * Checks the script value type on its own first: defaults, deep copies, the retain on a held
 * object and the empty results of readers that do not match the kind. Those tests need no Lua
 * state. The last one uses the engine fixture: it pushes one nested dictionary, stores it as a
 * global and reads it back through Lua expressions, so the conversion is judged by what a script
 * sees.
 */
#include "scripting/lua-bindings/manual/LuaValue.h"

#include "scripting/LuaTestSupport.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

TEST(LuaValue, DefaultIsTheIntegerZeroAndNullTextIsEmpty)
{
    EXPECT_EQ(LuaValue().getType(), LuaValueType::Int);
    EXPECT_EQ(LuaValue().getInt(), 0);
    const LuaValue text = LuaValue::stringValue(static_cast<const char*>(nullptr));
    EXPECT_EQ(text.getType(), LuaValueType::String);
    EXPECT_EQ(text.getString(), "");
}

TEST(LuaValue, CopiesAreDeepAndIndependent)
{
    LuaValueDict inner{{"n", LuaValue::intValue(1)}};
    // Held on the heap so that the source can be destroyed below while a copy of it is still in
    // use.
    auto source = std::make_unique<LuaValue>(
        LuaValue::dictValue({{"inner", LuaValue::dictValue(inner)},
                             {"list", LuaValue::arrayValue({LuaValue::stringValue("a")})}}));
    LuaValue copy = *source;
    copy = LuaValue::dictValue({{"other", LuaValue::booleanValue(true)}});
    EXPECT_EQ(source->getDict().at("inner").getDict().at("n").getInt(), 1);

    LuaValue second(*source);
    // With the source gone, a copy that shared its nested storage would now read freed memory.
    source.reset();
    EXPECT_EQ(second.getDict().at("list").getArray().at(0).getString(), "a");
}

TEST(LuaValue, ObjectsAreHeldByOneRetain)
{
    // The test owns the first reference; `value` adds the second and `copy` the third.
    auto* object = new TrackedRef();
    {
        LuaValue value = LuaValue::objectValue(object, "cc.Ref");
        EXPECT_EQ(object->getReferenceCount(), 2u);
        LuaValue copy = value;
        EXPECT_EQ(object->getReferenceCount(), 3u);
        const LuaValue& same = copy;
        copy = same; // self-assignment keeps the one retain
        EXPECT_EQ(object->getReferenceCount(), 3u);
        // Changing to another kind has to release the object held before, taking the count from 3
        // to 2.
        copy = LuaValue::stringValue("replaced");
        EXPECT_EQ(object->getReferenceCount(), 2u);
        EXPECT_EQ(value.getObjectTypename(), "cc.Ref");
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
}

TEST(LuaValue, ReadersOfAnotherKindGiveEmptyValues)
{
    const LuaValue number = LuaValue::floatValue(2.5f);
    EXPECT_EQ(number.getFloat(), 2.5f);
    // Readers do not convert: 2.5 read as an integer gives 0, not 2.
    EXPECT_EQ(number.getInt(), 0);
    EXPECT_EQ(number.getString(), "");
    EXPECT_TRUE(number.getDict().empty());
    EXPECT_TRUE(number.getArray().empty());
    EXPECT_EQ(number.getObject(), nullptr);
}

class LuaValuePushTest : public LuaEngineTest
{
};

TEST_F(LuaValuePushTest, PushesEveryKindAsOneValue)
{
    TrackedRef* object = TrackedRef::create();
    const LuaValue value = LuaValue::dictValue({
        {"int", LuaValue::intValue(-4)},
        {"float", LuaValue::floatValue(0.25f)},
        {"bool", LuaValue::booleanValue(true)},
        {"text", LuaValue::stringValue("hi")},
        {"list",
         LuaValue::arrayValue({LuaValue::intValue(1), LuaValue::arrayValue({LuaValue::intValue(2)})})},
        {"object", LuaValue::objectValue(object, "cc.Ref")},
    });
    _stack->pushLuaValue(value);
    ASSERT_EQ(lua_gettop(L), 1);
    lua_setglobal(L, "v");
    EXPECT_EQ(evalString(L, "return v.int .. ' ' .. v.float .. ' ' .. tostring(v.bool) .. ' ' .. v.text"),
              "-4 0.25 true hi");
    // Lua counts from 1, so "2 1 2" is the list's length, its first element and the nested list's
    // only element.
    EXPECT_EQ(evalString(L, "return #v.list .. ' ' .. v.list[1] .. ' ' .. v.list[2][1]"), "2 1 2");
    lua_getglobal(L, "v");
    lua_getfield(L, -1, "object");
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), static_cast<void*>(object));
    lua_settop(L, 0);
}

} // namespace
} // namespace tesmo::test
