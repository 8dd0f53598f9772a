// Script functions that need a drawing Director: screen captures from cc.utils and vertex
// attributes that scripts hand to a program state.

#include "core/Scene.h"
#include "core/ScriptEngineManager.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/VertexAttribValue.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"
#include "scripting/ScriptedViewTest.h"
#include "support/HeadlessView.h"
#include "support/ScopedEnvironment.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

// Runs Lua snippets against a headless renderer and checks what they leave behind: files on disk,
// entries in a script log, pixels, and the pointers handed to GL. The fixture's script defines
// note, which appends to a log, and logged, which joins the log with spaces, and it starts a
// scene. A test can therefore ask for work with run, let frames go by with pass and read the
// outcome with eval. The derived fixture shares one program state between Lua and C++: scripts
// write its attributes and the test reads them from the C++ side.
class DrawingBindingsTest : public ScriptedViewTest
{
protected:
    // The script is one Lua chunk made of adjacent literals, so a piece that another follows must
    // end in a space, or its last word would run into the next.
    DrawingBindingsTest()
        : ScriptedViewTest("tesmo-drawing-bindings",
                           "log = {} function note(entry) log[#log + 1] = tostring(entry) end "
                           "function logged() return table.concat(log, ' ') end "
                           "cc.Director:getInstance():runWithScene(cc.Scene:create())")
    {
    }
};

TEST_F(DrawingBindingsTest, TwoCapturesInOneFrameEachCallTheirOwnFunctionOnce)
{
    // Both requests are made before any frame passes, so the second must neither replace the first
    // nor take over its function.
    run("cc.utils:captureScreen(function(ok, path) note('first ' .. tostring(ok) .. ' ' .. path) end, "
        "'first.png') "
        "cc.utils:captureScreen(function(ok, path) note('second ' .. tostring(ok) .. ' ' .. path) end, "
        "'second.png')");
    // Still empty, because the functions are called from a later frame and not from inside
    // captureScreen.
    EXPECT_EQ("", eval("return logged()"));
    pass();
    pass();
    pass();
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    // The log is compared whole, so a function called twice in the three frames, or called out of
    // order, would show as an extra or misplaced entry.
    EXPECT_EQ("first true " + writable + "first.png second true " + writable + "second.png",
              eval("return logged()"));
    EXPECT_TRUE(fs::exists(writable + "first.png"));
    EXPECT_TRUE(fs::exists(writable + "second.png"));
}

TEST_F(DrawingBindingsTest, CapturesOutsideTheAppFoldersCallBackWithFalse)
{
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    // Three kinds of name: a relative one that climbs out, an absolute one in a folder the app
    // does not own, and an absolute one in the caches folder, which is allowed.
    run("cc.utils:captureScreen(function(ok) note(ok) end, '../escaped.png') "
        "cc.utils:captureScreen(function(ok) note(ok) end, '" +
        (outside / "absolute.png").string() +
        "') "
        "cc.utils:captureScreen(function(ok) note(ok) end, '" +
        FileUtils::getInstance()->getCachesPath() + "cached.png')");
    pass();
    pass();
    // Refused captures still call back, and the answers come in the order of the requests.
    EXPECT_EQ("false false true", eval("return logged()"));
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(root / "data" / "escaped.png"));
    // No function, no name or a name that is no text: nothing called, nothing written, nothing breaks.
    run("cc.utils:captureScreen(nil, 'nobody.png') cc.utils:captureScreen() "
        "cc.utils:captureScreen(function(ok) note(ok) end, {})");
    pass();
    pass();
    // The log has not grown: had the table been taken as a name, its function would have added a
    // fourth entry.
    EXPECT_EQ("false false true", eval("return logged()"));
}

TEST_F(DrawingBindingsTest, SpritesDrawFromTheirOwnQuadsWhateverAttributesTheirStatesHold)
{
    // Each sprite's state carries a position setting meant for some other draw: an offset into a
    // buffer bound only while it was set, or four client-side values. Neither may reach the quads.
    pass();
    ASSERT_NE(nullptr, director->getRunningScene());
    // The buffer is bound while the first state takes its offset, since an offset is refused with
    // no array buffer bound. It is unbound and deleted before a sprite draws, and 448 lies far
    // past its four numbers, so a draw that used the setting could not produce the square.
    run("local buffer = gl._createBuffer() gl._bindBuffer(0x8892, buffer) "
        "gl.bufferData(0x8892, 4, {1, 2, 3, 4}, 0x88E4) "
        "local scene = cc.Director:getInstance():getRunningScene() "
        "local function square(x, settle) "
        "  local sprite = cc.Sprite:create() "
        "  sprite:setTextureRect({x = 0, y = 0, width = 40, height = 40}) "
        "  sprite:setColor({r = 0, g = 255, b = 0}) sprite:setPosition(x, 100) "
        "  local state = cc.GLProgramState:create(sprite:getGLProgram()) "
        "  settle(state) sprite:setGLProgramState(state) scene:addChild(sprite) "
        "end "
        "square(100, function(state) state:setVertexAttribPointer('a_position', 2, 0x1406, false, 0, 448) end) "
        "square(300, function(state) "
        "  state:setVertexAttribPointer('a_position', 2, 0x1406, false, 0, {0, 0, 1, 1}, 4) end) "
        "gl._bindBuffer(0x8892, 0) gl._deleteBuffer(buffer)");
    pass();
    pass();
    for (const int x : {100, 300})
    {
        SCOPED_TRACE(x);
        // The pixel at the sprite's own position is opaque green only if its quad was drawn where
        // setPosition put it.
        EXPECT_EQ((std::array<std::uint8_t, 4>{0, 255, 0, 255}), HeadlessGL::readPixel(x, 100));
    }
}

class VertexAttribBindingsTest : public DrawingBindingsTest
{
protected:
    // The base fixture goes first because run needs its Lua state. Script and C++ then look the
    // state up by the same program name and must get the same object, or the tests would read a
    // state the scripts never wrote to.
    void SetUp() override
    {
        DrawingBindingsTest::SetUp();
        run("state = cc.GLProgramState:getOrCreateWithGLProgramName('ShaderPositionTextureColor_noMVP') "
            "state:retain()");
        state = GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        ASSERT_NE(nullptr, state);
    }

    // The release pairs with the script's retain and has to run before the base fixture is torn
    // down, while Lua can still be called. Unbinding keeps a buffer bound by one test from
    // reaching the next.
    void TearDown() override
    {
        run("state:release()");
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        DrawingBindingsTest::TearDown();
    }

    VertexAttribValue* position() { return state->getVertexAttribValue(GLProgram::ATTRIBUTE_NAME_POSITION); }

    // What the state gives GL for the position attribute when it is applied.
    const void* appliedPointer()
    {
        const void* applied = nullptr;
        GLCallRecorder calls;
        // A lambda stored in a plain function pointer cannot capture, so it reaches the local
        // through this static. It is set again on every call because the local it points to is
        // gone once the method returns.
        static const void** s_applied;
        s_applied = &applied;
        glCalls.vertexAttribPointer = [](GLuint index, GLint, GLenum, GLboolean, GLsizei, const void* pointer)
        {
            // Other attributes the state applies are ignored; if position is not among them, the
            // result stays null.
            if (index == GLProgram::VERTEX_ATTRIB_POSITION)
                *s_applied = pointer;
        };
        state->applyAttributes(false);
        return applied;
    }

    GLProgramState* state = nullptr;
};

TEST_F(VertexAttribBindingsTest, ValuesFromATableAreKeptByTheState)
{
    // The last two values test conversion: the text '3' counts as the number 3, while 'x' is no
    // number and becomes 0.
    run("state:setVertexAttribPointer('a_position', 2, " + std::to_string(GL_FLOAT) +
        ", false, 0, {1, 2.5, '3', 'x'}, 4)");
    ASSERT_TRUE(position()->isEnabled());
    // The table is gone by now and the state draws from its own copy.
    run("collectgarbage()");
    const auto* values = static_cast<const GLfloat*>(appliedPointer());
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(1.0f, values[0]);
    EXPECT_EQ(2.5f, values[1]);
    EXPECT_EQ(3.0f, values[2]);
    EXPECT_EQ(0.0f, values[3]);

    // Replacing them frees the old copy (the sanitizer watches) and feeds the new one.
    run("state:setVertexAttribPointer('a_position', 2, " + std::to_string(GL_FLOAT) +
        ", false, 0, {7, 8}, 2)");
    // The pointer has to be fetched again, because the earlier one led to the copy that was just
    // freed.
    values = static_cast<const GLfloat*>(appliedPointer());
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(7.0f, values[0]);
    EXPECT_EQ(8.0f, values[1]);
}

TEST_F(VertexAttribBindingsTest, MismatchedCountsAndBareOffsetsChangeNothing)
{
    const std::string layout = "'a_position', 2, " + std::to_string(GL_FLOAT) + ", false, 0, ";
    // In turn: three values declared as two, an empty table with count zero, and text in place of
    // a table.
    run("state:setVertexAttribPointer(" + layout +
        "{1, 2, 3}, 2) "
        "state:setVertexAttribPointer(" +
        layout +
        "{}, 0) "
        "state:setVertexAttribPointer(" +
        layout +
        "'1, 2', 2) "
        // An offset with no array buffer bound would be read as an address.
        "state:setVertexAttribPointer(" +
        layout + "16)");
    EXPECT_FALSE(position()->isEnabled());

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // With a buffer bound, a bare offset could be accepted, so these two are refused for their own
    // sake: one is negative, the other is not a number.
    run("state:setVertexAttribPointer(" + layout + "-4) state:setVertexAttribPointer(" + layout + "'x')");
    EXPECT_FALSE(position()->isEnabled());
    run("state:setVertexAttribPointer(" + layout + "16)");
    EXPECT_TRUE(position()->isEnabled());
    // For a buffer offset, the pointer argument of glVertexAttribPointer carries the number
    // itself, so 16 must arrive unchanged and not as the address of a copy.
    EXPECT_EQ(reinterpret_cast<const void*>(16), appliedPointer());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

} // namespace
} // namespace tesmo::test
