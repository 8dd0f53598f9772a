// Scripts drive the drawing nodes: render textures saved and read back, polygons from tables,
// progress timers and motion streaks.

#include "core/DrawRehearsal.h"
#include "core/Scene.h"
#include "core/WeakRef.h"
#include "core/ScriptEngineManager.h"
#include "platform/FileUtils.h"
#include "renderer/DrawNode.h"
#include "renderer/Renderer.h"
#include "renderer/SegmentBound.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/ScriptedViewTest.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

// Drives the drawing nodes from Lua and checks them by returned strings, saved files, vertex
// counts and pixels. The fixture's script leaves the running scene in the global scene, so
// snippets can add nodes that the next pass draws. Values travel through Lua globals: run sets
// them up, and a later run or eval on the same state finds them again. Where a test needs the C++
// object as well, it pushes one into Lua or reads the pointer back from a global. Argument errors
// are caught with pcall inside the script and compared as text.
class DrawingNodeBindingsTest : public ScriptedViewTest
{
protected:
    DrawingNodeBindingsTest()
        : ScriptedViewTest("tesmo-drawing-nodes",
                           "scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)")
    {
    }
};

TEST_F(DrawingNodeBindingsTest, RenderTextureSavesByFormatOrFlagAndHandsOutImages)
{
    // The target is 8 by 4, unequal on purpose, so a swapped width and height would show in the
    // image size read below.
    run("rt = cc.RenderTexture:create(8, 4) scene:addChild(rt) rt:clear(1, 0, 0, 1)");
    // The second argument may be a number, taken as a format, or a boolean, taken as a flag; both
    // forms must be accepted. The name that climbs out of the folder is refused at once with
    // false.
    EXPECT_EQ("true true false", eval("return tostring(rt:saveToFile('format.png', 1)) .. ' ' .. "
                                      "tostring(rt:saveToFile('flag.png', true)) .. ' ' .. "
                                      "tostring(rt:saveToFile('../out.png'))"));
    EXPECT_EQ("8 4", eval("local image = rt:newImage() local size = image:getWidth() .. ' ' .. image:getHeight() "
                          "image:release() return size"));
    // The target leaves the scene before the frame runs, and both files must exist afterwards all
    // the same.
    run("rt:removeFromParent()");
    pass();
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    EXPECT_TRUE(fs::exists(writable + "format.png"));
    EXPECT_TRUE(fs::exists(writable + "flag.png"));

    // Unpaired end is ignored; an uninitialised target does nothing.
    EXPECT_EQ("nil false", eval("local rt = cc.RenderTexture:create(2, 2) rt:endToLua() local blank = cc.RenderTexture:new() blank:begin() blank:endToLua() "
                                "return tostring(blank:newImage()) .. ' ' .. tostring(blank:saveToFile('x.png'))"));
    // One more frame shows that the unpaired calls left nothing behind that upsets drawing.
    pass();
}

// A zero byte would cut the name the system sees: "x\0y.png" would write or read "x".
TEST_F(DrawingNodeBindingsTest, ANameHoldingAZeroByteNamesNoFile)
{
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    // The file with the shortened name exists beforehand, so a name cut at its zero byte would be
    // found, read as "seen" or overwritten, and one of the checks would notice.
    std::ofstream(writable + "x") << "seen";
    run("rt = cc.RenderTexture:create(8, 4) scene:addChild(rt) files = cc.FileUtils:getInstance() "
        "writable = files:getWritablePath()");
    // The doubled backslash leaves the escape for Lua to read, so the zero byte is born inside the
    // Lua string and does not end the C++ literal. Calls that return text are compared with the
    // empty string, which lets every row expect false.
    for (const char* call : {"rt:saveToFile('x\\0y.png')", "rt:saveToFile('x\\0y.png', true)",
                             "rt:saveToFile('x\\0y.png', 1)", "files:isFileExist(writable .. 'x\\0y')",
                             "files:getStringFromFile(writable .. 'x\\0y') ~= ''",
                             "files:fullPathForFilename('x\\0y') ~= ''"})
    {
        SCOPED_TRACE(call);
        EXPECT_EQ(eval(std::string("return tostring(") + call + ")"), "false");
    }
    run("rt:removeFromParent()");
    // Lets a save that was wrongly accepted run before the file is read back.
    pass();
    std::ifstream written(writable + "x");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "seen");
}

// The image is the script's own: dropping its last Lua reference frees it.
TEST_F(DrawingNodeBindingsTest, AnImageTheScriptDropsIsFreed)
{
    run("rt = cc.RenderTexture:create(8, 4) image = rt:newImage()");
    lua_getglobal(L, "image");
    // The weak reference follows the image without owning it, so the count checked below is not
    // raised by the test itself.
    WeakRef<Ref> image = static_cast<Ref*>(tolua_tousertype(L, -1, nullptr));
    // The value must leave the stack, since a copy there would keep the image reachable and the
    // collection below could not free it.
    lua_pop(L, 1);
    ASSERT_NE(image.get(), nullptr);
    // One reference, the one Lua holds; a second would outlive the script's variable and leak the
    // image.
    EXPECT_EQ(image->getReferenceCount(), 1u);
    run("image = nil");
    // A full collection runs the finaliser now, rather than at some later step of the collector.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(image.get(), nullptr);
    pass();
}

TEST_F(DrawingNodeBindingsTest, ARenderTextureIsInitialisedOnce)
{
    // create has already initialised the target, so the second call must return false and change
    // nothing: still one child, and a sprite 8 wide instead of 16.
    EXPECT_EQ("false 1 8", eval("local rt = cc.RenderTexture:create(8, 4) "
                                "local again = rt:initWithWidthAndHeight(16, 16, 2) "
                                "return tostring(again) .. ' ' .. rt:getChildrenCount() .. ' ' .. "
                                "rt:getSprite():getContentSize().width"));
    pass();
}

TEST_F(DrawingNodeBindingsTest, PolygonCountsBeyondTheTableDrawNothing)
{
    DrawNode* node = DrawNode::create();
    // Keeps the node alive for the C++ checks whatever Lua does with it; the release at the end
    // pairs with this.
    node->retain();
    // Pushes the node as a cc.DrawNode; lua_setglobal then pops it, which leaves the stack
    // balanced.
    object_to_luaval(L, "cc.DrawNode", node);
    lua_setglobal(L, "node");
    run("local square = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}, {x = 0, y = 10}} "
        "local red = {r = 1, g = 0, b = 0, a = 1} "
        "node:drawPolygon(square, 5, red, 1, red) node:drawPolygon(square, 4, red, 1, red) "
        "node:setBlendFunc(1, 0)");
    // A count of 5 for a table of four points adds nothing. The call with 4 gives two triangles of
    // fill and two for each of the four edges: (2 + 4 * 2) * 3 = 30 vertices.
    EXPECT_EQ(node->getVertexCount(), 30);
    EXPECT_EQ(node->getBlendFunc().src, 1u);
    EXPECT_EQ(node->getBlendFunc().dst, 0u);
    node->release();
}

TEST_F(DrawingNodeBindingsTest, ProgressTimerAndMotionStreakFromScripts)
{
    // The setters are read back through their getters, so a value lost or converted wrongly on the
    // way into C++ shows up here.
    EXPECT_EQ("true 1 50", eval("local timer = cc.ProgressTimer:create(cc.Sprite:create()) "
                                "timer:setReverseDirection(true) timer:setType(1) timer:setPercentage(50) "
                                "return tostring(timer:isReverseDirection()) .. ' ' .. timer:getType() .. ' ' .. "
                                "timer:getPercentage()"));
    // Four arguments are too few, even though the fifth may be nil, and a first argument of 0 is
    // refused; both give nil. The last call is complete, and its streak starts in fast mode.
    EXPECT_EQ("nil nil true", eval("local four = cc.MotionStreak:create(1, 2, 3, {r = 1, g = 2, b = 3}) "
                                   "local refused = cc.MotionStreak:create(0, 2, 3, {r = 1, g = 2, b = 3}, nil) "
                                   "local streak = cc.MotionStreak:create(1, 2, 3, {r = 1, g = 2, b = 3}, nil) "
                                   "return tostring(four) .. ' ' .. tostring(refused) .. ' ' .. "
                                   "tostring(streak:isFastMode())"));
}

// A script that turns the direction after setting the percentage sees the mirrored sweep at once:
// a 100 x 100 red timer at the origin, a quarter counter-clockwise from 12 o'clock, fills only the
// top-left quadrant.
TEST_F(DrawingNodeBindingsTest, AScriptTurningATimerAfterItsPercentageSeesTheNewSweep)
{
    // Under the 2D projection node coordinates match pixels, so the points read below can be given
    // in the timer's own units.
    director->setProjection(Director::Projection::_2D);
    // The sprite has no texture, so its colour fills the whole rectangle. Setting the direction
    // last is the point: the sweep already built for 25 percent has to be rebuilt.
    run("local sprite = cc.Sprite:create() "
        "sprite:setTextureRect({x = 0, y = 0, width = 100, height = 100}) "
        "sprite:setColor({r = 255, g = 0, b = 0}) "
        "local timer = cc.ProgressTimer:create(sprite) "
        "timer:setAnchorPoint({x = 0, y = 0}) scene:addChild(timer) "
        "timer:setPercentage(25) timer:setReverseDirection(true)");
    pass();
    pass();
    const std::array<std::uint8_t, 4> red{255, 0, 0, 255};
    const std::array<std::uint8_t, 4> black{0, 0, 0, 255};
    EXPECT_EQ(HeadlessGL::readPixel(25, 75), red);
    // The top-right quadrant is where the clockwise quarter would have been, so red here would
    // mean the old sweep was kept.
    EXPECT_EQ(HeadlessGL::readPixel(75, 75), black);
    EXPECT_EQ(HeadlessGL::readPixel(25, 25), black);
    EXPECT_EQ(HeadlessGL::readPixel(75, 25), black);
}

// A script's clipping node starts at threshold 1, not inverted, with the stencil it gave, by either
// form of create.
TEST_F(DrawingNodeBindingsTest, AClippingNodeFromEitherCreateStartsAtThresholdOneUninverted)
{
    // Both members are pieces of Lua source that are pasted into the script below.
    struct Case
    {
        const char* create;
        // The stencil it must hold.
        const char* stencil;
    };
    const Case cases[] = {
        {"cc.ClippingNode:create()", "nil"},
        {"cc.ClippingNode:create(stencil)", "stencil"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.create);
        // The stencil text becomes the right side of a comparison, so the first row asks whether
        // getStencil() == nil and the second whether it is the very node passed in.
        EXPECT_EQ("1 false true",
                  eval(std::string("local stencil = cc.DrawNode:create() local node = ") + c.create +
                       " return node:getAlphaThreshold() .. ' ' .. tostring(node:isInverted()) .. "
                       "' ' .. tostring(node:getStencil() == " +
                       c.stencil + ")"));
    }
}

TEST_F(DrawingNodeBindingsTest, GLNodeHandlerGetsTheMatrixOnceAFrameAndDrawsWithPrimitives)
{
    director->setProjection(Director::Projection::_2D);
    // The handler stores what it was given in globals for eval to read after the frame. The chunk
    // is otherwise a single line, so the Lua comment inside it needs its newline; without that the
    // visit call after it would be commented out too.
    run("calls = 0 glNode = cc.GLNode:create() scene:addChild(glNode) "
        "glNode:registerScriptDrawHandler(function(matrix, flags) "
        "  calls = calls + 1 size = #matrix first = matrix[1] flagType = type(flags) "
        "  cc.DrawPrimitives.drawSolidRect({x = 0, y = 0}, {x = 20, y = 20}, {r = 0, g = 1, b = 0, a = 1}) "
        "  -- Queues cannot change while the frame is drawn.\n"
        "  cc.Node:create():visit() "
        "end)");
    pass();
    pass();
    // Two frames give two calls. The matrix arrives as a table of 16 numbers, its first element 1,
    // and the flags as a plain number.
    EXPECT_EQ("2 16 1 number", eval("return calls .. ' ' .. size .. ' ' .. first .. ' ' .. flagType"));

    // The primitives draw under the Director's matrices as the pass left them.
    const std::vector<std::uint8_t> frame = HeadlessGL::readPixels(0, 0, 640, 960);
    size_t green = 0;
    // Steps through the frame four bytes at a time, one pixel each, and counts those that are pure
    // green whatever their alpha.
    for (size_t i = 0; i + 3 < frame.size(); i += 4)
        green += frame[i] == 0 && frame[i + 1] == 255 && frame[i + 2] == 0 ? 1 : 0;
    // The rectangle covers 20 * 20 = 400 pixels; the lower bound leaves room for differences at
    // its edges.
    EXPECT_GE(green, 300u);
    run("glNode:unregisterScriptDrawHandler()");
    pass();
    // The count stays at 2 although another frame was drawn, so the handler is really gone.
    EXPECT_EQ("2", eval("return calls"));
}

TEST_F(DrawingNodeBindingsTest, ARehearsedFrameRunsNoGLNodeHandler)
{
    run("calls = 0 glNode = cc.GLNode:create() scene:addChild(glNode) "
        "glNode:registerScriptDrawHandler(function() calls = calls + 1 end)");
    // The rehearsal has to succeed, or a count of 0 would prove nothing about handlers being
    // skipped.
    ASSERT_TRUE(DrawRehearsal::drawNextFrame(*director));
    EXPECT_EQ("0", eval("return calls"));
    pass();
    // An ordinary frame then calls the handler once, which shows the rehearsal left it registered.
    EXPECT_EQ("1", eval("return calls"));
}

TEST_F(DrawingNodeBindingsTest, DrawPrimitivesTableAndItsArgumentErrors)
{
    // Counts functions alone, so other values in the table do not matter. The next test has a row
    // for each of these 16, so a function added to the table touches both places.
    EXPECT_EQ("16", eval("local n = 0 for _, f in pairs(cc.DrawPrimitives) do if type(f) == 'function' then "
                         "n = n + 1 end end return n"));
    struct Case
    {
        const char* call;
        const char* error;
    };
    // The rows cover counts larger than the table, a count that is text, and nil where an object
    // or function is needed. The name in an error can differ from the one called: drawPoly reports
    // itself as ccDrawPoly.
    const Case cases[] = {
        {"cc.DrawPrimitives.drawPoints({{x = 1, y = 1}}, 3)", "#ferror in function 'drawPoints'."},
        {"cc.DrawPrimitives.drawPoly({}, 'x', true)", "#ferror in function 'ccDrawPoly'."},
        {"cc.DrawPrimitives.drawSolidPoly({{x = 1, y = 1}}, 2, {r = 1, g = 1, b = 1, a = 1})",
         "#ferror in function 'drawSolidPoly'."},
        {"cc.GLNode:create():setShaderProgram(nil)", "#ferror in function 'setShaderProgram'."},
        {"cc.GLNode:create():registerScriptDrawHandler(nil)", "#ferror in function 'registerScriptDrawHandler'."},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.call);
        const std::string message = eval(std::string("local ok, message = pcall(function() ") + testCase.call +
                                          " end) return tostring(ok) .. ' ' .. tostring(message)");
        // The runtime's argument error turns the leading "#f" into the text before the name.
        EXPECT_EQ(message.rfind("false ", 0), 0u) << message;
        // Skipping two characters drops the "#f", so "#ferror in function" is searched for as
        // "error in function".
        EXPECT_NE(message.find(testCase.error + 2), std::string::npos) << message;
    }
    // Empty splines and zero counts draw nothing and raise nothing.
    EXPECT_EQ("true", eval("return tostring(pcall(function() cc.DrawPrimitives.drawCatmullRom({}, 4) "
                           "cc.DrawPrimitives.drawCardinalSpline({}, 0.5, 4) "
                           "cc.DrawPrimitives.drawPoints({}, 0) end))"));
}

TEST_F(DrawingNodeBindingsTest, EveryPrimitiveAndGLNodeFunctionRefusesOneArgumentTooManyOrTooFew)
{
    struct Case
    {
        const char* name;
        // The name the argument error gives.
        const char* reported;
        // A whole call's arguments, then those of its shortest form less the last.
        const char* arguments;
        const char* tooFew;
    };
    // Short globals keep the rows readable. The functions are called with a dot, so rows for
    // methods pass the node, or the class for create, as their first argument.
    run("p = {x = 1, y = 2} q = {x = 5, y = 6} colour = {r = 1, g = 0, b = 0, a = 1} "
        "points = {p, q, {x = 3, y = 9}} node = cc.GLNode:create() "
        "program = cc.GLProgramCache:getInstance():getGLProgram('ShaderPositionColor')");
    // Where a function has optional arguments, the short list starts from its shortest valid form.
    // drawCircle accepts five to seven, so "p, 10, 0, 8" is one too few, while the full row
    // carries all seven.
    const Case cases[] = {
        {"cc.DrawPrimitives.drawPoint", "drawPoint", "p", ""},
        {"cc.DrawPrimitives.drawPoints", "drawPoints", "points, 3", "points"},
        {"cc.DrawPrimitives.drawLine", "drawLine", "p, q", "p"},
        {"cc.DrawPrimitives.drawRect", "drawRect", "p, q", "p"},
        {"cc.DrawPrimitives.drawSolidRect", "drawSolidRect", "p, q, colour", "p, q"},
        {"cc.DrawPrimitives.drawPoly", "ccDrawPoly", "points, 3, true", "points, 3"},
        {"cc.DrawPrimitives.drawSolidPoly", "drawSolidPoly", "points, 3, colour", "points, 3"},
        {"cc.DrawPrimitives.drawCircle", "drawCircle", "p, 10, 0, 8, true, 1, 1", "p, 10, 0, 8"},
        {"cc.DrawPrimitives.drawSolidCircle", "drawSolidCircle", "p, 10, 0, 8, 1, 1", "p, 10, 0"},
        {"cc.DrawPrimitives.drawQuadBezier", "drawQuadBezier", "p, q, p, 8", "p, q, p"},
        {"cc.DrawPrimitives.drawCubicBezier", "drawCubicBezier", "p, q, p, q, 8", "p, q, p, q"},
        {"cc.DrawPrimitives.drawCatmullRom", "drawCatmullRom", "points, 8", "points"},
        {"cc.DrawPrimitives.drawCardinalSpline", "drawCardinalSpline", "points, 0.5, 8", "points, 0.5"},
        {"cc.DrawPrimitives.drawColor4B", "drawColor4B", "255, 0, 0, 255", "255, 0, 0"},
        {"cc.DrawPrimitives.drawColor4F", "drawColor4F", "1, 0, 0, 1", "1, 0, 0"},
        {"cc.DrawPrimitives.setPointSize", "setPointSize", "3", ""},
        {"cc.GLNode.create", "create", "cc.GLNode", ""},
        {"node.setShaderProgram", "setShaderProgram", "node, program", "node"},
        {"node.registerScriptDrawHandler", "registerScriptDrawHandler", "node, function() end", "node"},
        {"node.unregisterScriptDrawHandler", "unregisterScriptDrawHandler", "node", ""},
    };
    const auto call = [this](const std::string& function, const std::string& arguments)
    {
        return eval("local ok, message = pcall(function() " + function + "(" + arguments +
                    ") end) return tostring(ok) .. ' ' .. tostring(message)");
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The wrapped function returns nothing, so a successful pcall yields true and a nil
        // message.
        EXPECT_EQ("true nil", call(c.name, c.arguments));
        const std::string error = std::string("error in function '") + c.reported + "'.";
        // For drawPoint the full list "p" becomes "p, 1", one too many, and the short list is
        // empty, one too few.
        for (const std::string& wrong : {std::string(c.arguments) + ", 1", std::string(c.tooFew)})
        {
            const std::string message = call(c.name, wrong);
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a test for a prefix.
            EXPECT_EQ(message.rfind("false ", 0), 0u) << wrong << ": " << message;
            EXPECT_NE(message.find(error), std::string::npos) << wrong << ": " << message;
        }
    }
    run("node:unregisterScriptDrawHandler()");
}

TEST_F(DrawingNodeBindingsTest, SegmentCountsFromScriptsAreBounded)
{
    // A hundred thousand segments of each kind: each drawn with the bound's count and its ends.
    run("local c, p = {x = 10, y = 10}, {x = 90, y = 90} points = {c, p, {x = 10, y = 90}} "
        "shapes = cc.DrawNode:create() scene:addChild(shapes) "
        "shapes:drawQuadraticBezier(c, p, c, 100000, {r = 1, g = 0, b = 0, a = 1}) "
        "shapes:drawCubicBezier(c, p, c, p, 100000, {r = 1, g = 0, b = 0, a = 1}) "
        "glNode = cc.GLNode:create() scene:addChild(glNode) "
        "glNode:registerScriptDrawHandler(function() "
        "  cc.DrawPrimitives.drawSolidCircle(c, 10, 0, 100000, 1, 1) "
        "  cc.DrawPrimitives.drawCircle(c, 10, 0, 100000, true, 1, 1) "
        "  cc.DrawPrimitives.drawQuadBezier(c, p, c, 100000) "
        "  cc.DrawPrimitives.drawCubicBezier(c, p, c, p, 100000) "
        "  cc.DrawPrimitives.drawCatmullRom(points, 100000) "
        "  cc.DrawPrimitives.drawCardinalSpline(points, 0.5, 100000) "
        "end)");
    pass();
    constexpr ssize_t kMost = segmentbound::kMaxSegments;
    // The terms follow the script: two draw-node curves with three vertices for each of kMost + 1,
    // the solid circle, the open circle with one vertex more, then four curves. Together that is
    // 12 * kMost + 13, and because the match is exact, a single count that escapes the bound fails
    // it.
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(),
              2 * (kMost + 1) * 3 + (kMost + 1) + (kMost + 2) + 4 * (kMost + 1));
    run("glNode:unregisterScriptDrawHandler()");
}

} // namespace
} // namespace tesmo::test
