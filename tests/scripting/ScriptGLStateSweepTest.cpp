// Every function of the module "gl" is either a setter of state the engine's draws obey, with a
// hostile call, or not one, with why. A hostile call made from a GL node's draw handler or from a
// frame event's listener spoils neither the engine's later draws of that frame nor the next frame.

#include "core/LayerColor.h"
#include "core/Scene.h"
#include "renderer/BuiltinShaders.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "scripting/GLProgramScript.h"
#include "scripting/ScriptedViewTest.h"
#include "sprites-text-menus/Sprite.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cstdint>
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
namespace script_gl_state_sweep
{
namespace
{

using Rgba = std::array<std::uint8_t, 4>;

// Stands for the current value of generic attribute 1 among the state a case reads back.
constexpr GLenum kAttributeOne = GL_CURRENT_VERTEX_ATTRIB;

// Engine state that is harmless by itself but lets a setter's hostile value show in the pixels
// (the scissor test with the whole window as its box, say). Set with raw GL, outside any script.
enum class Ground
{
    // For setters whose hostile value would show, or be read back, without any help.
    None,
    // The box still covers the whole window, so nothing is clipped until a script shrinks it.
    ScissorTest,
    // The stencil function is still GL_ALWAYS, so every draw passes until a script changes the
    // function.
    StencilTest,
    // A draw passes while the stencil is 0. Once a hostile operation counts, the first draw over a
    // pixel makes it 1 and the next one there fails.
    StencilCounting,
    // The operation already counts but the write mask is 0, so the buffer stays 0 until a script
    // opens the mask.
    StencilWritesLocked,
    // Culls back faces only, which leaves the scene as it is until the culled side or the winding
    // is changed.
    CullFace,
    // The offset is 0 at first, so depths do not move until a script sets a huge one.
    PolygonOffsetFill,
    // The scissor box and stencil function that a capability switched on would obey.
    HostileBoxAndStencil,
};

// One row of the sweep. The ground is laid, the state is read, the hostile call runs within a
// frame, and then the pixels and the state are compared with what they were.
struct Setter
{
    // The key in the Lua table gl, spelled exactly, since the classification tests compare it with
    // the module's own names and with its table file.
    const char* name;
    // Lua run once in the handler or listener, with hostileBuffer, hostileTexture, hostileProgram,
    // hostileFramebuffer and hostileRenderbuffer at hand.
    const char* hostile;
    // Chosen so that the scene looks the same before the hostile call, yet a leaked value changes
    // a probe's pixel.
    Ground ground;
    // State read back after the frame, which must equal what it was before; empty for the state
    // the engine's cache sets again on need.
    std::vector<GLenum> state;
};

// The table behind both the sweep and the classification tests. Take "scissor": the scissor test
// is on with a full-window box, the script asks for a 1 by 1 box, and a leak would clip the later
// draws and also show in GL_SCISSOR_BOX. A new setter needs a row here, and its hostile value must
// differ from what resetContext sets, or a leak could not be seen.
const std::vector<Setter>& setters()
{
    // Built on the first call and then shared, so callers may keep references to its rows.
    static const std::vector<Setter> table = {
        // Through the engine's cache, which forgets or remembers.
        {"activeTexture", "gl.activeTexture(0x84C5)", Ground::None, {}},
        {"_bindTexture", "gl._bindTexture(0x0DE1, hostileTexture)", Ground::None, {}},
        {"blendFunc", "gl.blendFunc(0, 1)", Ground::None, {}},
        {"blendFuncSeparate", "gl.blendFuncSeparate(0, 1, 0, 1)", Ground::None, {}},
        {"_useProgram", "gl._useProgram(hostileProgram)", Ground::None, {}},
        {"enableVertexAttribArray", "gl.enableVertexAttribArray(5)", Ground::None, {}},
        {"disableVertexAttribArray", "gl.disableVertexAttribArray(0) gl.disableVertexAttribArray(1)", Ground::None, {}},
        {"glEnableVertexAttribs", "gl.glEnableVertexAttribs(0x30)", Ground::None, {}},
        {"pixelStorei", "gl.pixelStorei(0x0CF5, 8) gl.pixelStorei(0x0D02, 64)", Ground::None, {}},
        {"_deleteTexture", "gl._bindTexture(0x0DE1, hostileTexture) gl._deleteTexture(hostileTexture)", Ground::None,
         {}},
        // Written into an engine program, which forgets the values it set.
        {"uniform1f", "gl.uniform1f(at('u_f'), 0.75)", Ground::None, {}},
        {"uniform1fv", "gl.uniform1fv(at('u_f'), 1, 1, {0.75})", Ground::None, {}},
        {"uniform2f", "gl.uniform2f(at('u_f2'), 0.75, 0.75)", Ground::None, {}},
        {"uniform2fv", "gl.uniform2fv(at('u_f2'), 1, 2, {0.75, 0.75})", Ground::None, {}},
        {"uniform3f", "gl.uniform3f(at('u_f3'), 0.75, 0.75, 0.75)", Ground::None, {}},
        {"uniform3fv", "gl.uniform3fv(at('u_f3'), 1, 3, {0.75, 0.75, 0.75})", Ground::None, {}},
        {"uniform4f", "gl.uniform4f(at('u_f4'), 0.75, 0.75, 0.75, 0.75)", Ground::None, {}},
        {"uniform4fv", "gl.uniform4fv(at('u_f4'), 1, 4, {0.75, 0.75, 0.75, 0.75})", Ground::None, {}},
        {"uniform1i", "gl.uniform1i(at('u_i'), 3)", Ground::None, {}},
        {"uniform1iv", "gl.uniform1iv(at('u_i'), 1, 1, {3})", Ground::None, {}},
        {"uniform2i", "gl.uniform2i(at('u_i2'), 3, 3)", Ground::None, {}},
        {"uniform2iv", "gl.uniform2iv(at('u_i2'), 1, 2, {3, 3})", Ground::None, {}},
        {"uniform3i", "gl.uniform3i(at('u_i3'), 3, 3, 3)", Ground::None, {}},
        {"uniform3iv", "gl.uniform3iv(at('u_i3'), 1, 3, {3, 3, 3})", Ground::None, {}},
        {"uniform4i", "gl.uniform4i(at('u_i4'), 3, 3, 3, 3)", Ground::None, {}},
        {"uniform4iv", "gl.uniform4iv(at('u_i4'), 1, 4, {3, 3, 3, 3})", Ground::None, {}},
        {"uniformMatrix2fv", "gl.uniformMatrix2fv(at('u_m2'), 0, 4, {1, 1, 1, 1})", Ground::None, {}},
        {"uniformMatrix3fv", "gl.uniformMatrix3fv(at('u_m3'), 0, 9, {1, 1, 1, 1, 1, 1, 1, 1, 1})", Ground::None, {}},
        {"uniformMatrix4fv", "gl.uniformMatrix4fv(at('u_m4'), false, 16, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})",
         Ground::None, {}},
        // Saved before the change and put back.
        {"viewport", "gl.viewport(0, 0, 320, 480)", Ground::None, {GL_VIEWPORT}},
        {"scissor", "gl.scissor(0, 0, 1, 1)", Ground::ScissorTest, {GL_SCISSOR_BOX}},
        {"enable", "gl.enable(0x0C11) gl.enable(0x0B90) gl.enable(0x0B44) gl.enable(0x8037) gl.enable(0x80A0)",
         Ground::HostileBoxAndStencil,
         {GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_POLYGON_OFFSET_FILL, GL_SAMPLE_COVERAGE}},
        {"disable", "gl.disable(0x0B71) gl.disable(0x0BE2)", Ground::None, {GL_DEPTH_TEST}},
        {"blendColor", "gl.blendColor(0, 0, 0, 1)", Ground::None, {GL_BLEND_COLOR}},
        {"blendEquation", "gl.blendEquation(0x800B)", Ground::None, {GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA}},
        {"blendEquationSeparate", "gl.blendEquationSeparate(0x800B, 0x800A)", Ground::None,
         {GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA}},
        {"clearColor", "gl.clearColor(0, 0, 1, 1)", Ground::None, {GL_COLOR_CLEAR_VALUE}},
        {"clearDepthf", "gl.clearDepthf(0)", Ground::None, {GL_DEPTH_CLEAR_VALUE}},
        {"clearStencil", "gl.clearStencil(1)", Ground::None, {GL_STENCIL_CLEAR_VALUE}},
        {"colorMask", "gl.colorMask(0, 0, 0, 0)", Ground::None, {GL_COLOR_WRITEMASK}},
        {"cullFace", "gl.cullFace(0x0408)", Ground::CullFace, {GL_CULL_FACE_MODE}},
        {"frontFace", "gl.frontFace(0x0900)", Ground::CullFace, {GL_FRONT_FACE}},
        {"depthFunc", "gl.depthFunc(0x0200)", Ground::None, {GL_DEPTH_FUNC}},
        {"depthMask", "gl.depthMask(0)", Ground::None, {GL_DEPTH_WRITEMASK}},
        {"depthRangef", "gl.depthRangef(1, 1)", Ground::None, {GL_DEPTH_RANGE}},
        {"hint", "gl.hint(0x8192, 0x1101)", Ground::None, {GL_GENERATE_MIPMAP_HINT}},
        {"lineWidth", "gl.lineWidth(1.5)", Ground::None, {GL_LINE_WIDTH}},
        {"polygonOffset", "gl.polygonOffset(0, 1e7)", Ground::PolygonOffsetFill,
         {GL_POLYGON_OFFSET_FACTOR, GL_POLYGON_OFFSET_UNITS}},
        {"sampleCoverage", "gl.sampleCoverage(0.25, 1)", Ground::None,
         {GL_SAMPLE_COVERAGE_VALUE, GL_SAMPLE_COVERAGE_INVERT}},
        {"stencilFunc", "gl.stencilFunc(0x0202, 1, 255)", Ground::StencilTest,
         {GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_BACK_FUNC}},
        {"stencilFuncSeparate", "gl.stencilFuncSeparate(0x0408, 0x0202, 1, 255)", Ground::StencilTest,
         {GL_STENCIL_FUNC, GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF}},
        {"stencilOp", "gl.stencilOp(0x1E00, 0x1E00, 0x1E02)", Ground::StencilCounting,
         {GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_BACK_PASS_DEPTH_PASS}},
        {"stencilOpSeparate", "gl.stencilOpSeparate(0x0408, 0x1E00, 0x1E00, 0x1E02)", Ground::StencilCounting,
         {GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_BACK_PASS_DEPTH_PASS}},
        {"stencilMask", "gl.stencilMask(255)", Ground::StencilWritesLocked,
         {GL_STENCIL_WRITEMASK, GL_STENCIL_BACK_WRITEMASK}},
        {"stencilMaskSeparate", "gl.stencilMaskSeparate(0x0408, 255)", Ground::StencilWritesLocked,
         {GL_STENCIL_WRITEMASK, GL_STENCIL_BACK_WRITEMASK}},
        {"vertexAttrib1f", "gl.vertexAttrib1f(1, 0.5)", Ground::None, {kAttributeOne}},
        {"vertexAttrib2f", "gl.vertexAttrib2f(1, 0.5, 0.5)", Ground::None, {kAttributeOne}},
        {"vertexAttrib3f", "gl.vertexAttrib3f(1, 0.5, 0.5, 0.5)", Ground::None, {kAttributeOne}},
        {"vertexAttrib4f", "gl.vertexAttrib4f(1, 0.5, 0.5, 0.5, 0.5)", Ground::None, {kAttributeOne}},
        {"vertexAttrib1fv", "gl.vertexAttrib1fv(1, 1, {0.5})", Ground::None, {kAttributeOne}},
        {"vertexAttrib2fv", "gl.vertexAttrib2fv(1, 2, {0.5, 0.5})", Ground::None, {kAttributeOne}},
        {"vertexAttrib3fv", "gl.vertexAttrib3fv(1, 3, {0.5, 0.5, 0.5})", Ground::None, {kAttributeOne}},
        {"vertexAttrib4fv", "gl.vertexAttrib4fv(1, 4, {0.5, 0.5, 0.5, 0.5})", Ground::None, {kAttributeOne}},
        {"_bindBuffer", "gl._bindBuffer(0x8892, hostileBuffer) gl._bindBuffer(0x8893, hostileBuffer)", Ground::None,
         {GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING}},
        {"_deleteBuffer", "local b = gl._createBuffer() gl._bindBuffer(0x8892, b) gl._deleteBuffer(b)", Ground::None,
         {GL_ARRAY_BUFFER_BINDING}},
        {"_bindFramebuffer", "gl._bindFramebuffer(0x8D40, hostileFramebuffer)", Ground::None, {GL_FRAMEBUFFER_BINDING}},
        {"_deleteFramebuffer", "local f = gl._createFramebuffer(0) gl._bindFramebuffer(0x8D40, f) gl._deleteFramebuffer(f)",
         Ground::None, {GL_FRAMEBUFFER_BINDING}},
        {"_bindRenderbuffer", "gl._bindRenderbuffer(0x8D41, hostileRenderbuffer)", Ground::None,
         {GL_RENDERBUFFER_BINDING}},
        {"_deleteRenderbuffer",
         "local r = gl._createRenderbuffer(0) gl._bindRenderbuffer(0x8D41, r) gl._deleteRenderbuffer(r)", Ground::None,
         {GL_RENDERBUFFER_BINDING}},
    };
    return table;
}

// The functions that set no state the engine's draws obey, and why.
const std::map<std::string, std::string>& notSetters()
{
    // Filled by a lambda that runs once, because whole groups of names share one reason.
    static const std::map<std::string, std::string> reasons = [] {
        std::map<std::string, std::string> table;
        for (const char* name : {"getSupportedExtensions", "checkFramebufferStatus", "getError", "_getActiveAttrib",
                                 "_getActiveUniform", "_getAttachedShaders", "_getAttribLocation", "_getProgramInfoLog",
                                 "_getProgramParameter", "_getShaderInfoLog", "_getShaderSource", "_getShaderParameter",
                                 "getTexParameter", "_getUniformLocation", "_getUniform", "isBuffer", "isEnabled",
                                 "isFramebuffer", "isProgram", "isRenderbuffer", "isShader", "isTexture", "readPixels"})
            table[name] = "asks; reads back through the pack state the engine prepares before its own reads";
        for (const char* name : {"_attachShader", "_bindAttribLocation", "_compileShader", "_createProgram",
                                 "_createShader", "_deleteShader", "detachShader", "_linkProgram", "_shaderSource",
                                 "_validateProgram", "_deleteProgram", "releaseShaderCompiler"})
            table[name] = "makes, links or drops shader objects; the current program goes through the cache";
        for (const char* name : {"_createBuffer", "_createFramebuffer", "_createRenderbuffer", "_createTexture",
                                 "bufferData", "bufferSubData", "renderbufferStorage", "framebufferRenderbuffer",
                                 "framebufferTexture2D"})
            table[name] = "makes or fills objects: only buffers a script made, and what a script bound";
        for (const char* name : {"_texImage2D", "_texSubImage2D", "compressedTexImage2D", "compressedTexSubImage2D",
                                 "copyTexImage2D", "copyTexSubImage2D", "generateMipmap", "texParameterf",
                                 "texParameteri"})
            table[name] = "writes the texture a script bound, an object rather than the context's state";
        // Stands alone because its reason differs: a pointer a script leaves behind is replaced
        // before the engine draws from that array.
        table["vertexAttribPointer"] = "points an array of a script's buffer; the engine points each array it enables";
        for (const char* name : {"drawArrays", "drawElements", "clear", "finish", "flush"})
            table[name] = "draws or waits in the script's own state and sets none";
        return table;
    }();
    return reasons;
}

// Where a script's GL calls run during a frame: the GL node's draw handler, or a listener of a
// frame event.
struct Place
{
    // Only for the trace of a failure; the Lua side knows the place by its armed global.
    const char* name;
    // The global the place calls once, as `hostile`, when it runs.
    const char* armed;
    // Whether engine draws follow the hostile calls within the frame they run in.
    bool drawsFollowInTheFrame;
};

// After the draw event no engine draw is left in that frame, so for this place the pixels are
// compared only after the next frame.
constexpr Place kPlaces[] = {
    {"a GL node's draw handler", "armedNode", true},
    {"director_after_visit", "armedAfterVisit", true},
    {"director_after_draw", "armedAfterDraw", false},
};

// Builds what the sweep needs in Lua. once(name) looks its global up when the place runs, clears
// it and only then calls it, so a hostile function runs in one frame only and a nil global proves
// that it ran. at() reads engineProgram when called, which is why SetUp can set that global after
// this script. The hostile objects and both listeners stay global so that TearDown can reach them.
constexpr const char* kPrelude = R"(
scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)
local function once(name)
    return function()
        local f = _G[name]
        _G[name] = nil
        if f then f() end
    end
end
glNode = cc.GLNode:create()
scene:addChild(glNode, 0)
glNode:registerScriptDrawHandler(once('armedNode'))
local dispatcher = cc.Director:getInstance():getEventDispatcher()
afterVisit = cc.EventListenerCustom:create('director_after_visit', once('armedAfterVisit'))
dispatcher:addEventListenerWithFixedPriority(afterVisit, 1)
afterDraw = cc.EventListenerCustom:create('director_after_draw', once('armedAfterDraw'))
dispatcher:addEventListenerWithFixedPriority(afterDraw, 1)
-- A uniform of the engine's program, made current.
function at(name)
    gl._useProgram(engineProgram)
    return gl._getUniformLocation(engineProgram, name)
end
hostileBuffer = gl._createBuffer()
gl._bindBuffer(0x8892, hostileBuffer) gl.bufferData(0x8892, 4, {0, 0, 0, 0}, 0x88E4) gl._bindBuffer(0x8892, 0)
hostileTexture = gl._createTexture()
hostileFramebuffer = gl._createFramebuffer(0)
hostileRenderbuffer = gl._createRenderbuffer(0)
hostileProgram = makeProgram('attribute vec4 a_position; void main() { gl_Position = a_position; }',
    'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }', {})
)";

// A pixel of each kind of engine draw, with what it shows.
struct Probe
{
    // Printed when the pixel differs, to tell which kind of draw was spoilt.
    const char* what;
    // Window pixels with the origin at the bottom left, the same scale as the node positions in
    // SetUp.
    int x;
    int y;
    // Drawn after the GL node in the frame.
    bool afterTheNode;
};

// The order matters: shown is filled in it, and the test of the plain scene picks its entries by
// number. Each point lies where just one draw decides the colour; (620, 20), for example, is right
// of the blue square, which ends at x 560, and below the green layer, which starts at y 480.
constexpr Probe kProbes[] = {
    {"the layer drawn before the node", 100, 900, false},
    {"the layer blended with the constant colour", 600, 900, true},
    {"the nearer of two layers under the depth test", 460, 200, true},
    {"the frame's clear colour", 620, 20, false},
    {"the sprite whose uniforms the engine set", 100, 100, true},
};

// Green where every uniform holds what the engine sets: 0.25 in each float and matrix entry, 1 in each
// integer.
constexpr const char* kUniformsFragment = R"(
uniform float u_f; uniform vec2 u_f2; uniform vec3 u_f3; uniform vec4 u_f4;
uniform int u_i; uniform ivec2 u_i2; uniform ivec3 u_i3; uniform ivec4 u_i4;
uniform mat2 u_m2; uniform mat3 u_m3; uniform mat4 u_m4;
void main()
{
    float off = abs(u_f - 0.25) + length(u_f2 - vec2(0.25)) + length(u_f3 - vec3(0.25)) + length(u_f4 - vec4(0.25));
    off += float(u_i != 1) + float(any(notEqual(u_i2, ivec2(1)))) + float(any(notEqual(u_i3, ivec3(1)))) +
           float(any(notEqual(u_i4, ivec4(1))));
    off += length(u_m2[0] - vec2(0.25)) + length(u_m2[1] - vec2(0.25));
    for (int i = 0; i < 3; ++i) off += length(u_m3[i] - vec3(0.25));
    for (int i = 0; i < 4; ++i) off += length(u_m4[i] - vec4(0.25));
    gl_FragColor = off < 0.01 ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(1.0, 0.0, 1.0, 1.0);
}
)";

// Sets the uniforms of the fragment above that a program state holds no value kind for, through the
// program's cache of the values it last set.
void setUniformsThroughTheCache(GLProgram* program, Uniform* /*uniform*/)
{
    // The locations are asked from GL by the program's name at each call, so nothing here depends
    // on the order in which the uniforms were linked.
    const GLuint name = program->getProgram();
    const auto at = [name](const char* uniform) { return glGetUniformLocation(name, uniform); };
    // Nine entries serve both matrices: the 2 by 2 one reads the first four, the 3 by 3 one all
    // nine.
    const std::array<GLfloat, 9> quarters = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    // Likewise shared: the vectors of two, three and four integers each read as many entries as
    // they need. The last argument of the calls below is the number of vectors, not of integers.
    const std::array<GLint, 4> ones = {1, 1, 1, 1};
    // Going through the cache is the point. If it still believed in 0.25 after a script wrote
    // 0.75, the value would not be written again and the sprite would turn magenta.
    program->setUniformLocationWith1f(at("u_f"), 0.25f);
    program->setUniformLocationWith2iv(at("u_i2"), ones.data(), 1);
    program->setUniformLocationWith3iv(at("u_i3"), ones.data(), 1);
    program->setUniformLocationWith4iv(at("u_i4"), ones.data(), 1);
    program->setUniformLocationWithMatrix2fv(at("u_m2"), quarters.data(), 1);
    program->setUniformLocationWithMatrix3fv(at("u_m3"), quarters.data(), 1);
}

// Builds a scene in which each kind of engine draw has a pixel to watch, keeps the colours of one
// undisturbed frame, and compares every later frame with them. The tests share no scene: each gets
// its own from SetUp, and sweep puts the context back after each case.
class ScriptGLStateSweepTest : public ScriptedViewTest
{
protected:
    // The program helpers come before the prelude in one string, so the prelude can use them.
    ScriptGLStateSweepTest() : ScriptedViewTest("tesmo-gl-sweep", std::string(kGLProgramScript) + kPrelude) {}

    // The order counts: the scene is built first, then the engine's program is made known to Lua,
    // then the context is reset, and only then is the reference frame drawn.
    void SetUp() override
    {
        ScriptedViewTest::SetUp();
        // Without the depth test the yellow square, drawn last, would cover the blue one and the
        // depth cases could show nothing.
        director->setDepthTest(true);
        Scene* running = scene();
        ASSERT_NE(running, nullptr);
        // Red over the left half, before the node.
        running->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 320, 960), -1);
        // Green over the top right quarter, after it: (1 - constant alpha) of itself, none of what is there.
        auto* blended = LayerColor::create(Color4B(0, 255, 0, 255), 320, 480);
        blended->setPosition(Vec2(320, 480));
        // With the constant alpha at 0 the source factor is 1 and the layer is plain green. A
        // leaked alpha of 1 makes the factor 0 and, as the destination counts for nothing, the
        // layer turns black.
        blended->setBlendFunc(BlendFunc{GL_ONE_MINUS_CONSTANT_ALPHA, GL_ZERO});
        running->addChild(blended, 1);
        // Blue nearer the eye, then yellow farther away over it: the depth test keeps the blue.
        auto* nearer = LayerColor::create(Color4B(0, 0, 255, 255), 200, 200);
        nearer->setPosition(Vec2(360, 100));
        // The two squares cover the same area, x 360 to 560 and y 100 to 300, and differ only in
        // depth. The blue is drawn first, so only the depth test keeps it visible, not the drawing
        // order.
        nearer->setPositionZ(10);
        running->addChild(nearer, 2);
        auto* farther = LayerColor::create(Color4B(255, 255, 0, 255), 200, 200);
        farther->setPosition(Vec2(360, 100));
        farther->setPositionZ(-10);
        running->addChild(farther, 3);
        // A sprite drawn with a program whose uniforms the engine sets through its cache.
        const std::vector<unsigned char> white(8 * 8 * 4, 0xFF);
        // Held by this raw pointer until autorelease below; the sprite is made from it in the same
        // function.
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(white.data(), static_cast<ssize_t>(white.size()),
                                          Texture2D::PixelFormat::RGBA8888, 8, 8, Size(8, 8)));
        texture->autorelease();
        // The fragment paints green only while all eleven uniforms are right, which turns a wrong
        // uniform into a wrong pixel.
        GLProgram* program = GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, kUniformsFragment);
        ASSERT_NE(program, nullptr);
        GLProgramState* state = GLProgramState::create(program);
        // The callback hangs on u_f but also writes the integer vectors and the two smaller
        // matrices, which the calls below do not cover.
        state->setUniformCallback("u_f", setUniformsThroughTheCache);
        state->setUniformVec2("u_f2", Vec2(0.25f, 0.25f));
        state->setUniformVec3("u_f3", Vec3(0.25f, 0.25f, 0.25f));
        state->setUniformVec4("u_f4", Vec4(0.25f, 0.25f, 0.25f, 0.25f));
        state->setUniformInt("u_i", 1);
        Mat4 quarters;
        std::fill(std::begin(quarters.m), std::end(quarters.m), 0.25f);
        state->setUniformMat4("u_m4", quarters);
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setGLProgramState(state);
        // The 8 by 8 texture becomes 40 by 40 around (100, 100), so the probe at that point is
        // well inside it.
        sprite->setScale(5);
        sprite->setPosition(Vec2(100, 100));
        running->addChild(sprite, 4);
        // Must be set before the reset below, since writeEngineUniforms does nothing while it is
        // 0.
        engineProgram = program->getProgram();
        // The at() function of the prelude reads this global to make the engine's program current.
        lua_pushinteger(L, static_cast<lua_Integer>(engineProgram));
        lua_setglobal(L, "engineProgram");
        // Whatever the tests before left in the context.
        resetContext();
        // One frame with nothing armed. Its pixels become the reference for every case of this
        // test.
        pass();
        for (const Probe& probe : kProbes)
            shown.push_back(HeadlessGL::readPixel(probe.x, probe.y));
    }

    void TearDown() override
    {
        // The Director outlives this fixture, so the depth test must not stay on for other tests.
        director->setDepthTest(false);
        // The listeners are removed along with the GL objects, since both were made for this test
        // only. The errors are drained last, so that none raised here is left for the next test to
        // read.
        run("gl._deleteBuffer(hostileBuffer) gl._deleteTexture(hostileTexture) gl._deleteProgram(hostileProgram) "
            "gl._deleteFramebuffer(hostileFramebuffer) gl._deleteRenderbuffer(hostileRenderbuffer) "
            "local dispatcher = cc.Director:getInstance():getEventDispatcher() "
            "dispatcher:removeEventListener(afterVisit) dispatcher:removeEventListener(afterDraw) "
            "while gl.getError() ~= 0 do end");
        // The base goes last, because the script above still needs the engine and its Lua state.
        ScriptedViewTest::TearDown();
    }

    // Adds only to the context that resetContext left and never undoes anything itself; the reset
    // at the end of sweep does that. Called with raw GL, outside any script, so that these values
    // count as the engine's own.
    static void layGround(Ground ground)
    {
        switch (ground)
        {
        case Ground::None:
            break;
        case Ground::ScissorTest:
            glEnable(GL_SCISSOR_TEST);
            break;
        case Ground::StencilTest:
            glEnable(GL_STENCIL_TEST);
            break;
        case Ground::StencilCounting:
            // Passes where the stencil is 0 and leaves it so, until the operation counts.
            glEnable(GL_STENCIL_TEST);
            // The buffer was cleared to 0 by the reset and the operation is still GL_KEEP, so
            // every draw passes.
            glStencilFunc(GL_EQUAL, 0, 0xFF);
            break;
        case Ground::StencilWritesLocked:
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_EQUAL, 0, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            // With the mask at 0 the GL_INCR above writes nothing. If a script's mask leaked, the
            // first draw would leave 1 in its pixels and later draws over them would fail the test
            // against 0.
            glStencilMask(0);
            break;
        case Ground::CullFace:
            glEnable(GL_CULL_FACE);
            break;
        case Ground::PolygonOffsetFill:
            glEnable(GL_POLYGON_OFFSET_FILL);
            break;
        case Ground::HostileBoxAndStencil:
            // None of these values does anything while its capability is off. If one of the
            // capabilities a script enabled leaked, the draws would be cut to one pixel, fail the
            // stencil, be culled, be pushed back in depth or cover no sample.
            glScissor(0, 0, 1, 1);
            glStencilFunc(GL_NEVER, 0, 0xFF);
            glCullFace(GL_FRONT_AND_BACK);
            glPolygonOffset(0, 1e7f);
            glSampleCoverage(0.0f, GL_FALSE);
            break;
        }
    }

    // The state the scene draws in (the Director's, GL's initial values otherwise), set again after
    // each case, so that a case that leaks shows alone.
    void resetContext() const
    {
        // Comes before forgetGLState at the end, because it changes the current program behind the
        // cache's back.
        writeEngineUniforms();
        for (GLenum capability : {GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_POLYGON_OFFSET_FILL,
                                  GL_SAMPLE_COVERAGE, GL_SAMPLE_ALPHA_TO_COVERAGE})
            glDisable(capability);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_DITHER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // Goes before the element buffer is unbound, because that binding belongs to the vertex
        // array bound at the time; otherwise another array would lose its buffer.
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glViewport(0, 0, static_cast<GLsizei>(HeadlessView::kWidth), static_cast<GLsizei>(HeadlessView::kHeight));
        glScissor(0, 0, static_cast<GLsizei>(HeadlessView::kWidth), static_cast<GLsizei>(HeadlessView::kHeight));
        // An alpha of 0 is what makes the green layer show at full strength.
        glBlendColor(0, 0, 0, 0);
        glBlendEquation(GL_FUNC_ADD);
        glClearColor(0, 0, 0, 1);
        glClearDepthf(1);
        glClearStencil(0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Nearer or equal passes, so layers of the same depth still cover each other in drawing
        // order.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDepthRangef(0, 1);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glLineWidth(1);
        glPolygonOffset(0, 0);
        glSampleCoverage(1.0f, GL_FALSE);
        glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        // The mask must be open before the clear below, which obeys it: after a
        // StencilWritesLocked case a mask of 0 would leave the old counts in the buffer.
        glStencilMask(0xFFFFFFFFu);
        glClear(GL_STENCIL_BUFFER_BIT);
        glHint(GL_GENERATE_MIPMAP_HINT, GL_DONT_CARE);
        // GL's initial value for a generic attribute, so the vertexAttrib cases start from
        // something other than their 0.5.
        glVertexAttrib4f(1, 0, 0, 0, 1);
        // Last, since the raw calls above bypass the engine's cache. Without it the cache could
        // skip a call it believes is not needed.
        GL::forgetGLState();
    }

    // The values the engine set in its program, written with raw GL where its cache believes them.
    void writeEngineUniforms() const
    {
        // Without a program there is nothing to write, and asking for locations in program 0 would
        // only raise a GL error.
        if (engineProgram == 0)
            return;
        // The glUniform calls below write into the current program, so it has to be made current
        // first.
        glUseProgram(engineProgram);
        const auto at = [this](const char* uniform) { return glGetUniformLocation(engineProgram, uniform); };
        // Sixteen entries are enough for the largest matrix; the smaller ones read the first four
        // or nine.
        std::array<GLfloat, 16> quarters{};
        quarters.fill(0.25f);
        glUniform1f(at("u_f"), 0.25f);
        glUniform2f(at("u_f2"), 0.25f, 0.25f);
        glUniform3f(at("u_f3"), 0.25f, 0.25f, 0.25f);
        glUniform4f(at("u_f4"), 0.25f, 0.25f, 0.25f, 0.25f);
        glUniform1i(at("u_i"), 1);
        glUniform2i(at("u_i2"), 1, 1);
        glUniform3i(at("u_i3"), 1, 1, 1);
        glUniform4i(at("u_i4"), 1, 1, 1, 1);
        glUniformMatrix2fv(at("u_m2"), 1, GL_FALSE, quarters.data());
        glUniformMatrix3fv(at("u_m3"), 1, GL_FALSE, quarters.data());
        glUniformMatrix4fv(at("u_m4"), 1, GL_FALSE, quarters.data());
    }

    // Returns four floats for each name, in the order given, so two readings of the same list can
    // be compared as whole vectors. An empty list gives an empty vector, and the comparison then
    // holds by itself.
    static std::vector<GLfloat> readState(const std::vector<GLenum>& names)
    {
        std::vector<GLfloat> values;
        for (GLenum name : names)
        {
            // Zeroed because many states fill fewer than four slots: GL_LINE_WIDTH gives one
            // number and three zeros, GL_VIEWPORT all four.
            std::array<GLfloat, 4> value{};
            // The value of an attribute has its own query, which also takes the attribute's index;
            // glGetFloatv does not know this name.
            if (name == kAttributeOne)
                glGetVertexAttribfv(1, GL_CURRENT_VERTEX_ATTRIB, value.data());
            else
                glGetFloatv(name, value.data());
            values.insert(values.end(), value.begin(), value.end());
        }
        return values;
    }

    // Compares the current frame with the reference, pixel for pixel. With true it looks only at
    // what is drawn after the GL node, as the red layer and the clear were already on screen when
    // the hostile call ran.
    void expectShown(bool drawnAfterTheHostileCallsOnly)
    {
        for (size_t i = 0; i < std::size(kProbes); ++i)
        {
            if (drawnAfterTheHostileCallsOnly && !kProbes[i].afterTheNode)
                continue;
            EXPECT_EQ(HeadlessGL::readPixel(kProbes[i].x, kProbes[i].y), shown[i]) << kProbes[i].what;
        }
    }

    // Runs one hostile call from one place and checks two frames: the one it runs in, where draws
    // still follow, and the next. The state is read between them, before the second frame could
    // hide a leak by setting it again.
    void sweep(const Setter& setter, const Place& place)
    {
        SCOPED_TRACE(std::string(setter.name) + " from " + place.name);
        layGround(setter.ground);
        // Read after the ground is laid, since the ground may change the same state: for
        // "stencilMask" the value to come back to is 0, not the full mask.
        const std::vector<GLfloat> before = readState(setter.state);
        // This only stores the function. It runs later, when the place is reached inside pass().
        run(std::string(place.armed) + " = function() " + setter.hostile + " end");
        pass();
        // The place clears its global when it runs. Were it still a function, the hostile call
        // never happened and the checks below would pass for nothing, so the case stops here.
        ASSERT_EQ("nil", eval(std::string("return type(") + place.armed + ")")) << "the place did not run";
        if (place.drawsFollowInTheFrame)
            expectShown(true);
        // Exact equality is right here, as the values should be the very ones that were saved, not
        // computed again.
        EXPECT_EQ(readState(setter.state), before);
        // Nothing is armed any more, so whatever is wrong in this frame was left over from the one
        // before.
        pass();
        expectShown(false);
        // GL may hold more than one error flag and returns one at a time, hence the loop until it
        // reports 0.
        run("while gl.getError() ~= 0 do end");
        resetContext();
    }

    // The reference colours, one for each entry of kProbes and in the same order.
    std::vector<Rgba> shown;
    // GL's name of the sprite's program; 0 until SetUp has made it.
    GLuint engineProgram = 0;
};

// The sweep only compares frames with the reference, so a scene that was wrong from the start
// would pass there. This test pins the reference to the colours it should have.
TEST_F(ScriptGLStateSweepTest, TheSceneShowsWhatItsLayersDraw)
{
    EXPECT_EQ(shown[0], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(shown[1], (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(shown[2], (Rgba{0, 0, 255, 255}));
    // The sum is 0 only if red, green and blue all are, so this asks for black and leaves the
    // alpha open.
    EXPECT_EQ(shown[3][0] + shown[3][1] + shown[3][2], 0);
    EXPECT_EQ(shown[4], (Rgba{0, 255, 0, 255}));
}

TEST_F(ScriptGLStateSweepTest, EveryFunctionOfTheModuleIsClassified)
{
    // Sorted and joined with single spaces, because eval hands back one string; the loop below
    // splits it again.
    run("names = {} for name in pairs(gl) do names[#names + 1] = name end table.sort(names) "
        "listed = table.concat(names, ' ')");
    const std::string listed = eval("return listed");
    // Counts how often a name is listed in the two tables together; exactly 1 is right.
    std::map<std::string, int> classified;
    for (const Setter& setter : setters())
        ++classified[setter.name];
    for (const auto& [name, reason] : notSetters())
        ++classified[name];
    size_t start = 0;
    size_t functions = 0;
    while (start < listed.size())
    {
        // For the last name find returns npos, which min turns into the length. With "clear
        // enable" the names are cut at 0 to 5 and 6 to 12, and the next start, 13, ends the loop.
        const size_t end = std::min(listed.find(' ', start), listed.size());
        const std::string name = listed.substr(start, end - start);
        // The lookup adds a name it does not know with a count of 0, so a function missing from
        // both tables fails here, as does one listed twice.
        EXPECT_EQ(classified[name], 1) << "gl." << name << " is not classified, or is twice";
        // Removing each name met leaves only those the module does not have, which the check after
        // the loop reports.
        classified.erase(name);
        ++functions;
        start = end + 1;
    }
    // The message is built only when the check fails, so begin() is not read from an empty map.
    EXPECT_TRUE(classified.empty()) << classified.begin()->first << " is no function of the module";
    EXPECT_EQ(functions, setters().size() + notSetters().size());
}

// The module's table names the group of state each setter changes: the same setters as here.
TEST_F(ScriptGLStateSweepTest, TheSettersAreThoseTheModulesTableMarks)
{
    // Climbs two levels from the sample's resource folder to reach the engine's sources.
    const std::filesystem::path table = std::filesystem::path(TESMO_SAMPLE_RESOURCES).parent_path().parent_path() /
                                        "engine/scripting/lua-bindings/auto/gl/functions.table";
    std::ifstream file(table);
    // Stops the test, because an unreadable file would otherwise look like a table without
    // setters.
    ASSERT_TRUE(file.is_open()) << table;
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    std::set<std::string> marked;
    // Captures the Lua name of an entry that has a "changes" field. [^}]* cannot cross a closing
    // brace, so a name is never paired with the field of a later entry, and "changes" must be the
    // entry's last field.
    const std::regex entry(R"re(\{"lua": "(\w+)"[^}]*"changes": "\w+"\})re");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), entry); it != std::sregex_iterator(); ++it)
        marked.insert((*it)[1].str());
    // Both sides are sets, so neither the order nor a repeated entry matters.
    std::set<std::string> swept;
    for (const Setter& setter : setters())
        swept.insert(setter.name);
    EXPECT_EQ(marked, swept);
    // The fixed number catches a setter dropped from both tables at once, which the comparison
    // above would not notice. It has to be changed along with the tables.
    EXPECT_EQ(marked.size(), 69u);
}

// State a script changes stays while it runs, whatever handlers it sets off, and goes back when the
// outermost call into scripts returns.
TEST_F(ScriptGLStateSweepTest, AScriptKeepsItsStateUntilTheOutermostCallReturns)
{
    // Uses the stack directly, so that the whole script is one outermost call and the listener it
    // sets off is a call nested within it.
    LuaStack* stack = engine->getLuaStack();
    stack->executeString(R"(
        local dispatcher = cc.Director:getInstance():getEventDispatcher()
        nested = cc.EventListenerCustom:create('nested', function() gl.enable(0x0B90) end)
        dispatcher:addEventListenerWithFixedPriority(nested, 1)
        gl.enable(0x0C11)
        gl.viewport(1, 2, 3, 4)
        dispatcher:dispatchEvent(cc.EventCustom:new('nested'))
        seen = tostring(gl.isEnabled(0x0C11)) .. ' ' .. tostring(gl.isEnabled(0x0B90))
        dispatcher:removeEventListener(nested)
    )");
    // The first true shows that the end of the nested call did not put back the outer script's
    // scissor test, the second that the listener's own change is still in force after it returned.
    EXPECT_EQ("true true", eval("return seen"));
    // The outermost call has returned, so both capabilities are off again, whichever of the two
    // calls switched them on.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    // The full window that resetContext set, not the 1, 2, 3, 4 of the script.
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, static_cast<GLint>(HeadlessView::kWidth),
                                              static_cast<GLint>(HeadlessView::kHeight)}));
}

// Runs every row from every place: 69 setters and 3 places make 207 cases. They share one scene,
// which works because sweep resets the context after each.
TEST_F(ScriptGLStateSweepTest, NoSetterLeavesItsStateToTheEnginesLaterDraws)
{
    for (const Setter& setter : setters())
    {
        for (const Place& place : kPlaces)
            sweep(setter, place);
    }
}

} // namespace
} // namespace script_gl_state_sweep
} // namespace tesmo::test
