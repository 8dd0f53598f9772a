// Every scene transition keeps what the scenes clip: each kind, made through module "cc" from the
// list of bound classes, runs between two scenes holding a clipped node, read back mid-way.

#include "core/ScriptEngineManager.h"
#include "effects/Grid3D.h"
#include "effects/NodeGrid.h"
#include "effects/TransitionCrossFade.h"
#include "effects/TransitionFixtures.h"
#include "effects/TransitionProgressVertical.h"
#include "renderer/ClippingNode.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/StencilShapes.h"
#include "ui/Layout.h"
#include "ui/ListView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Window rectangles of the clip boxes, 300 x 200 each and apart: what both show adds up.
struct Box
{
    int left, bottom, right, top;
};
constexpr Box kOutBox{20, 700, 320, 900};
constexpr Box kInBox{320, 300, 620, 500};
constexpr int kBoxArea = 300 * 200;

// The classes bound to scripts whose base chain reaches TransitionScene, that class included.
std::set<std::string> transitionClasses()
{
    const std::filesystem::path tables = std::filesystem::path(TESMO_SAMPLE_RESOURCES).parent_path().parent_path() /
                                         "engine/scripting/lua-bindings/auto/tables";
    const std::regex className(R"re("class": "(\w+)")re");
    const std::regex baseName(R"re("base": "cc\.(\w+)")re");
    std::map<std::string, std::string> baseOf;
    for (const auto& entry : std::filesystem::directory_iterator(tables))
    {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string source = text.str();
        std::smatch name;
        std::smatch base;
        if (std::regex_search(source, name, className))
            baseOf[name[1].str()] = std::regex_search(source, base, baseName) ? base[1].str() : "";
    }
    std::set<std::string> transitions;
    for (const auto& [name, base] : baseOf)
    {
        std::string ancestor = name;
        // The chain is bounded by the number of classes, whatever the tables say.
        for (size_t step = 0; step <= baseOf.size() && !ancestor.empty(); ++step)
        {
            if (ancestor == "TransitionScene")
            {
                transitions.insert(name);
                break;
            }
            ancestor = baseOf.count(ancestor) != 0 ? baseOf[ancestor] : "";
        }
    }
    return transitions;
}

// Arguments after (duration, scene) of the kinds whose only create takes more.
const std::map<std::string, std::vector<std::string>> kExtraArguments = {
    {"TransitionPageTurn", {", false", ", true"}},
    {"TransitionSceneOriented", {", 1"}},
};

class TransitionClippingTest : public TransitionViewTest
{
protected:
    void SetUp() override
    {
        TransitionViewTest::SetUp();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
    }

    void TearDown() override
    {
        ScriptEngineManager::getInstance()->removeScriptEngine();
        TransitionViewTest::TearDown();
    }

    // A scene of one colour with a clip box whose content, green, reaches far past the window on
    // every side: drawn unclipped, it covers the window even at a tenth of its size.
    Scene* clippedScene(const Pixel& background, const Box& box) const
    {
        Scene* scene = colourScene(background);
        ClippingNode* clipper = ClippingNode::create(stencilRectangle(static_cast<float>(box.left),
                                                                      static_cast<float>(box.bottom),
                                                                      static_cast<float>(box.right),
                                                                      static_cast<float>(box.top)));
        LayerColor* content = LayerColor::create(Color4B(0, 255, 0, 255), 20 * kWidth, 20 * kHeight);
        content->setPosition(Vec2(-10 * kWidth, -10 * kHeight));
        clipper->addChild(content);
        scene->addChild(clipper);
        return scene;
    }

    static std::vector<std::uint8_t> window()
    {
        return HeadlessGL::readPixels(0, 0, static_cast<int>(kWidth), static_cast<int>(kHeight));
    }

    static bool isGreen(const std::vector<std::uint8_t>& pixels, size_t index)
    {
        return pixels[index * 4 + 1] > 24;
    }

    static int greenPixels(const std::vector<std::uint8_t>& pixels)
    {
        int count = 0;
        for (size_t i = 0; i < pixels.size() / 4; ++i)
            count += isGreen(pixels, i) ? 1 : 0;
        return count;
    }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

TEST_F(TransitionClippingTest, TheListOfTransitionKindsIsComplete)
{
    // At least the kinds there are today, so that a list read wrong cannot pass the sweep empty.
    const std::set<std::string> kinds = transitionClasses();
    EXPECT_GE(kinds.size(), 36u);
    for (const char* kind : {"TransitionScene", "TransitionCrossFade", "TransitionProgressOutIn", "TransitionPageTurn",
                             "TransitionFadeDown", "TransitionZoomFlipAngular"})
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
    for (const auto& [kind, extras] : kExtraArguments)
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
}

// Mid-way no green shows outside the two boxes: at most their area, where drawn unclipped the
// content would cover the window; and nothing says a clip went without its stencil bit.
TEST_F(TransitionClippingTest, EveryKindKeepsTheClipOfBothScenesMidWay)
{
    for (const std::string& kind : transitionClasses())
    {
        const auto extras = kExtraArguments.find(kind);
        for (const std::string& extra : extras != kExtraArguments.end() ? extras->second : std::vector<std::string>{""})
        {
            SCOPED_TRACE(kind + extra);
            Scene* out = clippedScene(kRed, kOutBox);
            director->getRunningScene() == nullptr ? director->runWithScene(out) : director->replaceScene(out);
            pass();
            pass();
            object_to_luaval(L, "cc.Scene", clippedScene(kBlue, kInBox));
            lua_setglobal(L, "inScene");
            ::testing::internal::CaptureStdout();
            EXPECT_EQ("true", evalString(L, ("local t = cc." + kind + ":create(1, inScene" + extra +
                                             ") cc.Director:getInstance():replaceScene(t) return tostring(t ~= nil)")
                                                .c_str()));
            pass();
            pass();
            int seen = 0;
            for (int sample = 0; sample < 3; ++sample)
            {
                passAfter(0.25f);
                const int green = greenPixels(window());
                EXPECT_LE(green, 2 * kBoxArea + 2000) << "at " << 0.25 * (sample + 1);
                seen += green;
            }
            const std::string said = ::testing::internal::GetCapturedStdout();
            EXPECT_EQ(said.find("no stencil bit left"), std::string::npos) << said;
            EXPECT_GT(seen, 0);
            EXPECT_EQ(ClippingNode::getStencilLayer(), -1);
        }
    }
}

// The list of the games: 300 x 200 at (170, 380), thirty green rows of 40 from its top down.
ui::ListView* listOfThirtyRows()
{
    ui::ListView* list = ui::ListView::create();
    list->setContentSize(Size(300, 200));
    list->setPosition(Vec2(170, 380));
    for (int row = 0; row < 30; ++row)
    {
        ui::Layout* item = ui::Layout::create();
        item->setContentSize(Size(300, 40));
        item->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        item->setBackGroundColor(Color3B(0, 255, 0));
        list->pushBackCustomItem(item);
    }
    return list;
}

// The list shows green inside its 300 x 200 and nowhere below, where its rows would run unclipped:
// through a cross-fade (both pictures) and a wipe (the outgoing picture over the incoming scene).
TEST_F(TransitionClippingTest, AListOfThirtyRowsStaysInItsBoxThroughPictureTransitions)
{
    using Make = TransitionScene* (*)(Scene*);
    const std::pair<const char*, Make> kinds[] = {
        {"cross-fade", [](Scene* in) -> TransitionScene* { return TransitionCrossFade::create(1.0f, in); }},
        {"vertical wipe", [](Scene* in) -> TransitionScene* { return TransitionProgressVertical::create(1.0f, in); }},
    };
    for (const auto& [name, make] : kinds)
    {
        SCOPED_TRACE(name);
        Scene* out = colourScene(kRed);
        out->addChild(listOfThirtyRows());
        director->getRunningScene() == nullptr ? director->runWithScene(out) : director->replaceScene(out);
        pass();
        pass();
        Scene* in = colourScene(kBlue);
        in->addChild(listOfThirtyRows());
        ::testing::internal::CaptureStdout();
        begin(make(in));
        passAfter(0.5f);
        const std::string said = ::testing::internal::GetCapturedStdout();
        // Inside: green from both scenes. Below: the red and blue of the scenes alone.
        for (const auto& [x, y] : {std::pair{175, 385}, std::pair{320, 480}, std::pair{465, 575}})
            EXPECT_GT(pixel(x, y)[1], 200) << x << ", " << y;
        for (const auto& [x, y] : {std::pair{320, 375}, std::pair{175, 200}, std::pair{465, 10}})
            EXPECT_EQ(pixel(x, y)[1], 0) << x << ", " << y;
        EXPECT_EQ(said.find("no stencil bit left"), std::string::npos) << said;
        runToHandOver();
    }
}

// A picture taken with depth testing on shows the scene: the picture's depth starts cleared.
TEST_F(TransitionClippingTest, PicturesTakenWithDepthTestingShowTheirScenes)
{
    director->setDepthTest(true);
    runOutScene(kRed);
    begin(TransitionCrossFade::create(1.0f, colourScene(kBlue)));
    EXPECT_TRUE(colourNear(kRed, pixel(320, 480), 3));
    passAfter(0.999f);
    EXPECT_TRUE(colourNear(kBlue, pixel(320, 480), 3));
    director->setDepthTest(false);
}

// A grid drawn inside a clip: what clips inside the grid clips in the grid's own stencil, the outer
// clip cuts the grid's picture, and what the outer clip holds after the grid is still cut, nested
// clips included.
TEST_F(TransitionClippingTest, AGridInsideAClipKeepsBothClips)
{
    ClippingNode* outer = ClippingNode::create(stencilRectangle(100, 100, 500, 700));
    NodeGrid* grid = NodeGrid::create();
    Grid3D* identity = Grid3D::create(Size(1, 1));
    ASSERT_NE(identity, nullptr);
    identity->setActive(true);
    grid->setGrid(identity);
    ClippingNode* inner = ClippingNode::create(stencilRectangle(200, 0, 400, 900));
    LayerColor* content = LayerColor::create(Color4B(0, 255, 0, 255), kWidth, kHeight);
    inner->addChild(content);
    grid->addChild(inner);
    LayerColor* unclippedInGrid = LayerColor::create(Color4B(0, 0, 255, 255), kWidth, 20);
    unclippedInGrid->setPosition(Vec2(0, 150));
    grid->addChild(unclippedInGrid);
    outer->addChild(grid);
    for (const float y : {400.0f, 720.0f})
    {
        LayerColor* stripe = LayerColor::create(Color4B(0, 0, 255, 255), kWidth, 20);
        stripe->setPosition(Vec2(0, y));
        outer->addChild(stripe);
    }
    // Nested in the outer clip after the grid: it takes the next level, not the first.
    ClippingNode* after = ClippingNode::create(stencilRectangle(0, 600, kWidth, 650));
    after->addChild(LayerColor::create(Color4B(255, 0, 0, 255), kWidth, kHeight));
    outer->addChild(after);
    Scene* scene = Scene::create();
    scene->addChild(outer);
    ::testing::internal::CaptureStdout();
    director->runWithScene(scene);
    pass();
    pass();
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(colourNear(kGreen, pixel(300, 300)));
    EXPECT_TRUE(colourNear(kClearColour, pixel(150, 300)));
    EXPECT_TRUE(colourNear(kClearColour, pixel(300, 50)));
    EXPECT_TRUE(colourNear(kBlue, pixel(150, 160)));
    EXPECT_TRUE(colourNear(kClearColour, pixel(50, 160)));
    EXPECT_TRUE(colourNear(kClearColour, pixel(300, 750)));
    EXPECT_TRUE(colourNear(kBlue, pixel(450, 410)));
    EXPECT_TRUE(colourNear(kClearColour, pixel(550, 410)));
    EXPECT_TRUE(colourNear(kClearColour, pixel(300, 730)));
    EXPECT_TRUE(colourNear(kRed, pixel(300, 620)));
    EXPECT_TRUE(colourNear(kClearColour, pixel(550, 620)));
    EXPECT_EQ(ClippingNode::getStencilLayer(), -1);
    EXPECT_EQ(said.find("no stencil bit left"), std::string::npos) << said;
}

} // namespace
} // namespace tesmo::test
