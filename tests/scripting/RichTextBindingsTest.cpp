// The rich-text classes of module "ccui" through the real Lua stack.

#include "scripting/BindingTestSupport.h"

#include "ui/RichElement.h"
#include "ui/RichText.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

class RichTextBindingsTest : public BindingTest
{
protected:
    template <typename T>
    T* globalObject(const char* name)
    {
        lua_getglobal(L, name);
        auto* ref = static_cast<Ref*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return dynamic_cast<T*>(ref);
    }
};

TEST_F(RichTextBindingsTest, ElementInitStoresTheOpacityModulo256)
{
    run("element = ccui.RichElement:new() element:retain() "
        "initResult = element:init(1, {r = 10, g = 20, b = 30}, 300)");
    EXPECT_EQ("true ccui.RichElement", eval("return tostring(initResult) .. ' ' .. tolua.type(element)"));
    auto* element = globalObject<ui::RichElement>("element");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getOpacity(), 44);
    EXPECT_EQ(element->getTag(), 1);
    EXPECT_EQ(element->getColor(), Color3B(10, 20, 30));
    run("element:release()");
}

TEST_F(RichTextBindingsTest, APlainElementIsSkippedInBothLayoutsWhateverItsType)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ("0 0", eval("local text = ccui.RichText:create() text:pushBackElement(ccui.RichElement:new()) "
                          "text:formatText() local oneRow = text:getRealSize().width "
                          "text:ignoreContentAdaptWithSize(false) text:setContentSize({width = 50, height = 50}) "
                          "text:formatText() return oneRow .. ' ' .. text:getRealSize().width"));
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("it is no text element"), std::string::npos) << output;
}

TEST_F(RichTextBindingsTest, ElementCreatorsNeedEveryArgument)
{
    EXPECT_EQ("ccui.RichElementText",
              eval("return tolua.type(ccui.RichElementText:create(1, {r = 0, g = 0, b = 0}, 255, 'a', 'f', 12))"));
    EXPECT_EQ("nil", eval("return tostring((ccui.RichElementText:create(1, {r = 0, g = 0, b = 0}, 255, 'a', 'f')))"));
    EXPECT_EQ("ccui.RichElementImage",
              eval("return tolua.type(ccui.RichElementImage:create(1, {r = 0, g = 0, b = 0}, 255, 'a.png'))"));
    EXPECT_EQ("ccui.RichElementCustomNode",
              eval("return tolua.type(ccui.RichElementCustomNode:create(1, {r = 0, g = 0, b = 0}, 255, "
                   "cc.Node:create()))"));
    EXPECT_EQ("true", eval("return ccui.RichElementText:new():init(2, {r = 0, g = 0, b = 0}, 9, 't', 'f', 3)"));
}

TEST_F(RichTextBindingsTest, RemoveElementTakesAnElementOrAnIndex)
{
    run("richText = ccui.RichText:create() richText:retain() "
        "richText:ignoreContentAdaptWithSize(false) richText:setContentSize({width = 100, height = 100}) "
        "local c = {r = 0, g = 0, b = 0} "
        "first = ccui.RichElementCustomNode:create(1, c, 255, cc.Node:create()) "
        "second = ccui.RichElementCustomNode:create(2, c, 255, cc.Node:create()) "
        "thirdNode = cc.Node:create() third = ccui.RichElementCustomNode:create(3, c, 255, thirdNode) "
        "richText:pushBackElement(first) richText:pushBackElement(third) richText:insertElement(second, 1) "
        "richText:removeElement(second) richText:removeElement(0) richText:formatText()");
    auto* richText = globalObject<ui::RichText>("richText");
    ASSERT_NE(richText, nullptr);
    Node* container = richText->getProtectedChildren().at(0);
    ASSERT_EQ(container->getChildrenCount(), 1u);
    EXPECT_EQ(container->getChildren().at(0), globalObject<Node>("thirdNode"));
    run("richText:release()");
}

TEST_F(RichTextBindingsTest, RealSizeAndVerticalSpaceReachTheLayout)
{
    EXPECT_EQ("20 35", eval("local r = ccui.RichText:create() r:ignoreContentAdaptWithSize(false) "
                            "r:setContentSize({width = 100, height = 100}) r:setVerticalSpace(5) "
                            "local n = cc.Node:create() n:setContentSize({width = 20, height = 30}) "
                            "r:pushBackElement(ccui.RichElementCustomNode:create(0, {r = 0, g = 0, b = 0}, 255, n)) "
                            "local size = r:getRealSize() return size.width .. ' ' .. size.height"));
    EXPECT_EQ("0.25 1", eval("local r = ccui.RichText:new() r:setAnchorPoint({x = 0.25, y = 1}) "
                             "local a = r:getAnchorPoint() return a.x .. ' ' .. a.y"));
}

} // namespace
} // namespace tesmo::test
