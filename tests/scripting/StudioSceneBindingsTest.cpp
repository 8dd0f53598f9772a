// Scene components and the scene reader reached from scripts under "ccs", and the scenes'
// triggers handed to "__onParseConfig".

#include "scripting/BindingTestSupport.h"

#include "core/Node.h"
#include "editor-support/studio/SceneReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// One row of the expected class layout, from which the test builds its Lua queries.
struct SceneClassFunctions
{
    const char* name;
    // Registry name of the base class, or empty for a class whose base is not checked.
    const char* base;
    // A set iterates in sorted order, so the rows may list names in any order and still match the
    // output of table.sort.
    std::set<std::string> functions;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A function added to or dropped from a binding must be changed here too, 'new'
// included: it is expected for ComController and would be a surplus name for the others.
const std::vector<SceneClassFunctions>& sceneClasses()
{
    static const std::vector<SceneClassFunctions> classes = {
        {"ComAttribute",
         "cc.Component",
         {"getFloat", "getString", "setFloat", "setString", "getBool", "setInt", "parse", "getInt", "setBool",
          "create", "createInstance"}},
        {"ComAudio",
         "cc.Component",
         {"stopAllEffects", "getEffectsVolume", "stopEffect", "getBackgroundMusicVolume", "willPlayBackgroundMusic",
          "setBackgroundMusicVolume", "end", "stopBackgroundMusic", "pauseBackgroundMusic", "isBackgroundMusicPlaying",
          "isLoop", "resumeAllEffects", "pauseAllEffects", "preloadBackgroundMusic", "playBackgroundMusic",
          "playEffect", "preloadEffect", "setLoop", "unloadEffect", "rewindBackgroundMusic", "pauseEffect",
          "resumeBackgroundMusic", "setFile", "setEffectsVolume", "getFile", "resumeEffect", "create",
          "createInstance"}},
        {"ComController", "cc.Component", {"new", "create", "createInstance"}},
        {"ComRender", "cc.Component", {"setNode", "getNode", "create", "createInstance"}},
        {"SceneReader",
         "",
         {"setTarget", "createNodeWithSceneFile", "getAttachComponentType", "getNodeByTag", "destroyInstance",
          "sceneReaderVersion", "getInstance"}},
    };
    return classes;
}

// Keeps scene files in the test's root folder and destroys the shared scene reader after each
// test, so that no scene read by one test can be found by tag in the next.
class StudioSceneBindingsTest : public BindingTest
{
protected:
    void TearDown() override
    {
        studio::SceneReader::destroyInstance();
        BindingTest::TearDown();
    }

    // Creates no folders, so name has to be a plain file name. The stream is a temporary that
    // closes at the end of the statement, which means the file is complete on return.
    void writeResource(const std::string& name, const std::string& text)
    {
        std::ofstream(_root.path() + "/" + name, std::ios::binary) << text;
    }
};

TEST_F(StudioSceneBindingsTest, ClassTablesHoldExactlyTheirFunctionsUnderTheirBases)
{
    for (const SceneClassFunctions& entry : sceneClasses())
    {
        SCOPED_TRACE(entry.name);
        const std::string table = std::string("ccs.") + entry.name;
        std::string expected;
        for (const std::string& name : entry.functions)
            expected += (expected.empty() ? "" : " ") + name;
        // pairs does not follow the metatable, so functions inherited from cc.Component stay out
        // of the list and a class answers for its own ones alone.
        EXPECT_EQ(expected, eval("local t = {} for k, v in pairs(" + table +
                                 ") do if type(v) == 'function' and k:sub(1, 2) ~= '__' then t[#t + 1] = k end end "
                                 "table.sort(t) return table.concat(t, ' ')"));
        // The class must be reachable both as a field of ccs and in the Lua registry under its
        // full name, and both ways must lead to the same table.
        EXPECT_EQ("true", eval("return " + table + " == debug.getregistry()['" + table + "']"));
        const std::string base = *entry.base == '\0' ? "nil" : "debug.getregistry()['" + std::string(entry.base) + "']";
        if (*entry.base != '\0')
        {
            // A class table has its base's table as its metatable, so this checks the inheritance
            // link itself and not just single functions.
            EXPECT_EQ("true", eval("return getmetatable(" + table + ") == " + base));
        }
    }
}

TEST_F(StudioSceneBindingsTest, ComponentsFromScripts)
{
    // A key that was never set gives 0, 0, false and an empty text, or the default when one is
    // passed, here 7. A default of the wrong type, true for a float, makes the call return
    // nothing, which select counts as 0.
    EXPECT_EQ("0 0 false [] 7 0", eval("local a = ccs.ComAttribute:create() "
                                       "return table.concat({a:getInt('k'), a:getFloat('k'), tostring(a:getBool('k')), "
                                       "'[' .. a:getString('k') .. ']', a:getInt('k', 7), "
                                       "select('#', a:getFloat('k', true))}, ' ')"));
    // The integer 5 can be read back as a float as well, so the two getters share what setInt
    // stored.
    EXPECT_EQ("5 5 true yes", eval("local a = ccs.ComAttribute:createInstance() a:setInt('n', 5) a:setBool('b', true) "
                                   "a:setString('s', 'yes') return table.concat({a:getInt('n'), a:getFloat('n'), "
                                   "tostring(a:getBool('b')), a:getString('s')}, ' ')"));
    EXPECT_EQ("ccs.ComAttribute ccs.ComRender ccs.ComRender ccs.ComController ccs.ComAudio",
              eval("return table.concat({tolua.type(ccs.ComAttribute:createInstance()), "
                   "tolua.type(ccs.ComRender:createInstance()), tolua.type(ccs.ComRender:create()), "
                   "tolua.type(ccs.ComController:new()), tolua.type(ccs.ComAudio:createInstance())}, ' ')"));
    // end is a reserved word in Lua, so c:end() would not parse and the function is reached by
    // index. getNode belongs to ComRender and must not show up on ComAudio. Three arguments or a
    // table fit no form of playEffect, and both calls return nothing.
    EXPECT_EQ("true x.wav true 0 0", eval("local c = ccs.ComAudio:create() c:setFile('x.wav') c:setLoop(true) "
                                          "c['end'](c) return table.concat({tostring(c:isLoop()), c:getFile(), "
                                          "tostring(c.getNode == nil), select('#', c:playEffect('a', true, 1)), "
                                          "select('#', c:playEffect({}))}, ' ')"));
    EXPECT_EQ("true", eval("local n = cc.Node:create() local r = ccs.ComRender:create(n, 'r') "
                           "return tostring(r:getNode() == n and r:getName() == 'r')"));
}

TEST_F(StudioSceneBindingsTest, TheReaderIsOneSharedObjectAndHandlesReachTheLiveOne)
{
    // The version is asked of the class and the component type of the handle, so both ways of
    // calling are covered.
    EXPECT_EQ("true 1.0.0.0 0", eval("local a = ccs.SceneReader:getInstance() local b = ccs.SceneReader:getInstance() "
                                     "return tostring(rawequal(a, b)) .. ' ' .. ccs.SceneReader:sceneReaderVersion() "
                                     ".. ' ' .. a:getAttachComponentType()"));
    run("reader = ccs.SceneReader:getInstance() audio = cc.SimpleAudioEngine:getInstance() "
        "ccs.SceneReader:destroyInstance()");
    // After the destroy, the old handle still answers with the values of a reader that has read
    // nothing: type 0 and no node for the tag. The audio handle, fetched before the destroy, goes
    // on working.
    EXPECT_EQ("0 true true", eval("return reader:getAttachComponentType() .. ' ' .. tostring(reader:getNodeByTag(1) "
                                  "== nil) .. ' ' .. tostring(type(audio:getMusicVolume()) == 'number')"));
    EXPECT_EQ("0 0", eval("return select('#', reader:setTarget(function() end)) .. ' ' .. select('#', "
                          "reader:setTarget())"));
}

TEST_F(StudioSceneBindingsTest, TriggersReachScriptsAsCompactJsonAndReadsMayNest)
{
    writeResource("inner.json", R"({"classname": "CCNode", "objecttag": 9})");
    writeResource("outer.json", R"({"classname": "CCNode", "objecttag": 5, "gameobjects": [],
        "Triggers": [{"id": 1, "events": [{"id": 2}], "conditions": [], "actions": [
            {"classname": "A", "dataitems": [{"key": "k", "value": 0.5}]}]}]})");
    run("got = {} function __onParseConfig(kind, text) got[#got + 1] = kind .. ' ' .. text end");
    // The first 5 is the root's objecttag; then comes got[1], made of the kind, 1, and the trigger
    // list. The spaces and line breaks of outer.json are gone, while the order of the keys and the
    // 0.5 are kept.
    EXPECT_EQ("5 1 [{\"id\":1,\"events\":[{\"id\":2}],\"conditions\":[],\"actions\":[{\"classname\":\"A\","
              "\"dataitems\":[{\"key\":\"k\",\"value\":0.5}]}]}]",
              eval("local node = ccs.SceneReader:getInstance():createNodeWithSceneFile('outer.json') "
                   "return node:getTag() .. ' ' .. got[1]"));
    // A handler that disturbs the reader while it is still inside the outer read.
    struct Case
    {
        // Lua statements that become the body of __onParseConfig.
        const char* handler;
        // What the reader then finds by tag 5: the outer scene, or nothing for a new reader.
        const char* found;
    };
    // The nested read uses inner.json, which has no triggers, so it does not call the handler
    // again and the recursion ends there. Its tag is 9, so finding 5 afterwards shows that the
    // finished outer read decides what the reader searches, not the inner one that ran in between.
    for (const Case& c : {Case{"ccs.SceneReader:destroyInstance()", "none"},
                          Case{"ccs.SceneReader:getInstance():createNodeWithSceneFile('inner.json')", "5"},
                          Case{"ccs.SceneReader:getInstance():createNodeWithSceneFile('inner.json') "
                               "ccs.SceneReader:destroyInstance()",
                               "none"}})
    {
        SCOPED_TRACE(c.handler);
        run(std::string("function __onParseConfig(kind, text) ") + c.handler + " end");
        // Whatever the handler did, the outer read must still finish and return its own root, even
        // when the reader was destroyed halfway through.
        EXPECT_EQ("5", eval("local node = ccs.SceneReader:getInstance():createNodeWithSceneFile('outer.json') "
                            "return node:getTag()"));
        // In the two cases that destroy the reader, getInstance makes a new one here, which knows
        // no scene and so finds nothing.
        EXPECT_EQ(c.found, eval("local n = ccs.SceneReader:getInstance():getNodeByTag(5) "
                                "return n and n:getTag() or 'none'"));
    }
    run("__onParseConfig = nil");
}

} // namespace
} // namespace tesmo::test
