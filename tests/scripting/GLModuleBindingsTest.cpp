// Scripts draw with the module "gl" from a GL node's handler: clears and read-backs, their own
// programs and buffers, uniforms read back, and every count GL would read past refused.

#include "core/Scene.h"
#include "renderer/Texture2D.h"
#include "scripting/GLProgramScript.h"
#include "scripting/ScriptedViewTest.h"
#include "scripting/lua-bindings/manual/LuaGLModule.h"
#include "sprites-text-menus/Sprite.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Builds programs from sources through the module, and draws in a GL node's handler.
constexpr const char* kGLModulePrelude = R"(
scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)
flatVertex = 'attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); gl_PointSize = 9.0; }'
flatFragment = 'precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }'
-- Runs f once inside the next drawn frame's handler.
function inHandler(f)
    local node = cc.GLNode:create()
    scene:addChild(node)
    node:registerScriptDrawHandler(function() f() node:unregisterScriptDrawHandler() end)
end
function drainErrors() while gl.getError() ~= 0 do end end
)";

// Fixture for tests that drive the Lua table "gl" through script text. run executes a script, eval
// returns the string a script gives back, and pass draws a frame, which is when a GL node's
// handler runs. GL calls that need a frame's target therefore go through inFrame or a handler
// registered by the test, and their outcome is checked either by gl.readPixels inside the handler
// or by HeadlessGL::readPixel after the frame.
class GLModuleBindingsTest : public ScriptedViewTest
{
protected:
    // The two scripts are joined into one text. The prelude begins with a line break, so its first
    // statement stands on its own line however the script before it ends.
    GLModuleBindingsTest() : ScriptedViewTest("tesmo-gl-module", std::string(kGLProgramScript) + kGLModulePrelude) {}

    // GL holds an error until it is read, and several tests provoke errors on purpose, so the
    // pending ones are read until getError gives 0. This has to come before the base teardown,
    // because it still needs the script state to run in.
    void TearDown() override
    {
        run("drainErrors()");
        ScriptedViewTest::TearDown();
    }

    // A white 8 x 8 sprite at (32, 32) in the scripts' scene, above the nodes they add at 0.
    Sprite* addWhiteSprite()
    {
        // Four bytes a pixel, all 0xFF, give opaque white: 8 * 8 * 4 = 256 bytes, the size
        // RGBA8888 needs for an 8 x 8 texture.
        const std::vector<unsigned char> pixels(8 * 8 * 4, 0xFF);
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                          Texture2D::PixelFormat::RGBA8888, 8, 8, Size(8, 8)));
        // Autorelease hands the creating reference to the pool, so the sprite has to be made from
        // the texture before that pool is next cleared.
        texture->autorelease();
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(Vec2(32, 32));
        Scene* running = scene();
        // An ASSERT cannot be used in a function that returns a value, so the null check is
        // repeated as an if: without a running scene the test fails here, and the sprite is
        // returned without a parent.
        EXPECT_NE(running, nullptr);
        if (running != nullptr)
            running->addChild(sprite, 1);
        // The pointer is borrowed: the scene the sprite was added to keeps it alive, and the
        // caller must not release it.
        return sprite;
    }

    // Runs `body` inside a drawn frame's handler and gives what it stored in `result`.
    std::string inFrame(const std::string& body)
    {
        // The text set first is what comes back if no handler ran or if the body raised before it
        // stored a result, so a comparison fails with a telling value instead of one left by an
        // earlier call. The body is spliced in front of " end)", so it must not finish with a Lua
        // line comment that has no line break after it.
        run("result = 'handler not run' inHandler(function() " + body + " end)");
        // inHandler only registers the body; this frame runs it. The handler unregisters itself
        // after the body returns, so a later pass in the same test does not run it again, but a
        // body that raises skips that step and stays registered.
        pass();
        return eval("return tostring(result)");
    }
};

// The keys of the table "gl", spelled as scripts reach them, leading underscores included. Their
// order is free, since the expected and the actual text are both built by walking this list, but
// adding or removing a name also means changing the 128 that the test below checks in two places.
constexpr const char* kGLFunctionNames[] = {
    "getSupportedExtensions", "activeTexture", "_attachShader", "_bindAttribLocation", "_bindBuffer",
    "_bindFramebuffer", "_bindRenderbuffer", "_bindTexture", "blendColor", "blendEquation", "blendEquationSeparate",
    "blendFunc", "blendFuncSeparate", "bufferData", "bufferSubData", "checkFramebufferStatus", "clear", "clearColor",
    "clearDepthf", "clearStencil", "colorMask", "_compileShader", "compressedTexImage2D", "compressedTexSubImage2D",
    "copyTexImage2D", "copyTexSubImage2D", "_createProgram", "_createShader", "cullFace", "_deleteBuffer",
    "_deleteFramebuffer", "_deleteProgram", "_deleteRenderbuffer", "_deleteShader", "_deleteTexture", "depthFunc",
    "depthMask", "depthRangef", "detachShader", "disable", "disableVertexAttribArray", "drawArrays", "drawElements",
    "enable", "enableVertexAttribArray", "finish", "flush", "framebufferRenderbuffer", "framebufferTexture2D",
    "frontFace", "_createBuffer", "_createFramebuffer", "_createRenderbuffer", "_createTexture", "generateMipmap",
    "_getActiveAttrib", "_getActiveUniform", "_getAttachedShaders", "_getAttribLocation", "getError",
    "_getProgramInfoLog", "_getProgramParameter", "_getShaderInfoLog", "_getShaderSource", "_getShaderParameter",
    "getTexParameter", "_getUniformLocation", "_getUniform", "hint", "isBuffer", "isEnabled", "isFramebuffer",
    "isProgram", "isRenderbuffer", "isShader", "isTexture", "lineWidth", "_linkProgram", "pixelStorei",
    "polygonOffset", "readPixels", "releaseShaderCompiler", "renderbufferStorage", "sampleCoverage", "scissor",
    "_shaderSource", "stencilFunc", "stencilFuncSeparate", "stencilMask", "stencilMaskSeparate", "stencilOp",
    "stencilOpSeparate", "_texImage2D", "texParameterf", "texParameteri", "_texSubImage2D", "uniform1f", "uniform1fv",
    "uniform1i", "uniform1iv", "uniform2f", "uniform2fv", "uniform2i", "uniform2iv", "uniform3f", "uniform3fv",
    "uniform3i", "uniform3iv", "uniform4f", "uniform4fv", "uniform4i", "uniform4iv", "uniformMatrix2fv",
    "uniformMatrix3fv", "uniformMatrix4fv", "_useProgram", "_validateProgram", "vertexAttrib1f", "vertexAttrib1fv",
    "vertexAttrib2f", "vertexAttrib2fv", "vertexAttrib3f", "vertexAttrib3fv", "vertexAttrib4f", "vertexAttrib4fv",
    "vertexAttribPointer", "viewport", "glEnableVertexAttribs",
};

// Checks both directions. Looking up each listed name shows that none is missing, and counting
// what pairs(gl) yields shows that nothing else is there. A constant placed in the table would
// fail too, because every entry must be a function.
TEST_F(GLModuleBindingsTest, TheModuleHoldsExactlyItsFunctions)
{
    std::string expected;
    for (const char* name : kGLFunctionNames)
        expected += std::string(expected.empty() ? "" : " ") + name;
    EXPECT_EQ(std::size(kGLFunctionNames), 128u);
    run("names = {} for name, f in pairs(gl) do assert(type(f) == 'function') names[#names + 1] = name end");
    std::string actual;
    // rawget passes over any metatable, so a name that only a fallback lookup supplies does not
    // count. A missing name leaves "-" in its place, which shows in the compared texts which one
    // it was.
    for (const char* name : kGLFunctionNames)
        actual += std::string(actual.empty() ? "" : " ") +
                  eval(std::string("return type(rawget(gl, '") + name + "')) == 'function' and '" + name + "' or '-'");
    EXPECT_EQ(expected, actual);
    EXPECT_EQ("128", eval("return #names"));
}

// The second frame's expected text works out as follows: 0.5 * 255 = 127.5 reads as 128 and 0.25 *
// 255 = 63.75 as 64; the counts 0 and -3 each give an empty table; and a count of 8 for one pixel
// of four bytes gives eight entries, the eighth being 0.
TEST_F(GLModuleBindingsTest, AHandlerClearsAndReadsBackAPixel)
{
    // A render texture's begin inside the pass queues nothing, so the frame's own target is read.
    run("target = cc.RenderTexture:create(8, 8) target:retain()");
    EXPECT_EQ("255 0 0 255", inFrame("target:begin() cc.Node:create():visit() "
                                     "gl.clearColor(1, 0, 0, 1) gl.clear(0x4000) target:endToLua() "
                                     "result = table.concat(gl.readPixels(0, 0, 1, 1, 0x1908, 0x1401, 4), ' ')"));
    // Fractions are kept; a count of 0 or less reads nothing; more than the rectangle is zeroed.
    EXPECT_EQ("128 64 0 255 | 0 | 0 | 8 0", inFrame(
        "gl.clearColor(0.5, 0.25, 0, 1) gl.clear(0x4000) "
        "local more = gl.readPixels(0, 0, 1, 1, 0x1908, 0x1401, 8) "
        "result = table.concat(gl.readPixels(0, 0, 1, 1, 0x1908, 0x1401, 4), ' ') .. ' | ' .. "
        "#gl.readPixels(0, 0, 1, 1, 0x1908, 0x1401, 0) .. ' | ' .. #gl.readPixels(0, 0, 4, 4, 0x1908, 0x1401, -3) .. "
        "' | ' .. #more .. ' ' .. more[8]"));
    // Balances the retain made before the first frame. The render texture is used by a handler in
    // a later frame, and the Lua variable alone is not relied on to keep the native object until
    // then.
    run("target:release()");
}

TEST_F(GLModuleBindingsTest, AHandlerDrawsATriangleFromItsOwnBuffer)
{
    // bufferData takes a count of table entries, here 6 for three x, y pairs. The buffer must be
    // bound before bufferData fills it and before vertexAttribPointer, which ties attribute 0 to
    // whatever buffer is bound at that moment. The attribute is disabled again before the buffer
    // is deleted, so nothing drawn later reads from it.
    const std::string drawn = inFrame(R"(
        local program = makeProgram(flatVertex, flatFragment, {'a_position'})
        gl.clearColor(0, 0, 1, 1) gl.clear(0x4000)
        gl.glEnableVertexAttribs(0)
        local buffer = gl._createBuffer()
        gl._bindBuffer(0x8892, buffer)
        gl.bufferData(0x8892, 6, {-1, -1, 1, -1, -1, 1}, 0x88E4)
        gl._useProgram(program)
        gl.uniform4f(gl._getUniformLocation(program, 'u_color'), 0, 1, 0, 1)
        gl.enableVertexAttribArray(0)
        gl.vertexAttribPointer(0, 2, 0x1406, false, 0, 0)
        gl.drawArrays(4, 0, 3)
        gl.disableVertexAttribArray(0)
        local inside = gl.readPixels(2, 2, 1, 1, 0x1908, 0x1401, 4)
        local outside = gl.readPixels(636, 956, 1, 1, 0x1908, 0x1401, 4)
        gl._deleteBuffer(buffer) gl._deleteProgram(program)
        result = table.concat(inside, ' ') .. ' | ' .. table.concat(outside, ' ')
    )");
    // The corners (-1, -1), (1, -1) and (-1, 1) cover the lower left half of the frame. Pixel (2,
    // 2) lies inside and shows the uniform's green, while (636, 956), near the opposite corner,
    // keeps the blue of the clear.
    EXPECT_EQ("0 255 0 255 | 0 0 255 255", drawn);
}

TEST_F(GLModuleBindingsTest, BufferDataReadsMissingEntriesAsZero)
{
    // One point whose colour attribute comes from a buffer given count 3 and the table {1}.
    const std::string drawn = inFrame(R"(
        local program = makeProgram(
            'attribute vec2 a_position; attribute vec3 a_color; varying vec3 v_color; ' ..
            'void main() { gl_Position = vec4(a_position, 0.0, 1.0); gl_PointSize = 9.0; v_color = a_color; }',
            'precision mediump float; varying vec3 v_color; void main() { gl_FragColor = vec4(v_color, 1.0); }',
            {'a_position', 'a_color'})
        gl.clearColor(0, 0, 1, 1) gl.clear(0x4000)
        gl.glEnableVertexAttribs(0)
        local positions = gl._createBuffer()
        gl._bindBuffer(0x8892, positions)
        gl.bufferData(0x8892, 2, {0, 0}, 0x88E4)
        gl.enableVertexAttribArray(0)
        gl.vertexAttribPointer(0, 2, 0x1406, false, 0, 0)
        local colors = gl._createBuffer()
        gl._bindBuffer(0x8892, colors)
        gl.bufferData(0x8892, 3, {1}, 0x88E4)
        gl.enableVertexAttribArray(1)
        gl.vertexAttribPointer(1, 3, 0x1406, false, 0, 0)
        gl._useProgram(program)
        gl.drawArrays(0, 0, 1)
        gl.disableVertexAttribArray(0) gl.disableVertexAttribArray(1)
        result = table.concat(gl.readPixels(320, 480, 1, 1, 0x1908, 0x1401, 4), ' ')
        gl._deleteBuffer(positions) gl._deleteBuffer(colors) gl._deleteProgram(program)
    )");
    // The entries missing after {1} become 0, so the colour is (1, 0, 0) and the pixel red; a
    // point that was not drawn would leave the blue clear, "0 0 255 255". The position (0, 0) is
    // the middle of the frame, and a point size of 9 covers the pixel read at (320, 480) whichever
    // way its centre is rounded.
    EXPECT_EQ("255 0 0 255", drawn);
}

TEST_F(GLModuleBindingsTest, UniformsReadBackWithAllTheirComponents)
{
    // The fragment shader uses each uniform in its output because a GLSL compiler may drop an
    // unused one, which would then have no location. The fv and iv calls take the location, the
    // number of array elements, the number of table entries and the table. The float values are
    // exact in binary, so they read back without rounding.
    const std::string values = inFrame(R"(
        local program = makeProgram(flatVertex,
            'precision mediump float; uniform vec3 u_three; uniform ivec3 u_ints; uniform float u_list[3]; ' ..
            'uniform sampler2D u_texture; uniform mat2 u_matrix; ' ..
            'void main() { gl_FragColor = vec4(u_three, float(u_ints.x + u_ints.y + u_ints.z)) + ' ..
            'vec4(u_list[0] + u_list[1] + u_list[2]) + texture2D(u_texture, vec2(0.5)) + vec4(u_matrix[1][0]); }',
            {'a_position'})
        gl._useProgram(program)
        local function at(name) return gl._getUniformLocation(program, name) end
        gl.uniform3fv(at('u_three'), 1, 3, {0.5, 0.25, 2})
        gl.uniform3iv(at('u_ints'), 1, 3, {4, -5, 6})
        gl.uniform1fv(at('u_list'), 3, 3, {1, 2, 3})
        gl.uniformMatrix2fv(at('u_matrix'), 0, 4, {1, 2, 3, 4})
        local samplerRefused = not pcall(gl._getUniform, program, at('u_texture'))
        local parts = {
            table.concat(gl._getUniform(program, at('u_three')), ' '),
            table.concat(gl._getUniform(program, at('u_ints')), ' '),
            table.concat(gl._getUniform(program, at('u_list[1]')), ' '),
            table.concat(gl._getUniform(program, at('u_matrix')), ' '),
            tostring(samplerRefused),
            tostring(pcall(gl._getUniform, program, 12345)),
        }
        local size, kind, name = gl._getActiveAttrib(program, 0)
        parts[#parts + 1] = size .. ' ' .. kind .. ' ' .. name
        parts[#parts + 1] = '[' .. gl._getProgramInfoLog(program) .. ']'
        parts[#parts + 1] = #gl._getAttachedShaders(program)
        gl._useProgram(0) gl._deleteProgram(program)
        result = table.concat(parts, ' | ')
    )");
    // In order: three floats, three integers with the sign kept, the single element u_list[1], and
    // the four matrix entries as they were given. Then come "true" because reading the sampler
    // raises, "false" because location 12345 raises, the attribute's size, type and name, an empty
    // info log, and the count of attached shaders.
    EXPECT_EQ("0.5 0.25 2 | 4 -5 6 | 2 | 1 2 3 4 | true | false | 1 35664 a_position | [] | 2", values);
}

TEST_F(GLModuleBindingsTest, EmptyOutputsReadAsEmptyTexts)
{
    // A name that is no program or shader leaves GL's outputs alone: they read as empty.
    EXPECT_EQ("[] [] [] 0", eval("local s = gl._getShaderSource(4242) local l = gl._getShaderInfoLog(4242) "
                                 "local p = gl._getProgramInfoLog(4242) local a = gl._getAttachedShaders(4242) "
                                 "drainErrors() return '[' .. s .. '] [' .. l .. '] [' .. p .. '] ' .. #a"));
    // GL writes neither number for an unknown program, so size and kind read as -1. The name is
    // empty, which leaves the trailing space in the expected text.
    EXPECT_EQ("-1 -1 ", eval("local size, kind, name = gl._getActiveUniform(4242, 0) drainErrors() "
                             "return size .. ' ' .. kind .. ' ' .. name"));
    // A driver's list may end in a separator, and the last entry must still be a name and not an
    // empty string. The check needs a GL that reports at least one extension.
    EXPECT_EQ("true", eval("local t = gl.getSupportedExtensions() return tostring(#t > 0 and t[#t] ~= '')"));
}

TEST_F(GLModuleBindingsTest, CountsGLWouldReadPastRaiseTheArgumentError)
{
    // With a buffer bound, the last argument of vertexAttribPointer and of drawElements is an
    // offset into it and may be valid. Unbinding both targets first makes those cases below ones
    // that have to be refused.
    run("gl._bindBuffer(0x8892, 0) gl._bindBuffer(0x8893, 0)");
    struct Case
    {
        // Lua statements pasted into a pcall; there may be more than one, and an error from any of
        // them ends the case.
        const char* call;
        // The function name the error message carries. It can differ from the name in the script:
        // _createBuffer reports glGenBuffers.
        const char* entryPoint;
    };
    // Besides wrong argument types and numbers, these give counts below what GL would read: two
    // vec2 need 4 values, not 3, and a 2 x 2 read of four-byte pixels needs 16, not 15. Rows are
    // padded to multiples of 4 bytes, so 3 x 2 pixels of three bytes take 12 + 9 = 21, and 17 is
    // too few. The square of 2147483647 would wrap to 1 in 32 bits and seem to fit a count of 4,
    // so the size must not be computed that way.
    const Case cases[] = {
        {"gl.blendColor(1, 1, 'x', 1)", "glBlendColor"},
        {"gl._createFramebuffer()", "glGenFramebuffers"},
        {"gl._createBuffer(1)", "glGenBuffers"},
        {"gl.uniformMatrix4fv(0, 1, 16, {})", "glUniformMatrix4fv"},
        {"gl.uniformMatrix3fv(0, true, 9, {})", "glUniformMatrix3fv"},
        {"gl.uniformMatrix2fv(0, 0, 3, {})", "glUniformMatrix2fv"},
        {"gl.uniform2fv(0, 2, 3, {1, 2, 3})", "glUniform2fv"},
        {"gl.uniform4iv(0, 1, -1, {})", "glUniform4iv"},
        {"gl.vertexAttrib4fv(1, 3, {1, 2, 3})", "glVertexAttrib4fv"},
        {"gl.bufferData(0x8892, -1, {}, 0x88E4)", "glBufferData"},
        {"gl.bufferSubData(0x8892, 0, 1e12, {})", "glBufferSubData"},
        {"gl.readPixels(0, 0, 2, 2, 0x1908, 0x1401, 15)", "glReadPixels"},
        {"gl.readPixels(0, 0, 2147483647, 2147483647, 0x1908, 0x1406, 4)", "glReadPixels"},
        {"gl.readPixels(0, 0, 3, 1, 0x1907, 0x1401, 9) gl.readPixels(0, 0, 3, 2, 0x1907, 0x1401, 17)", "glReadPixels"},
        {"gl._texImage2D(0x0DE1, 0, 0x1908, 2, 2, 0, 0x1908, 0x1401, 15, {})", "glTexImage2D"},
        {"gl._texSubImage2D(0x0DE1, 0, 0, 0, 2, 2, 0x1908, 0x1401, 8)", "glTexSubImage2D"},
        {"gl.compressedTexImage2D(0x0DE1, 0, 0x83F0, 4, 4, 0, 8, 7, {})", "glCompressedTexImage2D"},
        {"gl._shaderSource(1, nil)", "glShaderSource"},
        {"gl._getUniformLocation(1, nil)", "glGetUniformLocation"},
        {"gl._bindAttribLocation(1, 0, nil)", "glBindAttribLocation"},
        {"gl.vertexAttribPointer(0, 2, 0x1406, false, 0, 0)", "glVertexAttribPointer"},
        {"gl.drawElements(4, 3, 0x1403, 0)", "glDrawElements"},
        {"gl.drawElements(4, 3, 0x1403, 2, {0, 1})", "glDrawElements"},
        {"gl.drawElements(4, 3, 0x1403, 3)", "glDrawElements"},
        {"gl.getSupportedExtensions(1)", "glGetSupportedExtensions"},
        {"gl.glEnableVertexAttribs()", "glEnableVertexAttribs"},
        {"gl._getProgramParameter(1)", "glGetProgramiv"},
        {"gl.getTexParameter(0x0DE1)", "glGetTexParameterfv"},
        {"gl._deleteTexture()", "glDeleteTextures"},
        {"gl.clear(1, 2)", "glClear"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.call);
        // pcall's flag and message are joined into one string because eval gives back a single
        // text; a refused call therefore starts with "false ".
        const std::string message = eval(std::string("local ok, message = pcall(function() ") + testCase.call +
                                          " end) return tostring(ok) .. ' ' .. tostring(message)");
        EXPECT_EQ(message.rfind("false ", 0), 0u) << message;
        // The closing quote and full stop are part of the search, so a longer function name that
        // merely begins with the expected one does not match.
        EXPECT_NE(message.find(std::string("error in function '") + testCase.entryPoint + "'."), std::string::npos)
            << message;
    }
    // Counts that cover what GL reads go through; a table shorter than its count reads as 0.
    EXPECT_EQ("true", eval("return tostring(pcall(function() "
                           "gl.readPixels(0, 0, 3, 2, 0x1907, 0x1401, 21) "
                           "gl.drawElements(4, 3, 0x1406, 3, {0, 1, 2}) "
                           "local t = gl._createTexture() gl._bindTexture(0x0DE1, t) "
                           "gl._texImage2D(0x0DE1, 0, 0x1908, 2, 2, 0, 0x1908, 0x1401, 16, {255}) "
                           "local zeros = gl._texSubImage2D(0x0DE1, 0, 0, 0, 1, 1, 0x1908, 0x1401, 6) "
                           "assert(#zeros == 6 and zeros[6] == 0) "
                           "gl._bindTexture(0x0DE1, 0) gl._deleteTexture(t) end))"));
}

TEST_F(GLModuleBindingsTest, DrawsRefuseAttributesWithoutABuffer)
{
    // The primitives leave their position array enabled, pointing at memory of their own.
    const std::string refused = inFrame(R"(
        gl.glEnableVertexAttribs(0)
        local buffer = gl._createBuffer()
        gl._bindBuffer(0x8893, buffer)
        gl.bufferData(0x8893, 1, {0}, 0x88E4)
        cc.DrawPrimitives.drawPoint({x = 1, y = 1})
        local arrays, arraysMessage = pcall(gl.drawArrays, 0, 0, 1)
        local elements, elementsMessage = pcall(gl.drawElements, 0, 1, 0x1401, 0)
        gl.disableVertexAttribArray(0)
        local withTable = pcall(gl.drawElements, 0, 1, 0x1401, 1, {0})
        gl._bindBuffer(0x8893, 0) gl._deleteBuffer(buffer)
        result = tostring(arrays) .. ' ' .. tostring(elements) .. ' ' .. tostring(withTable) .. ' ' ..
                 tostring(string.find(arraysMessage, "error in function 'glDrawArrays'.", 1, true) ~= nil) .. ' ' ..
                 tostring(string.find(elementsMessage, "error in function 'glDrawElements'.", 1, true) ~= nil)
    )");
    // The first two draws fail because attribute 0 is enabled with no buffer behind it, and their
    // messages name the right functions. The third runs with the attribute off and still fails:
    // while an element buffer is bound, GL would take the address of the table's indices as an
    // offset into that buffer.
    EXPECT_EQ("false false false true true", refused);
}

TEST_F(GLModuleBindingsTest, ASpriteDrawsInItsColoursAfterAHandlerBoundItsOwnState)
{
    std::vector<unsigned char> pixels(8 * 8 * 4, 0);
    // Each step of 4 is one pixel. Only its first and last bytes are set, which makes it opaque
    // red.
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = 0xFF;
        pixels[i + 3] = 0xFF;
    }
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                      Texture2D::PixelFormat::RGBA8888, 8, 8, Size(8, 8)));
    texture->autorelease();
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Eight pixels scaled by 8 make a 64 pixel square around (32, 32), so the pixel read later
    // lies well inside it.
    sprite->setScale(8.0f);
    sprite->setPosition(Vec2(32, 32));
    // The handler deliberately leaves its program, texture and buffer bound. Its texture is a
    // single green pixel and its buffer holds only zeros, so a sprite drawn with either would come
    // out green or not at all. The program is built on the first frame and kept in a global for
    // the following ones.
    run(R"(
        stateNode = cc.GLNode:create()
        scene:addChild(stateNode)
        ownTexture = gl._createTexture()
        ownBuffer = gl._createBuffer()
        stateNode:registerScriptDrawHandler(function()
            ownProgram = ownProgram or makeProgram(flatVertex, flatFragment, {'a_position'})
            gl._useProgram(ownProgram)
            gl.activeTexture(0x84C0)
            gl._bindTexture(0x0DE1, ownTexture)
            gl._texImage2D(0x0DE1, 0, 0x1908, 1, 1, 0, 0x1908, 0x1401, 4, {0, 255, 0, 255})
            gl._bindBuffer(0x8892, ownBuffer)
            gl.bufferData(0x8892, 4, {0, 0, 0, 0}, 0x88E4)
        end)
    )");
    // The scene the prelude made is fetched through the Lua stack, and the pop restores the
    // stack's height. The pointer holds no reference of its own and relies on the director keeping
    // the running scene alive.
    lua_getglobal(L, "scene");
    auto* scene = static_cast<Scene*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(scene, nullptr);
    // Order 1 puts the sprite after the GL node, which is at 0, so it is drawn once the handler
    // has changed the state.
    scene->addChild(sprite, 1);
    pass();
    // The second frame also starts from the state the first frame's handler left behind.
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(32, 32), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // The handler goes first, since it uses the texture, buffer and program deleted after it.
    run("stateNode:unregisterScriptDrawHandler() gl._deleteTexture(ownTexture) gl._deleteBuffer(ownBuffer) "
        "gl._deleteProgram(ownProgram)");
}

// A GL node drawn before a sprite gives it a new program state every frame: the sprite's command,
// queued before the handler ran, still draws with the state it was given.
TEST_F(GLModuleBindingsTest, AHandlerGivingAQueuedSpriteANewProgramStateEveryFrameLeavesItDrawn)
{
    // The tag is how the script finds this sprite with getChildByTag(7), so the sprite must be in
    // the scene before the script runs.
    addWhiteSprite()->setTag(7);
    // Each frame replaces the sprite's state while a command using the old one is already queued.
    // collectgarbage drops the script's own hold on states at once, so a command that did not keep
    // its state alive would show up here instead of at some later collection.
    run(R"(
        local target = scene:getChildByTag(7)
        local program = cc.GLProgramCache:getInstance():getGLProgram('ShaderPositionTextureColor_noMVP')
        stateNode = cc.GLNode:create()
        scene:addChild(stateNode, 0)
        stateNode:registerScriptDrawHandler(function()
            target:setGLProgramState(cc.GLProgramState:create(program))
            collectgarbage()
        end)
    )");
    // From the second frame on, the state being replaced is itself one the handler made, not the
    // one the sprite was created with.
    for (int frame = 0; frame < 4; ++frame)
        pass();
    EXPECT_EQ(HeadlessGL::readPixel(32, 32), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    run("stateNode:unregisterScriptDrawHandler()");
}

// The engine maps its own buffers and writes a whole batch into them, so scripts may neither give
// them new storage nor delete them, whether they bound them themselves or found them bound.
TEST_F(GLModuleBindingsTest, ScriptsChangeOnlyTheBuffersTheyMade)
{
    addWhiteSprite();
    // A frame is drawn before any name is tried, so that the engine's buffers for the sprite are
    // in use by then.
    pass();
    // Names a test before this one made are the scripts' own; the engine's are among the rest.
    EXPECT_EQ("true", inFrame(R"(
        local refused = 0
        for name = 1, 32 do
            for _, target in ipairs({0x8892, 0x8893}) do
                gl._bindBuffer(target, name)
                if not pcall(gl.bufferData, target, 1, {0}, 0x88E8) then refused = refused + 1 end
                if not pcall(gl.bufferSubData, target, 0, 1, {0}) then refused = refused + 1 end
                gl._bindBuffer(target, 0)
            end
        end
        result = tostring(refused > 0)
    )"));
    pass();
    // Drawing goes on after the attempts: a buffer given one entry of storage could not hold the
    // sprite's vertices, and the white pixel would be lost.
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(32, 32), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    // The script's own buffer is made after the loop, because the loop deletes any name from 1 to
    // 32 that a script made. The first "true" means at least one deletion was refused, the second
    // that the own buffer could be both filled and deleted.
    EXPECT_EQ("true | true", inFrame(R"(
        local refused = 0
        for name = 1, 32 do
            if not pcall(gl._deleteBuffer, name) then refused = refused + 1 end
        end
        local own = gl._createBuffer()
        gl._bindBuffer(0x8892, own)
        local ownChanged = pcall(gl.bufferData, 0x8892, 1, {0}, 0x88E8)
        gl._bindBuffer(0x8892, 0)
        ownChanged = ownChanged and pcall(gl._deleteBuffer, own)
        result = tostring(refused > 0) .. ' | ' .. tostring(ownChanged)
    )"));
    pass();
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(32, 32), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

TEST_F(GLModuleBindingsTest, PrimitivesDrawWhereTheHandlersTransformPutsThem)
{
    // Under this projection a node's units match the pixels read back, which the exact coordinates
    // below depend on.
    director->setProjection(Director::Projection::_2D);
    // The handler receives the node's transform, and the primitives draw with the director's
    // current matrix, so the transform is loaded for them. The push and pop around it keep the
    // change from reaching whatever is drawn next.
    run(R"(
        placed = cc.GLNode:create()
        placed:setPosition(100, 200)
        scene:addChild(placed)
        placed:registerScriptDrawHandler(function(transform)
            local director = cc.Director:getInstance()
            director:pushMatrix(0)
            director:loadMatrix(0, transform)
            cc.DrawPrimitives.drawSolidRect({x = 0, y = 0}, {x = 20, y = 20}, {r = 0, g = 1, b = 0, a = 1})
            director:popMatrix(0)
        end)
    )");
    pass();
    pass();
    const std::array<std::uint8_t, 4> green{0, 255, 0, 255};
    // The node at (100, 200) moves the 20 x 20 rectangle to x 100 to 120 and y 200 to 220. The
    // probes are its middle, one pixel in from two opposite corners, and two pixels out on each
    // side, which leaves the edges themselves to the rasteriser's rounding.
    EXPECT_EQ(HeadlessGL::readPixel(110, 210), green);
    EXPECT_EQ(HeadlessGL::readPixel(101, 201), green);
    EXPECT_EQ(HeadlessGL::readPixel(119, 219), green);
    EXPECT_NE(HeadlessGL::readPixel(98, 210), green);
    EXPECT_NE(HeadlessGL::readPixel(122, 210), green);
    EXPECT_NE(HeadlessGL::readPixel(110, 198), green);
    EXPECT_NE(HeadlessGL::readPixel(110, 222), green);
    run("placed:unregisterScriptDrawHandler()");
}

TEST_F(GLModuleBindingsTest, ExtensionStringsSplitAtSpacesAndCommas)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> pieces;
    };
    // A separator at the end adds no empty piece, while an empty text gives one empty piece. Only
    // one separator is taken between two pieces, so with two spaces the second one becomes the
    // start of the next piece, " GL_B".
    const Case cases[] = {
        {"GL_A GL_B ", {"GL_A", "GL_B"}},
        {"GL_A,GL_B", {"GL_A", "GL_B"}},
        {"GL_A  GL_B", {"GL_A", " GL_B"}},
        {"", {""}},
        {"GL_A", {"GL_A"}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(bindings::gl::splitExtensionString(testCase.text), testCase.pieces);
    }
}

} // namespace
} // namespace tesmo::test
