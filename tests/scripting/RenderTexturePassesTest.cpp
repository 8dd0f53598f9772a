// Render texture passes as scripts begin and end them, in any order and from any place a script
// runs: the window shows the scene a few frames later, each pass's content is in its own texture,
// and a crossed, unmatched or forgotten end is named once with the texture. The ways a pass opens
// and closes are taken from the binding table.

#include "renderer/RenderTexture.h"
#include "scripting/ScriptPlaces.h"
#include "scripting/ScriptedViewTest.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace render_texture_passes
{
namespace
{

using Pixel = std::array<std::uint8_t, 4>;
constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kGreen = {0, 255, 0, 255};
constexpr Pixel kBlue = {0, 0, 255, 255};
constexpr Pixel kYellow = {255, 255, 0, 255};
constexpr Pixel kWhite = {255, 255, 255, 255};
constexpr Pixel kNothing = {0, 0, 0, 0};

// A texture's expected pixels, counted from its bottom left.
struct Sample
{
    int x;
    int y;
    Pixel colour;
};

// What a script does with texture a (64 x 64, its red layer covering it) and b (32 x 32, its blue
// layer covering it, a yellow one its left half); `following` is a scene for transitions. The
// window shows a green scene throughout.
struct Order
{
    const char* name;
    const char* script;
    // A pass left open for the frame to close: the frame it was begun in (before the scene's visit)
    // draws its scene into the texture.
    bool leavesOpen;
    // Lines that name texture a or b with each fault, each once a frame.
    int crossed;
    int unmatched;
    int closed;
    // The count lines at the frame's end, for a line asked for again in the frame.
    std::vector<std::string> repeated;
    // Judged where no pass was left open.
    std::vector<Sample> a;
    std::vector<Sample> b;
};

const std::vector<Order>& orders()
{
    static const std::vector<Order> table = {
        {"cleared inside its own pass",
         "a:begin() red:visit() a:clear(0, 0, 0, 0) a:endToLua()",
         false,
         0,
         0,
         0,
         {},
         {{8, 8, kNothing}, {56, 56, kNothing}},
         {}},
        {"one texture begun twice and ended twice",
         "a:begin() a:begin() red:visit() a:endToLua() a:endToLua()",
         false,
         0,
         0,
         0,
         {},
         {{8, 8, kRed}, {56, 56, kRed}},
         {}},
        {"nested in order",
         "a:begin() red:visit() b:begin() blue:visit() b:endToLua() a:endToLua()",
         false,
         0,
         0,
         0,
         {},
         {{8, 8, kRed}, {56, 56, kRed}},
         {{8, 16, kBlue}, {24, 16, kBlue}}},
        {"crossed: what follows the crossing end goes on into the pass still open",
         "a:begin() red:visit() b:begin() blue:visit() a:endToLua() yellow:visit() b:endToLua()",
         false,
         1,
         0,
         0,
         {},
         {{8, 8, kRed}, {56, 56, kRed}},
         {{8, 16, kYellow}, {24, 16, kBlue}}},
        {"an end without its begin",
         "a:endToLua() a:begin() red:visit() a:endToLua() a:endToLua()",
         false,
         0,
         1,
         0,
         {"RenderTexture \"a\" (64 x 64): an end without its begin is ignored: 2 times in that frame"},
         {{8, 8, kRed}, {56, 56, kRed}},
         {}},
        {"two left open by a failure caught with pcall",
         "pcall(function() a:begin() b:begin() red:visit() error('caught') end)",
         true,
         0,
         0,
         2,
         {},
         {},
         {}},
        {"two begun, one ended",
         "a:begin() red:visit() b:begin() blue:visit() b:endToLua()",
         true,
         0,
         0,
         1,
         {},
         {},
         {}},
        {"one texture begun twice, ended once",
         "a:begin() a:begin() red:visit() a:endToLua()",
         true,
         0,
         0,
         1,
         {},
         {},
         {}},
        {"a forgotten end and a cross-fade",
         "a:begin() red:visit() director:replaceScene(cc.TransitionCrossFade:create(0.05, following))",
         true,
         0,
         0,
         1,
         {},
         {},
         {}},
        {"a forgotten end and a progress transition",
         "a:begin() red:visit() director:replaceScene(cc.TransitionProgressRadialCW:create(0.05, following))",
         true,
         0,
         0,
         1,
         {},
         {},
         {}},
        {"a forgotten end and a split transition",
         "a:begin() red:visit() director:replaceScene(cc.TransitionSplitCols:create(0.05, following))",
         true,
         0,
         0,
         1,
         {},
         {},
         {}},
        {"drawn by its own visit",
         "a:getSprite():setVisible(false) a:setAutoDraw(true) a:setClearFlags(0x4000) "
         "a:setClearColor({r = 0, g = 0, b = 1, a = 1}) a:addChild(yellow) a:visit() a:removeChild(yellow)",
         false,
         0,
         0,
         0,
         {},
         {{8, 8, kYellow}, {56, 56, kBlue}},
         {}},
    };
    return table;
}

using Place = ScriptPlace;
constexpr const auto& kPlaces = kScriptPlaces;

int linesWith(const std::string& logged, const std::string& first, const std::string& second)
{
    int count = 0;
    std::istringstream lines(logged);
    for (std::string line; std::getline(lines, line);)
        count += line.find(first) != std::string::npos && line.find(second) != std::string::npos ? 1 : 0;
    return count;
}

// The lines naming `first` that end with `last`: a line's own, not the count line after it.
int linesEndingWith(const std::string& logged, const std::string& first, const std::string& last)
{
    int count = 0;
    std::istringstream lines(logged);
    for (std::string line; std::getline(lines, line);)
        count += line.find(first) != std::string::npos && line.ends_with(last) ? 1 : 0;
    return count;
}

class RenderTexturePassesTest : public ScriptedViewTest
{
protected:
    RenderTexturePassesTest()
        : ScriptedViewTest("tesmo-render-texture-passes",
                           "director = cc.Director:getInstance() "
                           "function greenScene() local s = cc.Scene:create() "
                           "s:addChild(cc.LayerColor:create({r = 0, g = 255, b = 0, a = 255})) return s end "
                           "scene = greenScene() director:runWithScene(scene)")
    {
    }

    void TearDown() override
    {
        run("for _, held in ipairs(held or {}) do held:release() end held = nil");
        ScriptedViewTest::TearDown();
    }

    // Fresh textures a and b, their layers and a scene to go to, all held by the script.
    void makeTargets()
    {
        run("for _, held in ipairs(held or {}) do held:release() end "
            "a = cc.RenderTexture:create(64, 64) a:setName('a') "
            "b = cc.RenderTexture:create(32, 32) b:setName('b') "
            "red = cc.LayerColor:create({r = 255, g = 0, b = 0, a = 255}, 64, 64) "
            "blue = cc.LayerColor:create({r = 0, g = 0, b = 255, a = 255}, 32, 32) "
            "yellow = cc.LayerColor:create({r = 255, g = 255, b = 0, a = 255}, 16, 32) "
            "following = greenScene() "
            "held = {a, b, red, blue, yellow, following} for _, h in ipairs(held) do h:retain() end");
    }

    RenderTexture* target(const char* name)
    {
        lua_getglobal(L, name);
        auto* texture = static_cast<RenderTexture*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return texture;
    }

    void expectPixels(const char* name, const std::vector<Sample>& samples)
    {
        if (samples.empty())
            return;
        Image* image = target(name)->newImage(false);
        ASSERT_NE(image, nullptr);
        for (const Sample& sample : samples)
        {
            const unsigned char* data =
                image->getData() + (static_cast<size_t>(sample.y) * image->getWidth() + sample.x) * 4;
            EXPECT_EQ(sample.colour, (Pixel{data[0], data[1], data[2], data[3]}))
                << name << " at " << sample.x << ", " << sample.y;
        }
        image->release();
    }

    // Points of a 5 x 5 grid over the window, corners included, that are not the scene's green.
    static size_t strayPixels()
    {
        size_t stray = 0;
        for (int column = 0; column < 5; ++column)
        {
            for (int row = 0; row < 5; ++row)
            {
                const int x = column * (static_cast<int>(kWidth) - 1) / 4;
                const int y = row * (static_cast<int>(kHeight) - 1) / 4;
                stray += HeadlessGL::readPixel(x, y) != kGreen ? 1 : 0;
            }
        }
        return stray;
    }

    // Runs `body` from the place, then frames: the frame the body ran before or in, and the window
    // a few frames later. Gives what was logged meanwhile.
    std::string runFrom(const Place& place, const std::string& body, bool frameKept, bool transition = false)
    {
        run("fired = false function body() fired = true " + body + " end");
        ::testing::internal::CaptureStdout();
        run(place.script);
        for (int frame = 0; frame < 3 && eval("return tostring(fired)") == "false"; ++frame)
            pass();
        if (std::string(place.script) == "body()")
            pass();
        EXPECT_EQ("true", eval("return tostring(fired)"));
        // Every frame from the one the body ran before or in: the first may be lost to a pass left
        // open, and a transition of 0.05 s draws its own pictures in the four frames after it.
        std::vector<size_t> stray{strayPixels()};
        for (int frame = 0; frame < 8; ++frame)
        {
            pass();
            stray.push_back(strayPixels());
        }
        const std::string logged = ::testing::internal::GetCapturedStdout();
        if (!frameKept)
            stray[0] = 0;
        if (transition)
            std::fill(stray.begin() + 1, stray.begin() + 5, 0);
        EXPECT_EQ(stray, std::vector<size_t>(stray.size(), 0)) << logged;
        EXPECT_EQ(RenderTexture::openPassCount(), 0u);
        return logged;
    }
};

TEST_F(RenderTexturePassesTest, EveryOrderFromEveryPlaceLeavesTheWindowToTheScene)
{
    for (const Place& place : kPlaces)
    {
        for (const Order& order : orders())
        {
            SCOPED_TRACE(std::string(order.name) + ", from " + place.name);
            run("if director:getRunningScene() ~= scene then scene = greenScene() "
                "director:replaceScene(scene) end");
            pass();
            makeTargets();
            const std::string logged =
                runFrom(place, order.script, !order.leavesOpen || place.afterTheVisit,
                        std::string(order.script).find("Transition") != std::string::npos);
            EXPECT_EQ(linesWith(logged, "RenderTexture \"", "its end crosses"), order.crossed) << logged;
            EXPECT_EQ(linesEndingWith(logged, "RenderTexture \"", "an end without its begin is ignored"),
                      order.unmatched)
                << logged;
            EXPECT_EQ(linesEndingWith(logged, "RenderTexture \"", "closed before the frame is drawn"),
                      order.closed)
                << logged;
            std::vector<std::string> repeated;
            std::istringstream lines(logged);
            for (std::string line; std::getline(lines, line);)
            {
                if (line.find("times in that frame") != std::string::npos)
                    repeated.push_back(line.substr(line.find("RenderTexture")));
            }
            EXPECT_EQ(repeated, order.repeated) << logged;
            EXPECT_EQ(linesWith(logged, "RenderTexture", ""), order.crossed + order.unmatched + order.closed +
                                                                  static_cast<int>(order.repeated.size()))
                << logged;
            if (!order.leavesOpen)
            {
                expectPixels("a", order.a);
                expectPixels("b", order.b);
            }
        }
    }
}

// ---- The ways a pass opens and closes, from the binding table ----

enum class PassEffect
{
    Opens,
    Closes,
    OpensAndCloses,
    None,
};

// The table's functions that touch passes; every other one touches none.
const std::map<std::string, PassEffect> kPassEffects = {
    {"begin", PassEffect::Opens},          {"beginWithClear", PassEffect::Opens},
    {"end", PassEffect::Closes},           {"endToLua", PassEffect::Closes},
    {"clear", PassEffect::OpensAndCloses}, {"clearDepth", PassEffect::OpensAndCloses},
};

struct BoundCall
{
    std::string name;
    bool isStatic;
    std::vector<std::string> argumentTypes;
};

// Every form of every function in the class's binding table.
std::vector<BoundCall> boundCalls()
{
    const std::filesystem::path table =
        std::filesystem::path(TESMO_SAMPLE_RESOURCES).parent_path().parent_path() /
        "engine/scripting/lua-bindings/auto/tables/RenderTexture.table";
    std::ifstream file(table);
    EXPECT_TRUE(file.is_open()) << table;
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    const std::regex argumentList(R"re("args": \[([^\]]*)\])re");
    const std::regex quoted(R"re("([^"]+)")re");
    std::vector<BoundCall> calls;
    const std::string marker = "{\"lua\": \"";
    for (size_t at = source.find(marker); at != std::string::npos;)
    {
        const size_t next = source.find(marker, at + marker.size());
        const std::string entry =
            source.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const std::string name = entry.substr(marker.size(), entry.find('"', marker.size()) - marker.size());
        const bool isStatic = entry.find("\"static\": True") != std::string::npos;
        // Forms without arguments are those without an argument list: one alone, or one beside others.
        const size_t forms = static_cast<size_t>(std::count(entry.begin(), entry.end(), '{')) -
                             (entry.find("\"forms\"") != std::string::npos ? 1 : 0);
        size_t withArguments = 0;
        for (auto list = std::sregex_iterator(entry.begin(), entry.end(), argumentList);
             list != std::sregex_iterator(); ++list, ++withArguments)
        {
            const std::string arguments = (*list)[1].str();
            BoundCall call{name, isStatic, {}};
            for (auto type = std::sregex_iterator(arguments.begin(), arguments.end(), quoted);
                 type != std::sregex_iterator(); ++type)
                call.argumentTypes.push_back((*type)[1].str());
            calls.push_back(call);
        }
        if (withArguments < forms)
            calls.push_back({name, isStatic, {}});
        at = next;
    }
    return calls;
}

// A Lua argument of each type the table names.
std::string argumentOf(const std::string& type)
{
    static const std::map<std::string, std::string> byType = {
        {"float", "1"},
        {"int", "8"},
        {"uint", "0"},
        {"bool", "true"},
        {"string", "'pass-probe.png'"},
        {"int:tesmo::Texture2D::PixelFormat", "2"},
        {"int:tesmo::Image::Format", "1"},
        {"Color4F", "{r = 1, g = 1, b = 1, a = 1}"},
        {"Vec2", "{x = 0, y = 0}"},
        {"Rect", "{x = 0, y = 0, width = 16, height = 16}"},
        {"cc.Sprite", "cc.Sprite:create()"},
    };
    const auto found = byType.find(type);
    EXPECT_NE(found, byType.end()) << "no argument for the table's type " << type;
    return found != byType.end() ? found->second : "nil";
}

// The call in Lua on the texture held in `self` ("end" is a reserved word there).
std::string luaCall(const BoundCall& call, const std::string& self)
{
    std::string arguments;
    for (const std::string& type : call.argumentTypes)
        arguments += (arguments.empty() ? "" : ", ") + argumentOf(type);
    if (call.isStatic)
        return "cc.RenderTexture:" + call.name + "(" + arguments + ")";
    return self + "['" + call.name + "'](" + self + (arguments.empty() ? "" : ", ") + arguments + ")";
}

PassEffect effectOf(const BoundCall& call)
{
    const auto found = kPassEffects.find(call.name);
    return found != kPassEffects.end() ? found->second : PassEffect::None;
}

// Every form of the table does to the open passes what its entry says: run with another texture's
// pass open, and after a begin of its own for the closers.
TEST_F(RenderTexturePassesTest, EveryBoundFunctionOpensOrClosesWhatItsEntrySays)
{
    const std::vector<BoundCall> calls = boundCalls();
    ASSERT_GE(calls.size(), 30u);
    for (const auto& entry : kPassEffects)
    {
        const std::string& name = entry.first;
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                                [&name](const BoundCall& call) { return call.name == name; }))
            << name << " is not in the table";
    }
    for (const BoundCall& call : calls)
    {
        SCOPED_TRACE(luaCall(call, "probe"));
        makeTargets();
        run("probe = cc.RenderTexture:create(16, 16) probe:retain() held[#held + 1] = probe b:begin()");
        const PassEffect effect = effectOf(call);
        if (effect == PassEffect::Closes)
            run("probe:begin()");
        const size_t before = RenderTexture::openPassCount();
        run(luaCall(call, "probe"));
        const size_t after = RenderTexture::openPassCount();
        switch (effect)
        {
        case PassEffect::Opens:
            EXPECT_EQ(after, before + 1);
            break;
        case PassEffect::Closes:
            EXPECT_EQ(after + 1, before);
            break;
        case PassEffect::OpensAndCloses:
        case PassEffect::None:
            EXPECT_EQ(after, before);
            break;
        }
        // Whatever is open goes with the frame; the window is the scene's again.
        ::testing::internal::CaptureStdout();
        pass();
        pass();
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(RenderTexture::openPassCount(), 0u);
        EXPECT_EQ(HeadlessGL::readPixel(320, 480), kGreen);
    }
}

// Each way to open a pass with each way to close one, nested on one texture and crossed with
// another, and each call that opens and closes a pass made inside an open one.
TEST_F(RenderTexturePassesTest, EveryOpeningWithEveryClosingNestedAndCrossed)
{
    std::vector<BoundCall> opening;
    std::vector<BoundCall> closing;
    std::vector<BoundCall> both;
    for (const BoundCall& call : boundCalls())
    {
        const PassEffect effect = effectOf(call);
        (effect == PassEffect::Opens    ? opening
         : effect == PassEffect::Closes ? closing
                                        : both)
            .push_back(call);
    }
    ASSERT_EQ(opening.size(), 4u);
    ASSERT_EQ(closing.size(), 2u);
    for (const BoundCall& open : opening)
    {
        for (const BoundCall& close : closing)
        {
            const std::string openA = luaCall(open, "a");
            const std::string openB = luaCall(open, "b");
            const std::string closeA = luaCall(close, "a");
            const std::string closeB = luaCall(close, "b");
            const struct
            {
                std::string script;
                int crossed;
                std::vector<Sample> b;
            } shapes[] = {
                {openA + " " + openA + " red:visit() " + closeA + " " + closeA, 0, {}},
                {openA + " red:visit() " + openB + " blue:visit() " + closeA + " yellow:visit() " + closeB,
                 1,
                 {{8, 16, kYellow}, {24, 16, kBlue}}},
            };
            for (const auto& shape : shapes)
            {
                SCOPED_TRACE(shape.script);
                makeTargets();
                const std::string logged = runFrom(kPlaces[1], shape.script, true);
                EXPECT_EQ(linesWith(logged, "RenderTexture \"a\"", "its end crosses"), shape.crossed)
                    << logged;
                EXPECT_EQ(linesWith(logged, "RenderTexture", ""), shape.crossed) << logged;
                expectPixels("a", {{8, 8, kRed}, {56, 56, kRed}});
                expectPixels("b", shape.b);
            }
        }
    }
    for (const BoundCall& inside : both)
    {
        if (effectOf(inside) != PassEffect::OpensAndCloses)
            continue;
        const std::string script = "a:begin() red:visit() " + luaCall(inside, "a") + " a:endToLua()";
        SCOPED_TRACE(script);
        makeTargets();
        const std::string logged = runFrom(kPlaces[1], script, true);
        EXPECT_EQ(linesWith(logged, "RenderTexture", ""), 0) << logged;
        // A clear to white (every float argument is 1) covers the red; a depth clear leaves it.
        expectPixels("a", {{8, 8, inside.name == "clear" ? kWhite : kRed}});
    }
}

} // namespace
} // namespace render_texture_passes
} // namespace tesmo::test
