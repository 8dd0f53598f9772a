// The rich-text classes of module "ccui" through the real Lua stack.

#include "scripting/BindingTestSupport.h"

#include "core/Scene.h"
#include "sprites-text-menus/Label.h"
#include "support/FontTestFolder.h"
#include "support/HeadlessGL.h"
#include "ui/RichElement.h"
#include "ui/RichText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Drives rich texts and their elements from Lua and checks the results in two ways: by the strings
// a script returns, and by the C++ objects behind the script's globals. The tests on the first
// fixture cover arguments, element order and sizes without running a frame themselves. The second
// fixture adds a drawing Director and a font, so its tests can compare label positions, pixels and
// row heights with labels measured on their own. An object that a later call or the C++ side looks
// up again is retained in the script and released at the test's end.
class RichTextBindingsTest : public BindingTest
{
protected:
    // Gives a borrowed pointer to the object behind a Lua global, or null when the global is unset
    // or the object is no T, so callers check before use.
    template <typename T>
    T* globalObject(const char* name)
    {
        lua_getglobal(L, name);
        // The userdata comes back as void*, so it is taken as Ref first and dynamic_cast then
        // finds the T; a direct cast to T would skip the type check.
        auto* ref = static_cast<Ref*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return dynamic_cast<T*>(ref);
    }
};

TEST_F(RichTextBindingsTest, ElementInitStoresTheOpacityModulo256)
{
    // The retain keeps the element for the C++ checks that follow this script; the release at the
    // end balances it.
    run("element = ccui.RichElement:new() element:retain() "
        "initResult = element:init(1, {r = 10, g = 20, b = 30}, 300)");
    EXPECT_EQ("true ccui.RichElement", eval("return tostring(initResult) .. ' ' .. tolua.type(element)"));
    auto* element = globalObject<ui::RichElement>("element");
    ASSERT_NE(element, nullptr);
    // 300 does not fit into a byte: 300 - 256 = 44.
    EXPECT_EQ(element->getOpacity(), 44);
    EXPECT_EQ(element->getTag(), 1);
    EXPECT_EQ(element->getColor(), Color3B(10, 20, 30));
    run("element:release()");
}

TEST_F(RichTextBindingsTest, APlainElementIsSkippedInBothLayoutsWhateverItsType)
{
    ::testing::internal::CaptureStdout();
    // The element is made with new and never initialised. The first formatText lays out in the
    // default mode, the second in a fixed 50 x 50 area; a width of 0 from each shows that the
    // element took no room.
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
    // The font size is left out here. The extra parentheses make the call yield exactly one value,
    // so tostring gets a nil even if create returns nothing at all.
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
    // Pushing first and third and then inserting second at 1 gives first, second, third. Removing
    // second by object leaves first, third; removing index 0, counted from zero, leaves third
    // alone.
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
    // The first protected child holds the nodes that the layout placed, so its children show which
    // elements are left.
    Node* container = richText->getProtectedChildren().at(0);
    ASSERT_EQ(container->getChildrenCount(), 1u);
    EXPECT_EQ(container->getChildren().at(0), globalObject<Node>("thirdNode"));
    run("richText:release()");
}

TEST_F(RichTextBindingsTest, RealSizeAndVerticalSpaceReachTheLayout)
{
    // The height is the node's 30 plus the vertical space of 5, so even a single row counts the
    // space. The script never calls formatText: asking for the size has to be enough.
    EXPECT_EQ("20 35", eval("local r = ccui.RichText:create() r:ignoreContentAdaptWithSize(false) "
                            "r:setContentSize({width = 100, height = 100}) r:setVerticalSpace(5) "
                            "local n = cc.Node:create() n:setContentSize({width = 20, height = 30}) "
                            "r:pushBackElement(ccui.RichElementCustomNode:create(0, {r = 0, g = 0, b = 0}, 255, n)) "
                            "local size = r:getRealSize() return size.width .. ' ' .. size.height"));
    EXPECT_EQ("0.25 1", eval("local r = ccui.RichText:new() r:setAnchorPoint({x = 0.25, y = 1}) "
                             "local a = r:getAnchorPoint() return a.x .. ' ' .. a.y"));
}

// A drawing Director with a TrueType font in the resource folder, and the Lua engine.
class RichTextLinesThroughLuaTest : public FontTestFolder
{
protected:
    // The base comes first because the Director used next is ready only after it. The 2D
    // projection lets layout units be compared with window pixels, and the font's file name
    // becomes a Lua global for the scripts.
    void SetUp() override
    {
        FontTestFolder::SetUp();
        director->setProjection(Director::Projection::_2D);
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        runLua(L, (std::string("font = '") + kFontFile + "'").c_str());
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the script engine goes before the base's own
        // things.
        ScriptEngineManager::getInstance()->removeScriptEngine();
        FontTestFolder::TearDown();
    }

    // The lowest and highest row of the 300 x 200 pixels at the origin, and the leftmost column, where
    // the colour (red or green) has ink; -1 when it has none.
    struct Ink
    {
        int bottom = -1;
        int top = -1;
        int left = -1;
    };
    // The channel must be 0 or 1, since 1 - channel picks the other of the two. White text is
    // passed over because its other channels are high too, and so are faint glyph edges below 100.
    static Ink inkOf(const std::vector<std::uint8_t>& rgba, size_t channel)
    {
        Ink ink;
        for (size_t pixel = 0; pixel * 4 < rgba.size(); ++pixel)
        {
            const std::uint8_t* colour = &rgba[pixel * 4];
            if (colour[channel] < 100 || colour[1 - channel] > 50 || colour[2] > 50)
                continue;
            // The 300 has to match the width of the block that was read: pixel 601 is column 1 of
            // row 2, with rows counted from the bottom.
            const int x = static_cast<int>(pixel % 300);
            const int y = static_cast<int>(pixel / 300);
            // The first pixel with ink replaces the -1, which std::min would otherwise keep; the
            // top needs no such check, as any row is above -1.
            ink.bottom = ink.bottom < 0 ? y : std::min(ink.bottom, y);
            ink.top = std::max(ink.top, y);
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
        }
        return ink;
    }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

// A text with a line feed between two other rows: its first line ends its row, its second line
// starts the next, which the following text shares.
TEST_F(RichTextLinesThroughLuaTest, ALineFeedInsideATextEndsItsRow)
{
    // Only the second and third texts are coloured, so the white rows around them leave no ink to
    // measure. Anchored at the origin, the text fills the 300 x 200 pixels read later, and tag 7
    // lets the C++ side find it.
    runLua(L, "local text = ccui.RichText:create() text:ignoreContentAdaptWithSize(false) "
              "text:setContentSize({width = 300, height = 200}) text:setAnchorPoint({x = 0, y = 0}) "
              "local function add(tag, colour, words) "
              "  text:pushBackElement(ccui.RichElementText:create(tag, colour, 255, words, font, 20)) end "
              "add(1, {r = 255, g = 255, b = 255}, 'above\\n') "
              "add(2, {r = 255, g = 0, b = 0}, 'first line\\nnext') "
              "add(3, {r = 0, g = 255, b = 0}, ' after\\n') "
              "add(4, {r = 255, g = 255, b = 255}, 'below') "
              "local scene = cc.Scene:create() scene:addChild(text, 0, 7) "
              "cc.Director:getInstance():runWithScene(scene)");
    // The frames must run before the checks: runWithScene only queues the scene, and the pixels
    // exist once it is drawn.
    pass();
    pass();
    // One line of the font at 20 pixels, and the width of "next", from labels of their own.
    const float line = Label::createWithTTF("above", kFontFile, 20)->getContentSize().height;
    const float next = Label::createWithTTF("next", kFontFile, 20)->getContentSize().width;
    // With both measures at 0 the expected rows would all coincide, and the comparison would prove
    // nothing.
    ASSERT_GT(line, 20.0f);
    ASSERT_GT(next, 30.0f);
    auto* text = dynamic_cast<ui::RichText*>(director->getRunningScene()->getChildByTag(7));
    ASSERT_NE(text, nullptr);
    // Keyed by the label's string, so the words in the script must differ from each other. The
    // keys expected below hold no line feed: it ends a row and is not part of a label.
    std::map<std::string, Vec2> placed;
    for (Node* child : text->getProtectedChildren().at(0)->getChildren())
    {
        if (auto* label = dynamic_cast<Label*>(child))
            placed[label->getString()] = label->getPosition();
    }
    // Rows from the top of the 200: each one line high.
    const std::map<std::string, Vec2> expected = {{"above", Vec2(0, 200 - line)},
                                                  {"first line", Vec2(0, 200 - 2 * line)},
                                                  {"next", Vec2(0, 200 - 3 * line)},
                                                  {" after", Vec2(next, 200 - 3 * line)},
                                                  {"below", Vec2(0, 200 - 4 * line)}};
    EXPECT_EQ(placed, expected);

    // The red text's ink lies in its two rows; the green one's on the second of them, after "next".
    const std::vector<std::uint8_t> rgba = HeadlessGL::readPixels(0, 0, 300, 200);
    const Ink red = inkOf(rgba, 0);
    const Ink green = inkOf(rgba, 1);
    EXPECT_GE(red.bottom, static_cast<int>(200 - 3 * line));
    EXPECT_LT(red.top, static_cast<int>(200 - line));
    // Ink above the second row's lower edge shows that "first line" was drawn, not just "next"
    // below it.
    EXPECT_GT(red.top, static_cast<int>(200 - 2 * line));
    // A colour without ink gives -1 and fails this lower bound.
    EXPECT_GE(green.bottom, static_cast<int>(200 - 3 * line));
    EXPECT_LT(green.top, static_cast<int>(200 - 2 * line));
    EXPECT_GE(green.left, static_cast<int>(next));
    // The 12 pixels leave room for the space that " after" begins with.
    EXPECT_LT(green.left, static_cast<int>(next) + 12);
}

// Texts a script builds from elements split at every byte (all ASCII), with wrapping off and in a
// 400-wide view, in the system font: every split is as high as one line of the font per row, a blank
// row too; the whole text and the splits beside a line feed are also as wide as its widest line (labels
// of parts of a line round each on its own). Nothing logs.
TEST_F(RichTextLinesThroughLuaTest, ATextSplitIntoElementsGivesTheRowsOfTheWholeText)
{
    // sizes lays out the whole text, then each split in two, and lists every distinct result once,
    // so one differing split adds an entry and fails the comparison. 'Line one\nLine two' has 17
    // bytes and so 16 splits; those after bytes 8 and 9 touch the line feed and are noted with
    // their width too. The prefix 'high ' keeps heights and full sizes apart in the shared seen
    // table.
    runLua(
        L,
        "function layout(parts, wraps) "
        "  local text = ccui.RichText:create() "
        "  if wraps then "
        "    text:ignoreContentAdaptWithSize(false) text:setContentSize({width = 400, height = 300}) end "
        "  for tag, part in ipairs(parts) do "
        "    text:pushBackElement(ccui.RichElementText:create(tag, {r = 255, g = 255, b = 255}, 255, part, "
        "                                                     'DejaVu Sans', 20)) end "
        "  text:formatText() return text:getRealSize() end "
        "function sizes(whole, wraps) "
        "  local found, heights, seen = {}, {}, {} "
        "  local function note(list, value) "
        "    if not seen[value] then seen[value] = true list[#list + 1] = value end end "
        "  local size = layout({whole}, wraps) note(found, size.width .. 'x' .. size.height) "
        "  note(heights, 'high ' .. size.height) "
        "  for at = 1, #whole - 1 do "
        "    size = layout({whole:sub(1, at), whole:sub(at + 1)}, wraps) "
        "    if whole:sub(at, at) == '\\n' or whole:sub(at + 1, at + 1) == '\\n' then "
        "      note(found, size.width .. 'x' .. size.height) end "
        "    note(heights, 'high ' .. size.height) end "
        "  return table.concat(found, ' ') .. ', ' .. table.concat(heights, ' ') end");
    // Measures one line alone. The wider paragraph decides the expected width, which is cut to an
    // int because std::to_string would write a float with six decimals, unlike Lua.
    const auto width = [](const char* line)
    { return Label::createWithSystemFont(line, "DejaVu Sans", 20)->getContentSize().width; };
    // The numbers: "Line one" is 86 wide, a line 24 high.
    const std::string paraWidth =
        std::to_string(static_cast<int>(std::max(width("Para one"), width("Para two"))));
    // Each text is a Lua literal with its quotes. A line feed ends a row and opens none by itself:
    // '\n' is one row of 24, and 'Line one\n' stays at 24, while the blank row between the
    // paragraphs makes 3 x 24 = 72.
    const struct
    {
        const char* text;
        std::string sizes;
    } cases[] = {
        {"'Line one\\nLine two'", "86x48, high 48"},
        {"'Para one\\n\\nPara two'", paraWidth + "x72, high 72"},
        {"'\\n'", "0x24, high 24"},
        {"'\\n\\n'", "0x48, high 48"},
        {"'Line one\\n'", "86x24, high 24"},
    };
    for (const auto& richCase : cases)
    {
        // The words are pasted into the script as Lua booleans.
        for (const char* wraps : {"false", "true"})
        {
            SCOPED_TRACE(std::string(richCase.text) + ", wrapped " + wraps);
            ::testing::internal::CaptureStdout();
            const std::string sizes =
                evalString(L, (std::string("return sizes(") + richCase.text + ", " + wraps + ")").c_str());
            // The capture ends here in each round, since gtest allows only one capture of stdout
            // at a time.
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(sizes, richCase.sizes);
        }
    }
}

} // namespace
} // namespace tesmo::test
