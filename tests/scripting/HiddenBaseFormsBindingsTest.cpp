// A function, generated or hand-written, that a class declares under the name of a function that
// one of its bases binds by hand, with more forms, would hide those forms from every object of the
// class: the live class tables are walked for such functions, and each one found must hand the
// calls its own forms do not take on to the base.

#include "scripting/BindingTestSupport.h"
#include "scripting/ScriptTouchFixtures.h"

#include "scripting/lua-bindings/manual/LuaBindingSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace tesmo::test
{
namespace
{

// Every class table in the registry and every base above it, at run time: "found" lists as
// "class:name" the functions of one kind, generated or hand-written, named as a hand-written
// function of a base (the nearest up the chain), "hidden" those not noted as handing the calls
// their own forms do not take on to the base.
std::string baseFormsWalk(bool ownHandWritten)
{
    return std::string("registry = debug.getregistry() "
                       "handWritten = registry['") +
           bindings::kHandWritten + "'] or {} local takesBaseForms = registry['" + bindings::kTakesBaseForms +
           "'] or {} "
           "local ownHandWritten = " +
           (ownHandWritten ? "true" : "false") +
           " found, hidden = {}, {} "
           "for typeName, class in pairs(registry) do "
           "  if type(typeName) == 'string' and typeName:match('^[%w_]+%.[%w_]+$') "
           "     and type(class) == 'table' then "
           "    for name, f in pairs(class) do "
           "      if type(f) == 'function' and (handWritten[f] ~= nil) == ownHandWritten then "
           "        local base = getmetatable(class) "
           "        while base do "
           "          local inBase = rawget(base, name) "
           "          if inBase ~= nil and inBase ~= f and handWritten[inBase] then "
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
           "table.sort(found) table.sort(hidden)";
}

class HiddenBaseFormsBindingsTest : public BindingTest
{
};

TEST_F(HiddenBaseFormsBindingsTest, NoGeneratedFunctionHidesTheFormsOfABasesHandWrittenOne)
{
    run(baseFormsWalk(false));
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

// Scripts find a running scene in `scene`, and what their handlers heard in `logged()`.
class HiddenHandWrittenFormsBindingsTest : public RunningSceneBindingTest
{
protected:
    std::set<std::string> found()
    {
        run(baseFormsWalk(true));
        std::set<std::string> names;
        std::istringstream list(eval("return table.concat(found, ' ')"));
        for (std::string name; list >> name;)
            names.insert(name);
        return names;
    }
};

// The same for hand-written functions over a base's hand-written ones.
TEST_F(HiddenHandWrittenFormsBindingsTest, NoHandWrittenFunctionHidesTheFormsOfABasesHandWrittenOne)
{
    EXPECT_FALSE(found().empty());
    EXPECT_EQ(eval("return table.concat(hidden, ' ')"), "");
}

// Every function the walk finds, called on an object of its class in the forms of its base's
// function: each form reaches what the base's function does with it, the class's own forms
// still work, and a row is kept for every function found.
TEST_F(HiddenHandWrittenFormsBindingsTest, EachFormOfTheBasesFunctionWorksOnAnObjectOfTheClass)
{
    const std::string scrollView = "v = cc.ScrollView:create({width = 100, height = 100}) "
                                   "v:setContentSize({width = 100, height = 500}) v:setDelegate() ";
    // Twenty cells of 40, so that the table scrolls.
    const std::string tableView = "v = cc.TableView:create({width = 100, height = 100}) "
                                  "v:registerScriptHandler(function() return 40, 100 end, 6) "
                                  "v:registerScriptHandler(function(view) "
                                  "  return view:dequeueCell() or cc.TableViewCell:create() end, 7) "
                                  "v:registerScriptHandler(function() return 20 end, 8) v:reloadData() ";
    const std::string lifeCycle = "v:registerScriptHandler(function(event) note(event) end) ";
    const std::string scrollHandler = "v:registerScriptHandler(function() note('scroll') end, 0) ";
    const std::string onStage = "scene:addChild(v) v:setContentOffset({x = 0, y = -10}) v:removeFromParent()";
    const struct
    {
        const char* function;
        std::string script;
        const char* heard;
        // Frames drawn after the script, and what runs then.
        int frames = 0;
        std::string after = "";
    } cases[] = {
        // (function): a node's enter and exit handler, beside the scroll handler of (function, 0).
        {"cc.ScrollView:registerScriptHandler", scrollView + lifeCycle + scrollHandler + onStage,
         "enter enterTransitionFinish scroll exitTransitionStart exit cleanup"},
        {"cc.TableView:registerScriptHandler",
         tableView + "v:setDelegate() " + lifeCycle + scrollHandler + onStage,
         "enter enterTransitionFinish scroll exitTransitionStart exit cleanup"},
        // (): the node's handler goes, the scroll handler stays.
        {"cc.ScrollView:unregisterScriptHandler",
         scrollView + lifeCycle + scrollHandler + "v:unregisterScriptHandler() " + onStage, "scroll"},
        {"cc.TableView:unregisterScriptHandler",
         tableView + "v:setDelegate() " + lifeCycle + scrollHandler + "v:unregisterScriptHandler() " +
             onStage,
         "scroll"},
        // (): the scroll view's only form, which the table's delegate takes with the cells' events.
        {"cc.TableView:setDelegate", tableView + scrollHandler + "v:setDelegate() " + onStage, "scroll"},
        // (function): the list's own events; its scroll events come to addScrollViewEventListener.
        {"ccui.ListView:addEventListener",
         "v = ccui.ListView:create() v:setContentSize({width = 100, height = 100}) "
         "for i = 1, 4 do local item = ccui.Layout:create() item:setContentSize({width = 100, height = 100}) "
         "  v:pushBackCustomItem(item) end "
         "local seen = {} local function once(text) if not seen[text] then seen[text] = true note(text) end "
         "end "
         "v:addEventListener(function() once('list') end) "
         "v:addScrollViewEventListener(function() once('scroll') end) "
         "scene:addChild(v) v:scrollToBottom(0.05, false)",
         "scroll", 10, "v:removeFromParent()"},
    };
    std::set<std::string> rows;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.function);
        rows.insert(testCase.function);
        run("log = {} " + testCase.script);
        for (int frame = 0; frame < testCase.frames; ++frame)
            director->mainLoop();
        run(testCase.after);
        EXPECT_EQ(eval("return logged()"), testCase.heard);
    }
    EXPECT_EQ(found(), rows) << "a row for every hand-written function named as a base's hand-written one";
}

} // namespace
} // namespace tesmo::test
