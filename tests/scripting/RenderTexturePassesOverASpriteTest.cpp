// Render texture passes ended in any order by a script, with a sprite on the window (a full-window
// layer would show through any projection): the sprite stays where it is in every later frame, each
// texture holds what its own pass drew, and between frames every matrix stack is back at its one
// level, the projection the window's. Every line a runaway loop repeats is named once a frame, with
// its count.

#include "platform/FileUtils.h"
#include "renderer/RenderTexture.h"
#include "scripting/ScriptPlaces.h"
#include "scripting/ScriptedViewTest.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace render_texture_passes_over_a_sprite
{
namespace
{

using Colour = std::array<int, 3>;
constexpr Colour kMagenta = {255, 0, 255};
constexpr Colour kBlack = {0, 0, 0};
constexpr Colour kWhite = {255, 255, 255};

// The sprite: a 16 x 16 magenta picture, anchored at its bottom left at (100, 300), scaled 4 times,
// so that it covers x 100 to 164 and y 300 to 364 of the window.
constexpr int kSpriteLeft = 100;
constexpr int kSpriteBottom = 300;
constexpr int kSpriteSide = 64;

// The texture i of a row (from 1): a square of 8, 16, 24 or 32 pixels, and the colour its own
// layer fills it with.
int sideOf(int texture)
{
    return 8 * (1 + (texture - 1) % 4);
}

Colour colourOf(int texture)
{
    return {(37 * texture) % 200 + 20, 255 - 6 * texture, 60 + 5 * texture};
}

// One script: passes 1..count begun in that order, each drawing its own layer, then ended in
// `ends` order, a marker (white, the left half) visited after each end but the last.
struct Row
{
    std::string name;
    std::vector<int> ends;
    bool keepMatrix = false;
    bool inCoroutine = false;
};

std::string describeEnds(const std::vector<int>& ends)
{
    std::string text;
    for (int end : ends)
        text += (text.empty() ? "" : " ") + std::to_string(end);
    return text;
}

std::vector<Row> everyOrderOf(int count, bool keepMatrix)
{
    std::vector<int> ends(static_cast<size_t>(count));
    std::iota(ends.begin(), ends.end(), 1);
    std::vector<Row> rows;
    do
        rows.push_back({"ended " + describeEnds(ends), ends, keepMatrix});
    while (std::next_permutation(ends.begin(), ends.end()));
    return rows;
}

// The lines the ends write, worked out from the order: an end crossing passes begun after it
// names how many.
std::vector<std::string> crossingLines(const std::vector<int>& ends)
{
    std::vector<int> open(ends.size());
    std::iota(open.begin(), open.end(), 1);
    std::vector<std::string> lines;
    for (int end : ends)
    {
        const auto later =
            static_cast<int>(std::count_if(open.begin(), open.end(), [end](int o) { return o > end; }));
        std::erase(open, end);
        if (later == 0)
            continue;
        const int side = sideOf(end);
        std::ostringstream line;
        line << "RenderTexture \"t" << end << "\" (" << side << " x " << side << "): its end crosses "
             << later
             << (later == 1 ? " pass begun after it, drawn on into its own texture"
                            : " passes begun after it, drawn on into their own textures");
        lines.push_back(line.str());
    }
    return lines;
}

// Which textures the marker draws into: after each end but the last, the newest pass still open.
std::vector<bool> markedTextures(const std::vector<int>& ends)
{
    std::vector<bool> marked(ends.size() + 1, false);
    std::vector<int> open(ends.size());
    std::iota(open.begin(), open.end(), 1);
    for (size_t index = 0; index + 1 < ends.size(); ++index)
    {
        std::erase(open, ends[index]);
        marked[static_cast<size_t>(*std::max_element(open.begin(), open.end()))] = true;
    }
    return marked;
}

// The lines with that text, without the log's prefix.
std::vector<std::string> linesOf(const std::string& logged, const std::string& containing)
{
    std::vector<std::string> lines;
    std::istringstream stream(logged);
    for (std::string line; std::getline(stream, line);)
    {
        if (line.find(containing) != std::string::npos)
            lines.push_back(line.starts_with("tesmo: ") ? line.substr(7) : line);
    }
    return lines;
}

Colour windowColour(int x, int y)
{
    const auto pixel = HeadlessGL::readPixel(x, y);
    return {pixel[0], pixel[1], pixel[2]};
}

// What of the sprite and the black around it the window does not show: inside at its corners and
// middle, outside just past each edge and far off.
std::vector<std::string> spriteMisses()
{
    const int right = kSpriteLeft + kSpriteSide;
    const int top = kSpriteBottom + kSpriteSide;
    const struct
    {
        int x;
        int y;
        Colour colour;
    } samples[] = {
        {kSpriteLeft + 1, kSpriteBottom + 1, kMagenta},
        {right - 2, top - 2, kMagenta},
        {kSpriteLeft + 32, kSpriteBottom + 32, kMagenta},
        {kSpriteLeft - 2, kSpriteBottom + 32, kBlack},
        {right + 1, kSpriteBottom + 32, kBlack},
        {kSpriteLeft + 32, kSpriteBottom - 2, kBlack},
        {kSpriteLeft + 32, top + 1, kBlack},
        {4, 4, kBlack},
        {600, 900, kBlack},
    };
    std::vector<std::string> misses;
    for (const auto& sample : samples)
    {
        if (windowColour(sample.x, sample.y) != sample.colour)
            misses.push_back(std::to_string(sample.x) + ", " + std::to_string(sample.y));
    }
    return misses;
}

// Where a runaway loop runs once a frame: a scheduled function, a GL node's draw handler (while the
// frame is drawn), a director_after_visit or a director_after_draw listener.
enum class FloodPlace
{
    Scheduled,
    DrawHandler,
    AfterVisit,
    AfterDraw,
};

class RenderTexturePassesOverASpriteTest : public ScriptedViewTest
{
protected:
    RenderTexturePassesOverASpriteTest()
        : ScriptedViewTest(
              "tesmo-passes-over-a-sprite",
              "director = cc.Director:getInstance() "
              "function spriteScene() local s = cc.Scene:create() "
              "local sprite = cc.Sprite:create(spritePath) sprite:setAnchorPoint({x = 0, y = 0}) "
              "sprite:setPosition({x = 100, y = 300}) sprite:setScale(4) s:addChild(sprite) "
              "return s end")
    {
    }

    void SetUp() override
    {
        ScriptedViewTest::SetUp();
        std::filesystem::create_directories(root);
        const std::string path = (root / "sprite.png").string();
        std::vector<unsigned char> magenta(16 * 16 * 4);
        for (size_t at = 0; at < magenta.size(); at += 4)
        {
            magenta[at] = 255;
            magenta[at + 2] = 255;
            magenta[at + 3] = 255;
        }
        Image* image = new Image();
        ASSERT_TRUE(
            image->initWithRawData(magenta.data(), static_cast<ssize_t>(magenta.size()), 16, 16, 8, false));
        ASSERT_TRUE(image->saveToFile(path, false));
        image->release();
        run("spritePath = '" + path +
            "' director:setProjection(0) scene = spriteScene() director:runWithScene(scene)");
        pass();
        pass();
        ASSERT_EQ(spriteMisses(), std::vector<std::string>{});
    }

    void TearDown() override
    {
        run("for _, held in ipairs(held or {}) do held:release() end held = nil");
        ScriptedViewTest::TearDown();
    }

    // Textures t1..t<count>, each with its own layer (own1..) and the marker, held by the script; the
    // layers' sizes fit the texture's projection, or the window's one for passes keeping it.
    void makeTextures(int count, bool keepMatrix)
    {
        std::ostringstream script;
        script << "for _, h in ipairs(held or {}) do h:release() end held = {} t = {} own = {} ";
        for (int texture = 1; texture <= count; ++texture)
        {
            const int side = sideOf(texture);
            const Colour colour = colourOf(texture);
            script << "t[" << texture << "] = cc.RenderTexture:create(" << side << ", " << side << ") t["
                   << texture << "]:setName('t" << texture << "') t[" << texture << "]:setKeepMatrix("
                   << (keepMatrix ? "true" : "false") << ") own[" << texture
                   << "] = cc.LayerColor:create({r = " << colour[0] << ", g = " << colour[1]
                   << ", b = " << colour[2] << ", a = 255}, " << (keepMatrix ? 640 : side) << ", "
                   << (keepMatrix ? 960 : side) << ") ";
        }
        script << "marker = cc.LayerColor:create({r = 255, g = 255, b = 255, a = 255}, "
               << (keepMatrix ? "320, 960" : "4, 32") << ") "
               << "for _, list in ipairs({t, own, {marker}}) do for _, h in ipairs(list) do h:retain() "
                  "held[#held + 1] = h end end";
        run(script.str());
    }

    // The script of the row, as a function `body`; in a coroutine, yielding between its begins and
    // its ends and resumed at once.
    static std::string passesScript(const Row& row)
    {
        const std::string begins =
            "for i = 1, " + std::to_string(row.ends.size()) + " do t[i]:begin() own[i]:visit() end ";
        std::string ends;
        for (size_t index = 0; index < row.ends.size(); ++index)
        {
            ends += "t[" + std::to_string(row.ends[index]) + "]:endToLua() ";
            if (index + 1 < row.ends.size())
                ends += "marker:visit() ";
        }
        if (row.inCoroutine)
            return "function body() fired = true local co = coroutine.wrap(function() " + begins +
                   "coroutine.yield() " + ends + "end) co() co() end";
        return "function body() fired = true " + begins + ends + "end";
    }

    // Runs `start` (which calls body once from somewhere) and then frames, judging the window in each
    // of them and the stacks between them; gives what was logged.
    std::string runFrames(const std::string& start, int frames = 8)
    {
        const Mat4 windowProjection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        ::testing::internal::CaptureStdout();
        run(start);
        for (int frame = 0; frame < frames; ++frame)
        {
            pass();
            EXPECT_EQ(spriteMisses(), std::vector<std::string>{}) << "frame " << frame;
            expectWindowMatrices(windowProjection);
        }
        EXPECT_EQ(eval("return tostring(fired)"), "true");
        EXPECT_EQ(RenderTexture::openPassCount(), 0u);
        // As a script reads it: 2 / 640 and 2 / 960 across, -1 at the bottom left.
        EXPECT_EQ(eval("local m = director:getMatrix(1) "
                       "return string.format('%d %.6f %.6f %.6f %.6f', #m, m[1], m[6], m[13], m[14])"),
                  "16 0.003125 0.002083 -1.000000 -1.000000");
        return ::testing::internal::GetCapturedStdout();
    }

    // One level each: the identity for the model-view and texture stacks, the window's orthographic
    // projection (0..640, 0..960, -1024..1024), as it was before the script ran.
    void expectWindowMatrices(const Mat4& before)
    {
        for (auto type :
             {MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION,
              MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE})
            EXPECT_EQ(director->getMatrixStackDepth(type), 1u) << static_cast<int>(type);
        const Mat4 projection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        std::array<float, 16> window{};
        window[0] = 2.0f / 640.0f;
        window[5] = 2.0f / 960.0f;
        window[10] = -1.0f / 1024.0f;
        window[12] = -1.0f;
        window[13] = -1.0f;
        window[15] = 1.0f;
        for (size_t at = 0; at < 16; ++at)
        {
            EXPECT_NEAR(projection.m[at], window[at], 1e-6f) << "projection " << at;
            EXPECT_EQ(projection.m[at], before.m[at]) << "projection " << at;
            const float identity = at % 5 == 0 ? 1.0f : 0.0f;
            EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW).m[at], identity);
            EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE).m[at], identity);
        }
    }

    RenderTexture* texture(int index)
    {
        lua_getglobal(L, "t");
        lua_rawgeti(L, -1, index);
        auto* found = static_cast<RenderTexture*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 2);
        return found;
    }

    // Each texture's own colour at its right edge, and at its left edge the marker's where the marker
    // was drawn into it.
    void expectTextures(const Row& row)
    {
        const std::vector<bool> marked = markedTextures(row.ends);
        for (int index = 1; index <= static_cast<int>(row.ends.size()); ++index)
        {
            Image* image = texture(index)->newImage(false);
            ASSERT_NE(image, nullptr);
            const int side = sideOf(index);
            const auto at = [image, side](int x, int y)
            {
                const unsigned char* data = image->getData() + (static_cast<size_t>(y) * side + x) * 4;
                return Colour{data[0], data[1], data[2]};
            };
            const Colour left = marked[static_cast<size_t>(index)] ? kWhite : colourOf(index);
            EXPECT_EQ(at(side - 1, side - 1), colourOf(index)) << "t" << index;
            EXPECT_EQ(at(side - 1, 0), colourOf(index)) << "t" << index;
            EXPECT_EQ(at(0, side - 1), left) << "t" << index;
            EXPECT_EQ(at(1, 0), left) << "t" << index;
            image->release();
        }
    }

    // The row from the place, once, judged on the window, the stacks, the log and the textures.
    void expectRow(const Row& row, const ScriptPlace& place = kScriptPlaces[1])
    {
        SCOPED_TRACE(row.name + (row.keepMatrix ? ", keeping the matrix" : "") + ", from " + place.name);
        makeTextures(static_cast<int>(row.ends.size()), row.keepMatrix);
        run(passesScript(row));
        const std::string logged = runFrames(std::string("fired = false ") + place.script);
        EXPECT_EQ(linesOf(logged, "RenderTexture"), crossingLines(row.ends)) << logged;
        // No level of a pass is left for the frame to drop.
        EXPECT_EQ(linesOf(logged, "Director"), std::vector<std::string>{}) << logged;
        expectTextures(row);
    }

    // Makes t[1] (8 x 8) and t[2] (16 x 16), named t1 and t2, runs `setup`, then `loop` once a frame
    // from the place for `frames` frames and two frames more; gives what was logged meanwhile.
    std::string runFlood(const std::string& loop, int frames, FloodPlace place, const std::string& setup = "")
    {
        run("for _, h in ipairs(held or {}) do h:release() end t = {} held = {} for i = 1, 2 do "
            "t[i] = cc.RenderTexture:create(8 * i, 8 * i) t[i]:setName('t' .. i) t[i]:retain() held[i] = "
            "t[i] end "
            "floods = 0 " +
            setup);
        const std::string count = std::to_string(frames);
        const std::string once = "if floods < " + count + " then floods = floods + 1 " + loop + " end";
        const auto listen = [&once](const std::string& event)
        {
            return "local dispatcher = director:getEventDispatcher() flooder = "
                   "cc.EventListenerCustom:create('" +
                   event + "', function() " + once +
                   " end) dispatcher:addEventListenerWithFixedPriority(flooder, 1)";
        };
        switch (place)
        {
        case FloodPlace::Scheduled:
            run("local scheduler = director:getScheduler() local entry entry = "
                "scheduler:scheduleScriptFunc(function() floods = floods + 1 if floods == " +
                count + " then scheduler:unscheduleScriptEntry(entry) end " + loop + " end, 0, false)");
            break;
        case FloodPlace::DrawHandler:
            run("flooder = cc.GLNode:create() scene:addChild(flooder) "
                "flooder:registerScriptDrawHandler(function() " +
                once + " end)");
            break;
        case FloodPlace::AfterVisit:
        case FloodPlace::AfterDraw:
            run(listen(place == FloodPlace::AfterVisit ? "director_after_visit" : "director_after_draw"));
            break;
        }
        ::testing::internal::CaptureStdout();
        for (int frame = 0; frame < frames + 2; ++frame)
            pass();
        const std::string logged = ::testing::internal::GetCapturedStdout();
        run("if flooder and flooder.removeFromParent then flooder:removeFromParent() "
            "elseif flooder then director:getEventDispatcher():removeEventListener(flooder) end flooder = "
            "nil");
        EXPECT_EQ(eval("return tostring(floods)"), count);
        return logged;
    }
};

TEST_F(RenderTexturePassesOverASpriteTest, EveryOrderOfEndingTwoThreeAndFourPasses)
{
    for (int count = 2; count <= 4; ++count)
    {
        for (const Row& row : everyOrderOf(count, false))
            expectRow(row);
    }
}

TEST_F(RenderTexturePassesOverASpriteTest, EveryOrderOfEndingThreePassesThatKeepTheMatrix)
{
    for (const Row& row : everyOrderOf(3, true))
        expectRow(row);
}

TEST_F(RenderTexturePassesOverASpriteTest, DeepNestingsEndedInBeginOrderInReverseAndAtRandom)
{
    for (int count : {5, 33})
    {
        std::vector<int> ends(static_cast<size_t>(count));
        std::iota(ends.begin(), ends.end(), 1);
        expectRow({"begin order", ends});
        std::reverse(ends.begin(), ends.end());
        expectRow({"reverse order", ends});
        std::mt19937 random(static_cast<unsigned>(count));
        for (int shuffle = 0; shuffle < 2; ++shuffle)
        {
            std::shuffle(ends.begin(), ends.end(), random);
            expectRow({"at random, " + describeEnds(ends), ends});
        }
    }
}

// The body run inside a coroutine that yields between its begins and its ends.
TEST_F(RenderTexturePassesOverASpriteTest, CrossedInsideACoroutine)
{
    for (const Row& row : {Row{"ended 1 2", {1, 2}, false, true}, Row{"ended 2 1 3", {2, 1, 3}, false, true}})
        expectRow(row);
}

// A crossing from each place a script runs in a frame: before the scene's visit, after it, after
// the draw (its passes drawn in the next frame) and between frames.
TEST_F(RenderTexturePassesOverASpriteTest, EveryOrderOfEndingThreePassesFromEveryPlace)
{
    for (const ScriptPlace& place : kScriptPlaces)
    {
        for (const Row& row : everyOrderOf(3, false))
            expectRow(row, place);
    }
}

// Crossed while a cross-fade (whose pictures are render textures of its own) goes to a scene with
// the same sprite: the sprite is where it was once the fade is over.
TEST_F(RenderTexturePassesOverASpriteTest, CrossedInsideACrossFade)
{
    const Row row{"ended 1 2 inside a cross-fade", {1, 2}};
    const Mat4 window = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    makeTextures(2, false);
    run(passesScript(row));
    ::testing::internal::CaptureStdout();
    run("fired = false following = spriteScene() following:retain() held[#held + 1] = following "
        "director:replaceScene(cc.TransitionCrossFade:create(0.1, following)) "
        "local scheduler = director:getScheduler() local frames = 0 local entry entry = "
        "scheduler:scheduleScriptFunc(function() frames = frames + 1 if frames == 3 then "
        "scheduler:unscheduleScriptEntry(entry) fired = true body() end end, 0, false)");
    // The fade's own pictures are passes of their own, in the frames before and after.
    for (int frame = 0; frame < 12; ++frame)
    {
        pass();
        if (eval("return tostring(fired)") == "true")
            expectWindowMatrices(window);
    }
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(eval("return tostring(director:getRunningScene() == following)"), "true");
    EXPECT_EQ(linesOf(logged, "RenderTexture"), crossingLines(row.ends)) << logged;
    expectTextures(row);
    runFrames("fired = true", 3);
}

// Levels a script pushed and never popped, between frames, go before the next frame draws: its
// scene is drawn with the window's projection, and the leftover is named once.
TEST_F(RenderTexturePassesOverASpriteTest, MatricesLeftPushedGoBeforeTheNextFrame)
{
    const std::string leftOver =
        "director:pushMatrix(1) director:loadMatrix(1, {207.5, 0, 0, 0, 0, 207.5, 0, 0, 0, 0, -1, 0, -1, -1, "
        "0, 1}) "
        "director:pushMatrix(0) director:loadMatrix(0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 300, 0, 0, 1}) "
        "director:pushMatrix(0) director:pushMatrix(2) director:loadMatrix(2, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, "
        "1, "
        "0, 0, 0, 0, 1}) ";
    // Open passes begun between frames keep their levels: their frame draws the scene into them.
    run("t = {cc.RenderTexture:create(200, 400)} t[1]:retain() held = {t[1]}");
    const Mat4 window = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    ::testing::internal::CaptureStdout();
    run(leftOver + "t[1]:begin()");
    pass();
    run(leftOver);
    pass();
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(
        linesOf(logged, "Director:"),
        std::vector<std::string>{"Director: matrices left pushed before a frame are dropped (2 model-view, 1 "
                                 "projection, 1 texture); a push is popped in the frame it is made in (said "
                                 "once)"})
        << logged;
    EXPECT_EQ(
        linesOf(logged, "RenderTexture"),
        std::vector<std::string>{"RenderTexture (200 x 400): a begin without its end is closed before the "
                                 "frame is drawn"})
        << logged;
    EXPECT_EQ(spriteMisses(), std::vector<std::string>{});
    expectWindowMatrices(window);
    // The frame drew the scene into the texture left open, through the texture's own projection: the
    // sprite where it is on the window, nothing elsewhere.
    Image* image = texture(1)->newImage(false);
    ASSERT_NE(image, nullptr);
    const auto at = [image](int x, int y)
    {
        const unsigned char* data = image->getData() + (static_cast<size_t>(y) * 200 + x) * 4;
        return std::array<int, 4>{data[0], data[1], data[2], data[3]};
    };
    EXPECT_EQ(at(kSpriteLeft + 32, kSpriteBottom + 32), (std::array<int, 4>{255, 0, 255, 255}));
    EXPECT_EQ(at(kSpriteLeft + 1, kSpriteBottom + 1), (std::array<int, 4>{255, 0, 255, 255}));
    EXPECT_EQ(at(kSpriteLeft - 2, kSpriteBottom + 32), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(at(50, 50), (std::array<int, 4>{0, 0, 0, 0}));
    image->release();
    runFrames("fired = true", 2);
}

// ---- Refusals a runaway loop repeats ----

struct Flood
{
    const char* name;
    // Run once a frame with the textures t[1] and t[2].
    const char* loop;
    int textures;
    int frames;
    const char* refusal;
    size_t count;
    FloodPlace place = FloodPlace::Scheduled;
};

constexpr Flood kFloods[] = {
    {"5,000 clears a frame", "for i = 1, 5000 do t[1]:clear(0, 0, 1, 1) end", 1, 5,
     "a begin past 1024 passes in one frame is refused", 5000 - 1024},
    {"100,000 clears a frame", "for i = 1, 100000 do t[1]:clear(0, 0, 1, 1) end", 1, 3,
     "a begin past 1024 passes in one frame is refused", 100000 - 1024},
    {"5,000 clears a frame of each of two textures",
     "for i = 1, 5000 do t[1]:clear(0, 0, 1, 1) t[2]:clear(0, 0, 1, 1) end", 2, 3,
     "a begin past 1024 passes in one frame is refused", 5000 - 1024},
    {"5,000 begins a frame", "for i = 1, 5000 do t[1]:begin() end for i = 1, 64 do t[1]:endToLua() end", 1, 4,
     "a begin with 64 passes open is refused", 5000 - 64},
    {"5,000 begins a frame, of two textures by turns",
     "for i = 1, 5000 do t[2 - i % 2]:begin() end for i = 1, 32 do t[2]:endToLua() t[1]:endToLua() end", 2, 3,
     "a begin with 64 passes open is refused", 2500 - 32},
    {"5,000 begins a frame from a draw handler", "for i = 1, 5000 do t[1]:begin() end", 1, 3,
     "a begin while the frame is being drawn is ignored", 5000, FloodPlace::DrawHandler},
};

TEST_F(RenderTexturePassesOverASpriteTest, RefusalsRepeatedInAFrameAreNamedOnceWithTheirCount)
{
    for (const Flood& flood : kFloods)
    {
        SCOPED_TRACE(flood.name);
        const std::string logged = runFlood(flood.loop, flood.frames, flood.place);
        std::vector<std::string> expected;
        for (int frame = 0; frame < flood.frames; ++frame)
        {
            for (int index = 1; index <= flood.textures; ++index)
                expected.push_back("RenderTexture \"t" + std::to_string(index) + "\" (" +
                                   std::to_string(8 * index) + " x " + std::to_string(8 * index) +
                                   "): " + flood.refusal);
            for (int index = 1; index <= flood.textures; ++index)
                expected.push_back("RenderTexture \"t" + std::to_string(index) + "\" (" +
                                   std::to_string(8 * index) + " x " + std::to_string(8 * index) +
                                   "): " + flood.refusal + ": " + std::to_string(flood.count) +
                                   " times in that frame");
        }
        const std::vector<std::string> lines = linesOf(logged, "RenderTexture");
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), static_cast<long>(expected.size()));
        // What was not refused was drawn; the window is the scene's.
        EXPECT_EQ(spriteMisses(), std::vector<std::string>{});
        if (std::string(flood.loop).find("clear") != std::string::npos)
        {
            Image* image = texture(1)->newImage(false);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ((Colour{image->getData()[0], image->getData()[1], image->getData()[2]}),
                      (Colour{0, 0, 255}));
            image->release();
        }
    }
}

// A refusal made once in a frame is named alone, without a count.
TEST_F(RenderTexturePassesOverASpriteTest, ARefusalMadeOnceInAFrameHasNoCount)
{
    ::testing::internal::CaptureStdout();
    run("local once = cc.RenderTexture:create(8, 8) for i = 1, 1025 do once:clear(0, 0, 1, 1) end "
        "local twice = cc.RenderTexture:create(16, 16) for i = 1, 1030 do twice:clear(0, 0, 1, 1) end");
    pass();
    pass();
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(
        linesOf(logged, "RenderTexture"),
        (std::vector<std::string>{"RenderTexture (8 x 8): a begin past 1024 passes in one frame is refused",
                                  "RenderTexture (16 x 16): a begin past 1024 passes in one frame is refused",
                                  "RenderTexture (16 x 16): a begin past 1024 passes in one frame is "
                                  "refused: 6 times in that frame"}))
        << logged;
}

// ---- Every other line a runaway loop makes a texture write ----

const std::string kT1 = "RenderTexture \"t1\" (8 x 8): ";
const std::string kT2 = "RenderTexture \"t2\" (16 x 16): ";
// What a loop of begins left open runs into: 64 are open at once, and the frame closes them.
const std::string kOpenRefused = kT1 + "a begin with 64 passes open is refused";
const std::string kLeftOpen = kT1 + "a begin without its end is closed before the frame is drawn";
// Stands for the writable folder in the lines a row expects.
const std::string kWritable = "WRITABLE/";

std::string timesInThatFrame(const std::string& line, size_t count)
{
    return line + ": " + std::to_string(count) + " times in that frame";
}

// The lines of one frame, in each of `frames` frames.
std::vector<std::string> everyFrame(const std::vector<std::string>& lines, int frames)
{
    std::vector<std::string> all;
    for (int frame = 0; frame < frames; ++frame)
        all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

// One kind of line, which the loop asks for CALLS times a frame (and others it runs into on the way).
struct RunawayLine
{
    const char* name;
    // Run once, with t[1] and t[2] made.
    const char* setup;
    const char* loop;
    FloodPlace place;
    // The render textures' lines over every frame, worked out from the calls a frame.
    std::vector<std::string> (*lines)(size_t calls, int frames);
    // A failed script call's own report comes with each call.
    bool callsReported = false;
};

const std::vector<RunawayLine>& runawayLines()
{
    static const std::vector<RunawayLine> table = {
        {"ends without their begins", "", "for i = 1, CALLS do t[1]:endToLua() end", FloodPlace::Scheduled,
         [](size_t calls, int frames)
         {
             const std::string line = kT1 + "an end without its begin is ignored";
             return everyFrame({line, timesInThatFrame(line, calls)}, frames);
         }},
        // Each texture's 1024 passes a frame cross; past them the begins are refused and the ends unmatched.
        {"crossing ends", "",
         "for i = 1, CALLS do t[1]:begin() t[2]:begin() t[1]:endToLua() t[2]:endToLua() end",
         FloodPlace::Scheduled,
         [](size_t calls, int frames)
         {
             const std::string refused = "a begin past 1024 passes in one frame is refused";
             const std::string unmatched = "an end without its begin is ignored";
             return everyFrame({kT1 + "its end crosses 1 pass begun after it, drawn on into its own texture",
                                kT1 + refused, kT2 + refused, kT1 + unmatched, kT2 + unmatched,
                                timesInThatFrame(kT1 + refused, calls - 1024),
                                timesInThatFrame(kT1 + unmatched, calls - 1024),
                                timesInThatFrame(kT1 + "an end crossing passes begun after it", 1024),
                                timesInThatFrame(kT2 + refused, calls - 1024),
                                timesInThatFrame(kT2 + unmatched, calls - 1024)},
                               frames);
         }},
        {"begins left open after the scene's visit", "", "for i = 1, CALLS do t[1]:begin() end",
         FloodPlace::AfterVisit,
         [](size_t calls, int frames)
         {
             return everyFrame({kOpenRefused, kLeftOpen, timesInThatFrame(kOpenRefused, calls - 64),
                                timesInThatFrame(kLeftOpen, 64)},
                               frames);
         }},
        // Closed for the next frame, whose own loop comes before its end: each count is named as the
        // next frame's first line of that kind comes.
        {"begins left open after the draw", "", "for i = 1, CALLS do t[1]:begin() end", FloodPlace::AfterDraw,
         [](size_t calls, int frames)
         {
             std::vector<std::string> all{kOpenRefused, kLeftOpen};
             for (int frame = 1; frame < frames; ++frame)
                 all.insert(all.end(), {timesInThatFrame(kOpenRefused, calls - 64), kOpenRefused,
                                        timesInThatFrame(kLeftOpen, 64), kLeftOpen});
             all.insert(all.end(),
                        {timesInThatFrame(kOpenRefused, calls - 64), timesInThatFrame(kLeftOpen, 64)});
             return all;
         }},
        {"begins of handler calls that fail",
         "failing = cc.EventListenerCustom:create('failing', function() t[1]:begin() error('failed') end) "
         "director:getEventDispatcher():addEventListenerWithFixedPriority(failing, 1)",
         "local dispatcher, failure = director:getEventDispatcher(), cc.EventCustom:new('failing') "
         "for i = 1, CALLS do dispatcher:dispatchEvent(failure) end",
         FloodPlace::Scheduled,
         [](size_t calls, int frames)
         {
             const std::string closed = kT1 + "a begin whose script call failed before its end is closed";
             const std::string refused = kT1 + "a begin past 1024 passes in one frame is refused";
             return everyFrame(
                 {closed, refused, timesInThatFrame(refused, calls - 1024), timesInThatFrame(closed, 1024)},
                 frames);
         },
         true},
        {"the render texture initialised again", "",
         "for i = 1, CALLS do t[1]:initWithWidthAndHeight(8, 8, 2) end", FloodPlace::Scheduled,
         [](size_t calls, int frames)
         {
             const std::string line = kT1 + "the render texture is initialised already";
             return everyFrame({line, timesInThatFrame(line, calls)}, frames);
         }},
        {"a sprite that holds the texture",
         "holder = cc.Sprite:create() holder:retain() held[#held + 1] = holder holder:addChild(t[2])",
         "for i = 1, CALLS do t[2]:setSprite(holder) end", FloodPlace::Scheduled,
         [](size_t calls, int frames)
         {
             const std::string line = kT2 + "a sprite that holds the render texture is refused";
             return everyFrame({line, timesInThatFrame(line, calls)}, frames);
         }},
        {"virtual viewports without area", "",
         "for i = 1, CALLS do t[1]:setVirtualViewport({x = 0, y = 0}, {x = 0, y = 0, width = 0, height = 8}, "
         "{x = 0, y = 0, width = 8, height = 8}) end",
         FloodPlace::Scheduled,
         [](size_t calls, int frames)
         {
             return everyFrame(
                 {kT1 + "a virtual viewport from (0, 0), of (0, 0, 0, 8) on (0, 0, 8, 8), is refused (finite "
                        "numbers, both rectangles with area)",
                  timesInThatFrame(
                      kT1 + "a virtual viewport is refused (finite numbers, both rectangles with area)",
                      calls)},
                 frames);
         }},
        {"saves outside the writable folder", "", "for i = 1, CALLS do t[1]:saveToFile('../outside.png') end",
         FloodPlace::Scheduled,
         [](size_t calls, int frames)
         {
             return everyFrame(
                 {kT1 + "../outside.png is not inside the writable folder; nothing is saved",
                  timesInThatFrame(kT1 + "a save outside the writable folder saves nothing", calls)},
                 frames);
         }},
        {"saves while the frame is drawn", "", "for i = 1, CALLS do t[1]:saveToFile('drawn.png') end",
         FloodPlace::DrawHandler,
         [](size_t calls, int frames)
         {
             const std::string line = kT1 + "commands cannot be queued while the frame is being drawn";
             return everyFrame({line, timesInThatFrame(line, calls)}, frames);
         }},
        {"saves into a folder that is not there", "",
         "for i = 1, CALLS do t[1]:saveToFile('no-such-folder/saved.png') end", FloodPlace::Scheduled,
         [](size_t calls, int frames)
         {
             return everyFrame({kT1 + "could not write " + kWritable + "no-such-folder/saved.png",
                                timesInThatFrame(kT1 + "a save that could not be written", calls)},
                               frames);
         }},
        // The sprite taken away after the saves are queued: there is nothing to read back when they run.
        {"saves with nothing to read back", "own = t[1]:getSprite()",
         "t[1]:setSprite(own) for i = 1, CALLS do t[1]:saveToFile('unread.png') end t[1]:setSprite(nil)",
         FloodPlace::Scheduled,
         [](size_t calls, int frames)
         {
             return everyFrame({kT1 + "nothing could be read back for " + kWritable + "unread.png",
                                timesInThatFrame(kT1 + "a save with nothing read back", calls)},
                               frames);
         }},
    };
    return table;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(RenderTexturePassesOverASpriteTest, EveryLineARunawayLoopRepeatsIsNamedOnceAFrameWithItsCount)
{
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    for (const RunawayLine& kind : runawayLines())
    {
        for (const auto& [calls, frames] :
             {std::pair<size_t, int>{5000, 5}, std::pair<size_t, int>{100000, 1}})
        {
            SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(calls) + " a frame");
            const std::string logged =
                runFlood(replaced(kind.loop, "CALLS", std::to_string(calls)), frames, kind.place, kind.setup);
            run("if failing then director:getEventDispatcher():removeEventListener(failing) failing = nil "
                "end");
            std::vector<std::string> expected = kind.lines(calls, frames);
            for (std::string& line : expected)
                line = replaced(line, kWritable, writable);
            EXPECT_EQ(linesOf(logged, "RenderTexture"), expected) << logged.substr(0, 800);
            if (!kind.callsReported)
            {
                EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), static_cast<long>(expected.size()));
            }
            EXPECT_EQ(spriteMisses(), std::vector<std::string>{});
        }
    }
}

// Whatever a script loads into the model-view (0) or projection (1) within a pass, the pass's end
// gives back what they were at its begin, with the texture's own projection or the window's kept.
TEST_F(RenderTexturePassesOverASpriteTest, APassEndsWithTheMatricesOfItsBeginWhateverTheScriptLoadedInIt)
{
    const Mat4 windowProjection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    run("pass = cc.RenderTexture:create(8, 8) pass:retain() "
        "shifted = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1}");
    for (const char* keepMatrix : {"false", "true"})
    {
        for (const int stack : {0, 1})
        {
            for (const std::string call :
                 {"director:loadMatrix(S, shifted)", "director:multiplyMatrix(S, shifted)",
                  "director:loadIdentityMatrix(S)"})
            {
                const std::string S = std::to_string(stack);
                SCOPED_TRACE(call + " on " + S + ", keeping the matrix " + keepMatrix);
                EXPECT_EQ(
                    eval("pass:setKeepMatrix(" + std::string(keepMatrix) +
                         ") local before = director:getMatrix(" + S + ") pass:begin() " +
                         replaced(call, "S", S) + " pass:endToLua() local after = director:getMatrix(" + S +
                         ") for i = 1, 16 do if before[i] ~= after[i] then return 'entry ' .. i .. ' is ' .. "
                         "after[i] .. ', not ' .. before[i] end end return 'as before'"),
                    "as before");
                EXPECT_EQ(director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), 1u);
                EXPECT_EQ(director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), 1u);
            }
        }
    }
    run("pass:release() pass = nil");
    pass();
    expectWindowMatrices(windowProjection);
    EXPECT_EQ(spriteMisses(), std::vector<std::string>{});
}

// A draw handler that saves every frame has each save refused, and a refused save leaves nothing
// behind for the texture to keep or sweep; saves a script queues are kept only until the first
// save of a later frame.
TEST_F(RenderTexturePassesOverASpriteTest, RefusedSavesAreNotKeptAndQueuedOnesGoAtALaterFramesSave)
{
    for (const int saves : {1, 1000})
    {
        SCOPED_TRACE(std::to_string(saves) + " saves a frame from a draw handler");
        runFlood("for i = 1, " + std::to_string(saves) + " do t[1]:saveToFile('drawn.png') end", 3,
                 FloodPlace::DrawHandler);
        EXPECT_EQ(texture(1)->keptSaveCount(), 0u);
    }
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    for (int frame = 0; frame < 4; ++frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // The first of the frame's saves drops those the frame before wrote.
        EXPECT_EQ(eval("local saved = 0 for i = 1, 3 do if t[1]:saveToFile('queued-' .. i .. '.png') then "
                       "saved = saved + 1 end end return tostring(saved)"),
                  "3");
        EXPECT_EQ(texture(1)->keptSaveCount(), 3u);
        pass();
        EXPECT_TRUE(std::filesystem::exists(writable + "queued-3.png"));
        EXPECT_EQ(texture(1)->keptSaveCount(), 3u) << "kept until the next save";
        std::filesystem::remove(writable + "queued-3.png");
    }
    // Refused, the draw handler's saves drop what was written before them and keep nothing.
    ::testing::internal::CaptureStdout();
    run("drawer = cc.GLNode:create() scene:addChild(drawer) drawer:registerScriptDrawHandler(function() "
        "for i = 1, 1000 do t[1]:saveToFile('drawn.png') end end)");
    for (int frame = 0; frame < 3; ++frame)
    {
        pass();
        EXPECT_EQ(texture(1)->keptSaveCount(), 0u) << "frame " << frame;
    }
    run("drawer:removeFromParent() drawer = nil");
    ::testing::internal::GetCapturedStdout();
}

} // namespace
} // namespace render_texture_passes_over_a_sprite
} // namespace tesmo::test
