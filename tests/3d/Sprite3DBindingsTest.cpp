/*
 * Runs Lua snippets against the 3D bindings and compares what they return, as text, with what the
 * C++ objects hold. SetUp connects the Lua engine and writes the models and textures that the
 * snippets load by bare name through the search path. Some tests also create a sprite in C++ and
 * publish it as a Lua global, so that both sides act on one object. Bad arguments are expected to
 * give nil, no value or no change, and refused files a log line.
 */
#include "3d/MeshSkin.h"
#include "3d/Sprite3D.h"
#include "core/Scene.h"
#include "ModelFixtures.h"
#include "ModelTest.h"
#include "core/ScriptEngineManager.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tesmo::test
{
namespace
{

// The 3D classes through the real Lua stack, with models in a folder on the search path.
class Sprite3DBindingsTest : public ModelTest
{
protected:
    // The base class goes first, as it starts the Director and puts the folder on the search path.
    void SetUp() override
    {
        ModelTest::SetUp();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        writeTexture("skin.png");
        writeTexture("t.png");
        write("quad.c3b", c3b(skinnedQuad()));
        write("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    }

    // The reverse of SetUp: the script engine is removed before the base class ends the Director.
    void TearDown() override
    {
        ScriptEngineManager::getInstance()->removeScriptEngine();
        ModelTest::TearDown();
    }

    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }

    // Both pointers are borrowed; the Lua state belongs to the engine's stack and is of no use
    // once TearDown has removed the engine.
    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

TEST_F(Sprite3DBindingsTest, SpritesAndMeshes)
{
    EXPECT_EQ("cc.Sprite3D", eval("return tolua.type(cc.Sprite3D:create('quad.c3b'))"));
    EXPECT_EQ("true", eval("return tostring(cc.Sprite3D:create('missing.c3b') == nil)"));
    EXPECT_EQ("cc.Sprite3D", eval("return tolua.type(cc.Sprite3D:create('plain.obj', 't.png'))"));
    EXPECT_EQ("cc.Mesh", eval("return tolua.type(cc.Sprite3D:create('quad.c3b'):getMesh())"));

    // Three components in 12 bytes, 4 bytes each. The snippet sorts the keys because pairs visits
    // a table in no fixed order.
    EXPECT_EQ("attribSizeBytes=12 size=3 type=5126 vertexAttrib=0 ",
              eval("local a = cc.Sprite3D:create('quad.c3b'):getMesh():getMeshVertexAttribute(0)\n"
                   "local keys = {} for k in pairs(a) do keys[#keys + 1] = k end table.sort(keys)\n"
                   "local text = '' for _, k in ipairs(keys) do text = text .. k .. '=' .. a[k] .. ' ' end\n"
                   "return text"));
    // select('#', ...) counts returned values, so 0 means nothing came back, where a returned nil
    // would count as 1. The third call uses the attribute count itself, the first index past the
    // end.
    EXPECT_EQ("0 0 0", eval("local m = cc.Sprite3D:create('quad.c3b'):getMesh()\n"
                            "return select('#', m:getMeshVertexAttribute(99)) .. ' ' ..\n"
                            "  select('#', m:getMeshVertexAttribute(-1)) .. ' ' ..\n"
                            "  select('#', m:getMeshVertexAttribute(m:getMeshVertexAttribCount()))"));
    // restore is called first, so the numbers also show that the mesh still describes itself
    // afterwards. The 6 indices are the quad's two triangles.
    EXPECT_EQ("4 52 6 true false",
              eval("local m = cc.Sprite3D:create('quad.c3b'):getMesh() m:restore()\n"
                   "return m:getMeshVertexAttribCount() .. ' ' .. m:getVertexSizeInBytes() .. ' ' ..\n"
                   "  m:getIndexCount() .. ' ' .. tostring(m:hasVertexAttrib(5)) .. ' ' .. tostring(m:hasVertexAttrib(3))"));
}

TEST_F(Sprite3DBindingsTest, TexturesAndBlendFunctions)
{
    // A sprite must accept nil in place of a texture without an error ending the snippet.
    EXPECT_EQ("true", eval("local s = cc.Sprite3D:create('quad.c3b') s:setTexture(nil)\n"
                           "return tostring(s ~= nil)"));
    Sprite3D* sprite = Sprite3D::create("plain.obj");
    ASSERT_NE(nullptr, sprite);
    // Keeps the sprite alive for the whole test, whatever Lua does with its reference; released on
    // the last line.
    sprite->retain();
    // pushObject leaves the sprite on the Lua stack, and lua_setglobal takes it off again and
    // names it, so the stack stays balanced.
    engine->getLuaStack()->pushObject(sprite, "cc.Sprite3D");
    lua_setglobal(L, "sprite");
    eval("sprite:setTexture('t.png')");
    EXPECT_NE(nullptr, sprite->getTexture());
    eval("sprite:setTexture(nil)");
    EXPECT_EQ(nullptr, sprite->getTexture());

    EXPECT_EQ("770 771", eval("local b = sprite:getBlendFunc() return b.src .. ' ' .. b.dst"));
    eval("sprite:setBlendFunc({src = 1, dst = 0})");
    EXPECT_EQ(BlendFunc::DISABLE, sprite->getBlendFunc());
    // Not a table, a missing field, a field that is no number, nil, and one argument too many. The
    // last holds a valid table that differs from DISABLE, so a call that was wrongly accepted
    // would show.
    for (const char* other : {"sprite:setBlendFunc(5)", "sprite:setBlendFunc({src = 1})",
                              "sprite:setBlendFunc({src = 'a', dst = 1})", "sprite:setBlendFunc(nil)",
                              "sprite:setBlendFunc({src = 770, dst = 771}, 1)"})
    {
        SCOPED_TRACE(other);
        eval(other);
        EXPECT_EQ(BlendFunc::DISABLE, sprite->getBlendFunc());
    }
    // Clears the global before the release, so that no Lua code can reach the sprite through it.
    lua_pushnil(L);
    lua_setglobal(L, "sprite");
    sprite->release();
}

TEST_F(Sprite3DBindingsTest, AnimationsPlayOnTheSkin)
{
    EXPECT_EQ("cc.Animation3D 2", eval("local a = cc.Animation3D:getOrCreate('quad.c3b')\n"
                                       "return tolua.type(a) .. ' ' .. a:getDuration()"));
    // Two calls must give the same object, not just equal ones.
    EXPECT_EQ("true", eval("return tostring(cc.Animation3D:getOrCreate('quad.c3b') == "
                           "cc.Animation3D:getOrCreate('quad.c3b', ''))"));
    // An OBJ model has no animation to offer, so Lua gets nil.
    EXPECT_EQ("true", eval("return tostring(cc.Animation3D:getOrCreate('plain.obj') == nil)"));
    // Without an animation the binding returns no value at all, with or without the range
    // arguments.
    EXPECT_EQ("0", eval("return select('#', cc.Animate3D:create(nil))"));
    EXPECT_EQ("0", eval("return select('#', cc.Animate3D:create(nil, 0, 1))"));
    // Starts at second 1 of a 2-second animation and asks for 3 seconds; only 1 is left, so the
    // duration is cut to 1. Setting the speed to 0.5 does not change it.
    EXPECT_EQ("cc.Animate3D 1 0.5 true",
              eval("local a = cc.Animate3D:create(cc.Animation3D:getOrCreate('quad.c3b'), 1, 3)\n"
                   "a:setSpeed(0.5) a:setPlayBack(true)\n"
                   "return tolua.type(a) .. ' ' .. a:getDuration() .. ' ' .. a:getSpeed() .. ' ' .. tostring(a:getPlayBack())"));

    Sprite3D* sprite = Sprite3D::create("quad.c3b");
    ASSERT_NE(nullptr, sprite);
    engine->getLuaStack()->pushObject(sprite, "cc.Sprite3D");
    lua_setglobal(L, "sprite");
    EXPECT_EQ("cc.Animate3D", eval("local animate = cc.Animate3D:create(cc.Animation3D:getOrCreate('quad.c3b'))\n"
                                   "animate:setWeight(1) return tolua.type(sprite:runAction(animate))"));
    Scene* scene = Scene::create();
    scene->addChild(sprite);
    // A stepped clock makes time advance by the same amount each pass, so the result does not
    // depend on the machine's speed.
    useSteppedClock(250000);
    director->runWithScene(scene);
    // Enough passes to reach the end of the animation. The palette has three rows for each bone,
    // so entry 3 is the first row of the second bone, and its w is the translation along x.
    for (int i = 0; i < 16; ++i)
        pass();
    // The arm's palette rows carry its translation: 4 units along x at the end.
    EXPECT_NEAR(4.0f, sprite->getSkin()->getMatrixPalette()[3].w, 1e-4f);
    lua_pushnil(L);
    lua_setglobal(L, "sprite");
}

TEST_F(Sprite3DBindingsTest, ABadReferenceOrARefusedModelGivesAResultAndALine)
{
    // A folder with the library's name: the path exists but cannot be read as a file, and the
    // model must load all the same.
    std::filesystem::create_directories(folder / "lua-folder.mtl");
    write("lua-foldered.obj", "mtllib lua-folder.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // One position but corners 1, 2 and 3, so the model as a whole is refused.
    write("lua-range.obj", "v 0 0 0\nf 1 2 3\n");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ("cc.Sprite3D", eval("return tolua.type(cc.Sprite3D:create('lua-foldered.obj'))"));
    EXPECT_EQ("true", eval("return tostring(cc.Sprite3D:create('lua-range.obj') == nil)"));
    // Ends the capture before the log is checked, so failure messages reach the real output.
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("Model: \"lua-folder.mtl\" of \"" + folder.path() +
                          "\" is no file that can be read; it is not loaded\n"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("Sprite3D: the file \"lua-range.obj\" is refused: Face addresses no vertex, or too many "
                          "vertices or shapes, in [" +
                          folder.path() + "lua-range.obj]\n"),
              std::string::npos)
        << logged;
}

} // namespace
} // namespace tesmo::test
