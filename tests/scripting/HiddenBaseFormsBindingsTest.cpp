// A generated function that a class declares under the name of a function that one of its bases
// binds by hand, with more forms, would hide those forms from every object of the class: the
// live class tables are walked for such functions, and each one found must hand the calls its
// own forms do not take on to the base.

#include "scripting/BindingTestSupport.h"

#include "scripting/lua-bindings/manual/LuaBindingSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

class HiddenBaseFormsBindingsTest : public BindingTest
{
};

// Every class table in the registry and every base above it, at run time: "found" lists the
// generated functions named as a base's hand-written one, "hidden" those that keep its forms from
// scripts.
TEST_F(HiddenBaseFormsBindingsTest, NoGeneratedFunctionHidesTheFormsOfABasesHandWrittenOne)
{
    run(std::string("registry = debug.getregistry() "
                    "handWritten = registry['") +
        bindings::kHandWritten + "'] or {} takesBaseForms = registry['" + bindings::kTakesBaseForms +
        "'] or {} "
        "found, hidden = {}, {} "
        "for typeName, class in pairs(registry) do "
        "  if type(typeName) == 'string' and typeName:match('^[%w_]+%.[%w_]+$') and type(class) == 'table' "
        "then "
        "    for name, f in pairs(class) do "
        "      if type(f) == 'function' and not handWritten[f] then "
        "        local base = getmetatable(class) "
        "        while base do "
        "          local inBase = rawget(base, name) "
        "          if inBase ~= nil and handWritten[inBase] then "
        "            found[#found + 1] = typeName .. ':' .. name "
        "            if not takesBaseForms[f] then hidden[#hidden + 1] = typeName .. ':' .. name end "
        "            break "
        "          end "
        "          base = getmetatable(base) "
        "        end "
        "      end "
        "    end "
        "  end "
        "end "
        "table.sort(found) table.sort(hidden)");
    EXPECT_NE(eval("local n = 0 for _ in pairs(handWritten) do n = n + 1 end return n"), "0")
        << "the hand-written functions are noted";
    EXPECT_EQ(eval("return table.concat(found, ' ')"),
              "cc.ScrollView:isTouchEnabled cc.ScrollView:setTouchEnabled ccui.RichText:setAnchorPoint");
    EXPECT_EQ(eval("return table.concat(hidden, ' ')"), "");
}

// The forms of "cc.Node", two numbers or one table, on a rich text: its own override places the
// container too, so the text covers the widget from the point given.
TEST_F(HiddenBaseFormsBindingsTest, ARichTextTakesTheAnchorPointAsTwoNumbersOrAsATable)
{
    const struct
    {
        const char* call;
        const char* anchor;
    } cases[] = {
        {"text:setAnchorPoint(0, 0)", "0 0 0 0"},
        {"text:setAnchorPoint(0.25, 1)", "0.25 1 0.25 1"},
        {"text:setAnchorPoint({x = 1, y = 0.5})", "1 0.5 1 0.5"},
        {"text:setAnchorPoint('left')", "0.5 0.5 0.5 0.5"},
        {"text:setAnchorPoint(0)", "0.5 0.5 0.5 0.5"},
        {"text:setAnchorPoint(1, 2, 3)", "0.5 0.5 0.5 0.5"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.call);
        run(std::string("text = ccui.RichText:create() text:ignoreContentAdaptWithSize(false) "
                        "text:setContentSize({width = 100, height = 40}) ") +
            testCase.call);
        EXPECT_EQ(
            eval("local a = text:getAnchorPoint() local c = text:getProtectedChildByTag(-1):getAnchorPoint() "
                 "return a.x .. ' ' .. a.y .. ' ' .. c.x .. ' ' .. c.y"),
            testCase.anchor);
    }
    run("text:setPosition(50, 60) text:setAnchorPoint(0.25, 1)");
    EXPECT_EQ(eval("local box = text:getBoundingBox() return box.x .. ' ' .. box.y .. ' ' .. box.width"),
              "25 20 100");
}

TEST_F(HiddenBaseFormsBindingsTest, ACharacterMapLabelCreatedAsCreateNamesItsCreatorAndItsForms)
{
    EXPECT_EQ(
        eval("local ok, message = pcall(function() return cc.LabelAtlas:create('12', 'digits.png', 8, 8, 48) "
             "end) "
             "return tostring(ok) .. ': ' .. message"),
        "false: cc.LabelAtlas:create is not bound: use cc.LabelAtlas:_create(), cc.LabelAtlas:_create(text, "
        "font definition file) or cc.LabelAtlas:_create(text, character map file, item width, item height, "
        "first character code)");
    EXPECT_EQ(eval("return tolua.type(cc.LabelAtlas:_create())"), "cc.LabelAtlas");
}

} // namespace
} // namespace tesmo::test
