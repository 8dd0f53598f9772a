// Scripts make particle systems, batch nodes and presets through module "cc".

#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "core/ScriptEngineManager.h"
#include "platform/FileUtils.h"
#include "platform/ImageFixtures.h"
#include "platform/linux/PropertyList.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

// Builds its own Lua setup on HeadlessView and gives each test a folder on the search path, so
// that scripts can name files without a path. The engine must be installed before L is used, and L
// is dead once TearDown has removed the engine.
class ParticleBindingsTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        // The test's name is part of the folder's name, so tests do not see each other's files.
        folder = fs::path(::testing::TempDir()) /
                 ("particle-bindings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left files behind, and an old list would change what a
        // script finds.
        fs::remove_all(folder);
        fs::create_directories(folder);
        FileUtils::getInstance()->addSearchPath(folder.string());
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        // 4 by 4 pixels of 4 bytes each make the 64 bytes, all 0xFF: an opaque white image.
        const Bytes png = rgbaPng(Bytes(64, 0xFF), 4, 4);
        std::ofstream(folder / "white.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    void TearDown() override
    {
        // The script engine goes while the view is still up, and the folder goes last, when
        // nothing can read from it any more.
        ScriptEngineManager::getInstance()->removeScriptEngine();
        HeadlessView::TearDown();
        fs::remove_all(folder);
    }

    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }
    // Clears the current autorelease pool, which lets go of the systems and nodes that scripts
    // created and did not retain.
    static void endFrame() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    fs::path folder;
    LuaEngine* engine = nullptr;
    // Borrowed from the engine's stack; the fixture never closes it.
    lua_State* L = nullptr;
};

TEST_F(ParticleBindingsTest, QuadSystemsComeFromFilesTablesOrDefaults)
{
    // Written as a real property list, so the count of 12 has to travel through the file parser to
    // reach the script.
    PropertyList::writeFile(ValueMap{{"maxParticles", Value(12)}, {"particleLifespan", Value(1.0f)}},
                            (folder / "twelve.plist").string());
    EXPECT_EQ("12", eval("return cc.ParticleSystemQuad:create('twelve.plist'):getTotalParticles()"));
    EXPECT_EQ("true", eval("return cc.ParticleSystemQuad:create('missing.plist') == nil"));
    EXPECT_EQ("true", eval("return cc.ParticleSystem:create('missing.plist') == nil"));
    EXPECT_EQ("7", eval("return cc.ParticleSystemQuad:create({maxParticles = 7}):getTotalParticles()"));
    // An empty table is still a description, one with no particles, and so gives 0. Passing no
    // argument at all gives the default of 150 below.
    EXPECT_EQ("0", eval("return cc.ParticleSystemQuad:create({}):getTotalParticles()"));
    EXPECT_EQ("150", eval("return cc.ParticleSystemQuad:create():getTotalParticles()"));
    // select('#') counts returned values, so "0" means that a call with a wrong number of
    // arguments returns nothing, not even nil.
    EXPECT_EQ("0", eval("return select('#', cc.ParticleSystemQuad:create('twelve.plist', 2))"));
    endFrame();
}

// A list that is there but holds nothing usable is named once however often a script asks for it.
TEST_F(ParticleBindingsTest, AnEmptyListIsNamedOnceAcrossAttempts)
{
    // A single line break makes a file that exists but holds no list, so the loader takes the road
    // for refused files and not the one for missing files.
    std::ofstream(folder / "hollow.plist").put('\n');
    ::testing::internal::CaptureStdout();
    EXPECT_EQ("0", eval("local made = 0 "
                        "for frame = 1, 3 do "
                        "  if cc.ParticleSystemQuad:create('hollow.plist') ~= nil then made = made + 1 end "
                        "end "
                        "return made"));
    const std::string logged = ::testing::internal::GetCapturedStdout();
    // The whole output is compared, so three attempts must leave exactly this one line.
    EXPECT_EQ(logged, "tesmo: ParticleSystem: the file \"hollow.plist\" is refused: it is unreadable or empty\n");
    endFrame();
}

TEST_F(ParticleBindingsTest, PresetsTakeACountAndReachTheirBaseChain)
{
    EXPECT_EQ("50", eval("return cc.ParticleSun:createWithTotalParticles(50):getTotalParticles()"));
    // The count goes through createWithTotalParticles; create accepts no argument and returns no
    // value when given one.
    EXPECT_EQ("0", eval("return select('#', cc.ParticleFire:create(3))"));
    EXPECT_EQ("250", eval("return cc.ParticleFire:create():getTotalParticles()"));
    // setDisplayFrame is looked up on a preset to show that methods of its base classes can be
    // reached from it.
    EXPECT_EQ("true", eval("local fire = cc.ParticleFire:create() "
                           "return type(fire.setDisplayFrame) == 'function' and fire:isBlendAdditive()"));
    // There is room for one particle: the first call takes it, and the second reports false.
    EXPECT_EQ("false", eval("local s = cc.ParticleSystemQuad:createWithTotalParticles(1) s:setLife(10) "
                            "s:addParticle() return s:addParticle()"));
    EXPECT_EQ("true", eval("local s = cc.ParticleSystemQuad:create() s:setBlendFunc(770, 1) return s:isBlendAdditive()"));
    endFrame();
}

TEST_F(ParticleBindingsTest, MissingFramesAndTexturesChangeNothing)
{
    // Each call with nil comes after a valid texture is set, and the last line shows that this
    // texture is still in place.
    EXPECT_EQ("true", eval(R"(
local texture = cc.Director:getInstance():getTextureCache():addImage('white.png')
local system = cc.ParticleSystemQuad:createWithTotalParticles(4)
system:setTexture(texture)
system:setDisplayFrame(nil)
system:setTextureWithRect(nil, {x = 0, y = 0, width = 2, height = 2})
system:setTexture(nil)
return system:getTexture() == texture)"));
    endFrame();
}

TEST_F(ParticleBindingsTest, AShrunkTotalDropsParticlesAndGrowsBackIntoItsOwnRoom)
{
    // At 1000 particles a second, a step of 0.1 asks for 100, so the system is full after the
    // first update and the count stops at 100. A life of 10 with no variance means that none dies
    // during the test. Cutting the total to 10 drops 90 at once, and the system counts as full at
    // its new size. It is a retained global because the next chunk goes on with it.
    EXPECT_EQ("100 10 true true", eval(R"(
system = cc.ParticleSystemQuad:createWithTotalParticles(100)
system:retain()
system:setDuration(-1) system:setLife(10) system:setLifeVar(0) system:setEmissionRate(1000)
for i = 1, 3 do system:update(0.1) end
local before = system:getParticleCount()
system:setTotalParticles(10)
local after = system:getParticleCount()
local full = system:isFull()
system:update(0.1)
return before .. ' ' .. after .. ' ' .. tostring(full) .. ' ' .. tostring(system:getParticleCount() <= 10))"));
    // Through a batch and back, the quads are made again for the total of that moment; growing
    // the total back within the particle array must find room for every quad.
    EXPECT_EQ("100", eval(R"(
local batch = cc.ParticleBatchNode:create('white.png')
system:setTexture(batch:getTexture())
batch:addChild(system)
batch:removeChild(system, true)
system:setTotalParticles(100)
system:setEmissionRate(1000)
system:resetSystem()
for i = 1, 3 do system:update(0.1) end
local count = system:getParticleCount()
system:release()
return count)"));
    endFrame();
}

TEST_F(ParticleBindingsTest, BatchNodesKeepTheirChildrenWhateverScriptsCall)
{
    // The child keeps its batch after setBatchNode(nil), and its total stays 10 because 500 is not
    // accepted while it is batched. The system passed to insertChild does not become a child, so
    // the count stays 1. After setTextureAtlas(nil) the atlas reads as nil, yet setting the blend
    // function and reading the texture must still work.
    EXPECT_EQ("true true 10 1 true", eval(R"(
local batch = cc.ParticleBatchNode:create('white.png')
local child = cc.ParticleSystemQuad:createWithTotalParticles(10)
batch:addChild(child)
child:setBatchNode(nil)
child:setTotalParticles(500)
batch:insertChild(cc.ParticleSystemQuad:createWithTotalParticles(3), 0)
batch:insertChild(nil, 0)
batch:setTextureAtlas(nil)
batch:setBlendFunc(770, 1)
return tostring(child:getBatchNode() == batch) .. ' ' .. tostring(batch:getTextureAtlas() == nil) .. ' ' ..
    child:getTotalParticles() .. ' ' .. batch:getChildrenCount() .. ' ' ..
    tostring(cc.ParticleBatchNode:createWithTexture(batch:getTexture()) ~= nil))"));
    endFrame();
}

} // namespace
} // namespace tesmo::test
