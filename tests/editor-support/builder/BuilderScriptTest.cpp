// Scripts load Builder documents through cc.CCBProxy, cc.CCBReader and cc.CCBAnimationManager,
// through the real Lua stack.

#include "scripting/BindingTestSupport.h"

#include "editor-support/builder/CCBAnimationManager.h"
#include "editor-support/builder/CCBReader.h"
#include "extensions/ControlButton.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "support/CcbiWriter.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

// Runs short Lua scripts against the Builder bindings and compares the text they return with what
// is expected. SetUp writes two documents, one nested in the other, and leaves a proxy and a
// reader as Lua globals that the tests build on. Most checks stay in Lua; the callback test also
// fetches a node into C++ to look up its handlers, and the keyframe test steps the director so
// that a sequence really runs. This helper builds the node records from which the documents are
// made.
CcbiNode scriptNode(const std::string& className, std::vector<CcbiProperty> properties = {})
{
    CcbiNode node;
    node.className = className;
    node.properties = std::move(properties);
    return node;
}

// Each test gets a newly written pair of documents and new proxy and reader globals.
class BuilderScriptTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // The nested document; having a root of its own, it gives the outer read a second
        // animation manager.
        CcbiDocument part;
        part.jsControlled = true;
        part.root = scriptNode("CCNode");
        write("part.ccbi", part);

        CcbiDocument document;
        document.jsControlled = true;
        // One second long, with a callback keyframe at 0.5 s. Its name and its target type 1
        // together form the key '1:onDone' that scripts use.
        document.sequences = {CcbiSequence(1.0f, "Intro", 0, -1, {{0.5f, "onDone", 1}})};
        // No sequence has the id -1, so loading starts nothing and the tests choose when Intro
        // runs.
        document.autoPlay = -1;
        // Gives sequence 0 something to animate, from x = 0 to 10 over its full second.
        CcbiNode mover = scriptNode("CCNode", {{ccbi::Position, "position", ccbi::position(0, 0)}});
        mover.animated[0] = {
            {"position", ccbi::Position, {{0.0f, ccbi::pair(0, 0)}, {1.0f, ccbi::pair(10, 0)}}}};
        document.root = scriptNode("CCLayer");
        // The order matters: scripts address these children as 1 to 5 and C++ as 0 to 4. The menu
        // item is child 2 in Lua and at(1) in C++, the button child 4 and at(3).
        document.root.children = {
            mover, scriptNode("CCMenuItemImage"), scriptNode("CCLayerGradient"),
            scriptNode("CCControlButton"),
            scriptNode("CCBFile", {{ccbi::CCBFile, "ccbFile", ccbi::text("part.ccbi")}})};
        write("doc.ccbi", document);
        // Not declared local, so later scripts in the same test can use both.
        run("proxy = cc.CCBProxy:create(); reader = proxy:createCCBReader()");
    }

    // A failed assertion leaves only this helper and not its caller; the test is marked as failed
    // and goes on.
    void write(const std::string& name, const CcbiDocument& document)
    {
        ASSERT_TRUE(writeCcbiFile(_root / name, document.encode()));
    }
};

TEST_F(BuilderScriptTest, ClassTablesHoldTheirFunctions)
{
    // The lists are exact: a function added to a binding fails the test just as a lost one does,
    // so a change to a class table needs a change here.
    const std::vector<std::string> reader = {"new",
                                             "setResolutionScale",
                                             "addOwnerOutletName",
                                             "setCCBRootPath",
                                             "getCCBRootPath",
                                             "readUTF8",
                                             "addDocumentCallbackControlEvents",
                                             "addOwnerCallbackControlEvents",
                                             "addOwnerOutletNode",
                                             "getOwnerCallbackNames",
                                             "getOwnerOutletNames",
                                             "getOwnerCallbackControlEvents",
                                             "getOwnerCallbackNodes",
                                             "getOwnerOutletNodes",
                                             "getNodesWithAnimationManagers",
                                             "getAnimationManagersForNodes",
                                             "readSoundKeyframesForSeq",
                                             "readCallbackKeyframesForSeq",
                                             "setActionManager",
                                             "getActionManager",
                                             "load"};
    const std::vector<std::string> manager = {"new",
                                              "init",
                                              "debug",
                                              "getDocumentControllerName",
                                              "getLastCompletedSequenceName",
                                              "getRunningSequenceName",
                                              "setDocumentControllerName",
                                              "addDocumentOutletName",
                                              "addDocumentCallbackName",
                                              "runAnimationsForSequenceNamed",
                                              "setAutoPlaySequenceId",
                                              "addDocumentCallbackControlEvents",
                                              "getAutoPlaySequenceId",
                                              "getSequenceId",
                                              "getSequenceDuration",
                                              "runAnimationsForSequenceNamedTweenDuration",
                                              "runAnimationsForSequenceIdTweenDuration",
                                              "setRootNode",
                                              "addDocumentOutletNode",
                                              "addDocumentCallbackNode",
                                              "getRootNode",
                                              "moveAnimationsFromNode",
                                              "setBaseValue",
                                              "setObject",
                                              "getRootContainerSize",
                                              "setRootContainerSize",
                                              "getContainerSize",
                                              "getDocumentCallbackNames",
                                              "getDocumentOutletNames",
                                              "getDocumentCallbackControlEvents",
                                              "getKeyframeCallbacks",
                                              "getDocumentOutletNodes",
                                              "getDocumentCallbackNodes",
                                              "getSequences",
                                              "setSequences",
                                              "actionForSoundChannel",
                                              "actionForCallbackChannel",
                                              "setCallFuncForLuaCallbackNamed"};
    const std::vector<std::string> proxy = {"create", "createCCBReader", "readCCBFromFile", "getNodeTypeName",
                                            "setCallback"};
    for (const auto& [className, names] :
         {std::pair{"CCBReader", reader}, std::pair{"CCBAnimationManager", manager}, std::pair{"CCBProxy", proxy}})
    {
        // Sorted in a copy, so the lists above may keep any order.
        std::vector<std::string> expected = names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, ownFunctions(className)) << className;
    }
}

TEST_F(BuilderScriptTest, TheProxyReadsDocumentsAndNamesTheirNodes)
{
    // The name is given without .ccbi, which the read has to add.
    run("root = proxy:readCCBFromFile('doc', reader)");
    EXPECT_EQ("5", eval("return root:getChildrenCount()"));
    EXPECT_EQ("cc.Layer", eval("return proxy:getNodeTypeName(root)"));
    EXPECT_EQ("cc.MenuItemImage", eval("return proxy:getNodeTypeName(root:getChildren()[2])"));
    EXPECT_EQ("cc.LayerGradient", eval("return proxy:getNodeTypeName(root:getChildren()[3])"));
    EXPECT_EQ("cc.ControlButton", eval("return proxy:getNodeTypeName(root:getChildren()[4])"));
    // A plain node is none of the types the proxy names, and it gets this fixed text rather than
    // nil.
    EXPECT_EQ("No Support", eval("return proxy:getNodeTypeName(cc.Node:create())"));
    EXPECT_EQ("nil", eval("return proxy:readCCBFromFile('', reader)"));

    // Both documents' managers, keyed 1 and 2.
    EXPECT_EQ("2", eval("return #reader:getAnimationManagersForNodes()"));
    // Both entries are checked as well as the count, so the keys must be exactly 1 and 2.
    EXPECT_EQ("true", eval("return reader:getAnimationManagersForNodes()[1] ~= nil and "
                           "reader:getAnimationManagersForNodes()[2] ~= nil"));
    EXPECT_EQ("0", eval("return #reader:getActionManager():getSequences()"));
}

TEST_F(BuilderScriptTest, TheProxyIsTheOwnerUnlessTheFlagSaysOtherwise)
{
    // A nested document's owner outlet reaches the outer reader only when the read has no owner.
    CcbiDocument outlet;
    // The root asks to be an outlet of the owner, target 2, under the name fromPart.
    outlet.jsControlled = true;
    outlet.root = scriptNode("CCNode");
    outlet.root.memberTarget = 2;
    outlet.root.memberName = "fromPart";
    write("outlet.ccbi", outlet);
    CcbiDocument owned;
    owned.jsControlled = true;
    owned.root = scriptNode("CCNode");
    // The outer document has no outlet itself, so any name the reader reports came from the nested
    // one.
    owned.root.children = {scriptNode("CCBFile", {{ccbi::CCBFile, "ccbFile", ccbi::text("outlet.ccbi")}})};
    write("owned.ccbi", owned);
    struct Case
    {
        const char* arguments;
        const char* results;
        const char* outlets;
    };
    // With two arguments, or with true, the proxy is the owner and the reader lists no outlet.
    // With false or an explicit nil there is no owner and fromPart appears, so passing nil differs
    // from leaving the argument out. One or four arguments return nothing.
    for (const Case& c : {Case{"'owned', r", "1", ""}, Case{"'owned', r, true", "1", ""},
                          Case{"'owned', r, false", "1", "fromPart"}, Case{"'owned', r, nil", "1", "fromPart"},
                          Case{"'owned'", "0", ""}, Case{"'owned', r, false, 1", "0", ""}})
    {
        SCOPED_TRACE(c.arguments);
        // A new reader for each case, or names collected earlier would show up again.
        run("r = proxy:createCCBReader()");
        // select('#') counts the returned values, which tells no value from a returned nil.
        EXPECT_EQ(c.results, eval(std::string("return select('#', proxy:readCCBFromFile(") + c.arguments + "))"));
        EXPECT_EQ(c.outlets, eval("return table.concat(r:getOwnerOutletNames(), ',')"));
    }
}

TEST_F(BuilderScriptTest, SetCallbackGivesEachHandlerTypeItsOwnFunction)
{
    // The number is a set of event bits: 1 + 256 registers one function for two events of the
    // button. For the menu item the same 256 ends up as its click handler.
    run("root = proxy:readCCBFromFile('doc', reader); button = root:getChildren()[4]; "
        "item = root:getChildren()[2]; "
        "proxy:setCallback(button, function() end, 1 + 256); proxy:setCallback(item, function() end, 256)");
    Node* root = nullptr;
    lua_getglobal(L, "root");
    // Handlers are stored per object, so the test needs the C++ node behind the Lua global.
    luaval_to_object<Node>(L, -1, "cc.Node", &root);
    // Takes the global off again to leave the Lua stack balanced.
    lua_pop(L, 1);
    ASSERT_NE(nullptr, root);
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    Node* button = root->getChildren().at(3);
    const int touchDown = handlers->getObjectHandler(button, ScriptHandlerMgr::HandlerType::ControlTouchDown);
    // 256 is 1 shifted left by 8, so its handler type lies 8 after the one for bit 1.
    const int valueChanged = handlers->getObjectHandler(
        button, static_cast<ScriptHandlerMgr::HandlerType>(
                    static_cast<int>(ScriptHandlerMgr::HandlerType::ControlTouchDown) + 8));
    EXPECT_NE(0, touchDown);
    EXPECT_NE(0, valueChanged);
    // Separate references mean that one handler can be removed without releasing the function
    // under the other.
    EXPECT_NE(touchDown, valueChanged) << "each type holds its own reference";
    EXPECT_NE(
        0, handlers->getObjectHandler(root->getChildren().at(1), ScriptHandlerMgr::HandlerType::MenuClicked));
}

TEST_F(BuilderScriptTest, LoadReadsWithOneToThreeArguments)
{
    EXPECT_EQ("5", eval("return reader:load('doc'):getChildrenCount()"));
    // A reader made from another one can load on its own.
    EXPECT_EQ("5", eval("return cc.CCBReader:new(reader):load('doc', proxy):getChildrenCount()"));
    // A size table with only a width is accepted.
    EXPECT_EQ("5", eval("return proxy:createCCBReader():load('doc', nil, {width = 100})"
                        ":getChildrenCount()"));
    // A number is no size, so the call returns no value at all, as it does without arguments.
    EXPECT_EQ("0", eval("return select('#', proxy:createCCBReader():load('doc', nil, 5))"));
    EXPECT_EQ("0", eval("return select('#', reader:load())"));

    // The root path goes along with the copy; making a reader from nil instead leaves it empty.
    run("reader:setCCBRootPath('ui/'); copy = cc.CCBReader:new(reader)");
    EXPECT_EQ("ui/", eval("return copy:getCCBRootPath()"));
    EXPECT_EQ("", eval("return cc.CCBReader:new(nil):getCCBRootPath()"));
    // Called with a missing or nil argument, these answer with a plain default.
    EXPECT_EQ("false", eval("return cc.CCBReader:new():readSoundKeyframesForSeq(nil)"));
    EXPECT_EQ("", eval("return cc.CCBReader:new():readUTF8()"));

    // A nil manager changes nothing: the next load still has one.
    run("fresh = proxy:createCCBReader(); fresh:setActionManager(nil)");
    EXPECT_EQ("5", eval("return fresh:load('doc'):getChildrenCount()"));
}

TEST_F(BuilderScriptTest, KeyframeCallbacksRunScriptFunctionsWhileTheLayerTakesTouches)
{
    // The function is registered under its key before Intro starts, and the scene is running by
    // then, so the actions are stepped.
    run("calls = 0; root = proxy:readCCBFromFile('doc', reader); "
        "manager = reader:getActionManager(); "
        "manager:setCallFuncForLuaCallbackNamed(cc.CallFunc:create(function() calls = calls + 1 end), "
        "'1:onDone'); "
        "scene = cc.Scene:create(); scene:addChild(root); cc.Director:getInstance():runWithScene(scene); "
        "manager:runAnimationsForSequenceNamed('Intro'); "
        "tolua.cast(root, 'cc.Layer'):setTouchEnabled(true)");
    EXPECT_EQ("Intro", eval("return manager:getRunningSequenceName()"));
    // Stops at the first call. The keyframe at 0.5 s is about 30 frames away at 1/60 s each; if it
    // never fires, the limit of 45 ends the loop and the next check fails.
    for (int frame = 0; frame < 45 && eval("return calls") == "0"; ++frame)
        director->mainLoop();
    EXPECT_EQ("1", eval("return calls"));
    EXPECT_EQ("true", eval("return tolua.cast(root, 'cc.Layer'):isTouchEnabled()"));

    // Emptied mid-run: the completion still names the sequence and chains nothing.
    run("manager:setSequences({cc.Node:create()})");
    EXPECT_EQ("0", eval("return #manager:getSequences()"));
    // Carries the run past the full second, where the completion looks at a list that no longer
    // holds its sequence.
    for (int frame = 0; frame < 60; ++frame)
        director->mainLoop();
    EXPECT_EQ("Intro", eval("return manager:getLastCompletedSequenceName()"));
    EXPECT_EQ("nil", eval("return manager:getRunningSequenceName()"));
    // With the list empty the name matches no sequence, and the call still has to return.
    run("manager:runAnimationsForSequenceNamed('Intro')");
}

} // namespace
} // namespace tesmo::test
