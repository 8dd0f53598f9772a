// A script running a grid action (or StopGrid, ReuseGrid) on a node that is no NodeGrid hears
// once, for each kind of node and of action, that it changes nothing there and that grid
// effects run on a cc.NodeGrid; on a NodeGrid the same actions say nothing and change the
// picture. The actions are every action class the "cc" binding tables declare in effects/, so a
// new one is tested as it is bound.

#include "core/ScriptEngineManager.h"
#include "effects/GridTestSupport.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

// One bound action class of the effects: its kind, how a script makes one, and whether it is
// a grid action (with a duration and a picture of its own) rather than an instant.
struct BoundGridActionKind
{
    std::string kind;
    std::string make;
    bool animates = false;
};

// The script's argument for one parameter type of a creator; the first float is the duration.
std::string scriptArgument(const std::string& type, bool first)
{
    if (type == "float")
        return first ? "1" : "30";
    if (type == "Size")
        return "{width = 8, height = 8}";
    if (type == "Vec2")
        return "{x = 100, y = 90}";
    if (type == "bool")
        return "true";
    return "3"; // int, uint: waves, twirls, ranges, seeds, counts
}

std::string firstMatch(const std::string& text, const char* pattern)
{
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : std::string();
}

// Every class of module "cc" whose header lies in effects/ and that derives from cc.Action,
// with a creator; read from the binding tables.
std::vector<BoundGridActionKind> boundGridActionKinds()
{
    const std::filesystem::path tables =
        std::filesystem::path(TESMO_SAMPLE_RESOURCES).parent_path().parent_path() /
        "engine/scripting/lua-bindings/auto/tables";
    std::map<std::string, std::string> baseOf;
    std::map<std::string, std::string> tableOf;
    for (const auto& entry : std::filesystem::directory_iterator(tables))
    {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string kind = firstMatch(text.str(), "\"class\": \"(\\w+)\"");
        if (kind.empty())
            continue;
        baseOf["cc." + kind] = firstMatch(text.str(), "\"base\": \"([\\w.]+)\"");
        tableOf[kind] = text.str();
    }
    const auto derivesFrom = [&](std::string luaClass, const std::string& ancestor)
    {
        for (int depth = 0; depth < 64 && !luaClass.empty(); ++depth, luaClass = baseOf[luaClass])
            if (luaClass == ancestor)
                return true;
        return false;
    };
    std::vector<BoundGridActionKind> kinds;
    for (const auto& [kind, table] : tableOf)
    {
        const std::string header = firstMatch(table, "\"headers\": \\[\"([^\"]+)\"");
        const std::string luaClass = "cc." + kind;
        if (header.rfind("effects/", 0) != 0 || !derivesFrom(luaClass, "cc.Action"))
            continue;
        std::smatch creator;
        const std::regex firstForm(
            "\"lua\": \"create\"[^\\n]*?\"forms\": \\[\\{(?:\"args\": \\[([^\\]]*)\\])?");
        if (!std::regex_search(table, creator, firstForm))
            continue;
        std::string arguments;
        const std::string types = creator[1].str();
        const std::regex typeName("\"(\\w+)\"");
        for (auto type = std::sregex_iterator(types.begin(), types.end(), typeName);
             type != std::sregex_iterator(); ++type)
            arguments +=
                (arguments.empty() ? "" : ", ") + scriptArgument((*type)[1].str(), arguments.empty());
        kinds.push_back(
            {kind, luaClass + ":create(" + arguments + ")", derivesFrom(luaClass, "cc.GridAction")});
    }
    return kinds;
}

class GridActionTargetBindingsTest : public GridViewTest
{
protected:
    static constexpr int kRuns = 3;

    void SetUp() override
    {
        GridViewTest::SetUp();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        // Blocks away from the window's middle, so that moving a vertex in depth only, which
        // moves it on screen along the line from the middle, shows too.
        runLua(L, "local scene = cc.Scene:create() "
                  "plain = cc.Node:create() scene:addChild(plain) "
                  "sprite = cc.Sprite:create() scene:addChild(sprite) "
                  "grid = cc.NodeGrid:create() scene:addChild(grid) "
                  "local blocks = {{255, 0, 0, 0, 0, 256, 256}, {0, 255, 0, 20, 30, 100, 70}, "
                  "                {0, 0, 255, 150, 140, 70, 90}} "
                  "for _, b in ipairs(blocks) do "
                  "  local block = cc.LayerColor:create({r = b[1], g = b[2], b = b[3], a = 255}, b[6], b[7]) "
                  "  block:setPosition(b[4], b[5]) "
                  "  grid:addChild(block) "
                  "end "
                  "cc.Director:getInstance():runWithScene(scene)");
        for (int frame = 0; frame < 3; ++frame)
            pass();
        flatPicture = HeadlessGL::readPixels(0, 0, static_cast<int>(kSide), static_cast<int>(kSide));
    }

    void TearDown() override
    {
        ScriptEngineManager::getInstance()->removeScriptEngine();
        GridViewTest::TearDown();
    }

    // Runs the action kRuns times on the node, a few frames apart.
    void runRepeatedly(const BoundGridActionKind& action, const std::string& node)
    {
        for (int run = 0; run < kRuns; ++run)
        {
            runLua(L, (node + ":runAction(" + action.make + ")").c_str());
            pass();
            pass();
        }
    }

    std::string logOfRunning(const BoundGridActionKind& action, const std::string& node)
    {
        ::testing::internal::CaptureStdout();
        runRepeatedly(action, node);
        return ::testing::internal::GetCapturedStdout();
    }

    static std::string lineFor(const std::string& node, const std::string& action)
    {
        return "tesmo: GridAction: " + action + " changes nothing on the " + node +
               " it runs on; grid effects run on a cc.NodeGrid (add the " + node +
               " to one and run the action on the cc.NodeGrid)\n";
    }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
    std::vector<std::uint8_t> flatPicture;
};

TEST_F(GridActionTargetBindingsTest, TheTablesBindTheGridActionsAndTheirInstants)
{
    std::vector<std::string> kinds;
    for (const BoundGridActionKind& action : boundGridActionKinds())
        kinds.push_back(action.kind);
    for (const char* expected :
         {"Waves3D", "Shaky3D", "PageTurn3D", "FadeOutBLTiles", "SplitCols", "StopGrid", "ReuseGrid"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), expected), kinds.end()) << expected;
    for (const char* abstract : {"GridAction", "Grid3DAction", "TiledGrid3DAction"})
        EXPECT_EQ(std::find(kinds.begin(), kinds.end(), abstract), kinds.end()) << abstract;
}

TEST_F(GridActionTargetBindingsTest, EachKindOfNodeAndActionIsToldOnceThatGridEffectsRunOnANodeGrid)
{
    for (const BoundGridActionKind& action : boundGridActionKinds())
    {
        SCOPED_TRACE(action.make);
        for (const auto& [node, kind] : {std::pair{"plain", "Node"}, std::pair{"sprite", "Sprite"}})
            EXPECT_EQ(logOfRunning(action, node), lineFor(kind, action.kind)) << node;
        runLua(L, "plain:stopAllActions() sprite:stopAllActions()");
    }
}

TEST_F(GridActionTargetBindingsTest, OnANodeGridTheActionsSayNothingAndTheGridActionsMoveThePicture)
{
    for (const BoundGridActionKind& action : boundGridActionKinds())
    {
        SCOPED_TRACE(action.make);
        ::testing::internal::CaptureStdout();
        runRepeatedly(action, "grid");
        if (action.animates)
        {
            // A third of the way through the newest run, away from the times where a wave or a
            // jump passes through flat.
            for (int frame = 0; frame < 16; ++frame)
                pass();
            EXPECT_NE(HeadlessGL::readPixels(0, 0, static_cast<int>(kSide), static_cast<int>(kSide)),
                      flatPicture);
        }
        runLua(L, "grid:stopAllActions() grid:runAction(cc.StopGrid:create())");
        pass();
        EXPECT_EQ(HeadlessGL::readPixels(0, 0, static_cast<int>(kSide), static_cast<int>(kSide)), flatPicture)
            << "StopGrid shows the flat picture again";
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    }
}

} // namespace
} // namespace tesmo::test
