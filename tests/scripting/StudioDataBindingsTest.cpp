// The armature data classes of module "ccs" and their registry, through the real Lua stack.

#include "scripting/BindingTestSupport.h"

#include "core/Scheduler.h"
#include "editor-support/studio/ArmatureFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace tesmo::test
{
namespace
{

// Runs Lua snippets and compares one string of results; select('#', ...) in them tells a call that
// returned nothing from one that returned nil.
class StudioDataBindingsTest : public BindingTest
{
protected:
    void TearDown() override
    {
        // The registry is shared, so armatures loaded by one test would otherwise still be
        // registered when the next begins.
        studio::ArmatureDataManager::destroyInstance();
        BindingTest::TearDown();
    }

    // The armature and its animation carry the same name as the file, and the tests rely on it:
    // they load 'hero.ExportJson', then ask for 'hero'.
    void writeExport(const std::string& name)
    {
        std::ofstream(std::filesystem::path(_root.path()) / (name + ".ExportJson"))
            << jsonOf(heroExport(name, {"walk", "run", "jump"}));
    }

    // Frames until the script's "reports" holds count entries (the loader decodes meanwhile).
    void pumpUntilReported(int count)
    {
        // With 2 ms of sleep a round, 2000 rounds wait at least 4 seconds. The loop then gives up
        // without failing, and the caller's own expectation shows the shortfall.
        for (int i = 0; i < 2000 && eval("return #reports") != std::to_string(count); ++i)
        {
            director->getScheduler()->update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Three spare frames let a surplus report arrive, so a function called twice would show in
        // the caller's check.
        for (int i = 0; i < 3; ++i)
            director->getScheduler()->update(0.016f);
    }
};

TEST_F(StudioDataBindingsTest, DataObjectsAreMadeFilledAndReadFromScripts)
{
    EXPECT_EQ("0 0", eval(R"(
        local animation = ccs.AnimationData:create()
        return select('#', animation:addMovement(nil)) .. ' ' .. animation:getMovementCount())"));
    // Just the last extension goes: 'a.b.png' becomes 'a.b', and 'abc' stays whole. Called with a
    // dot, the string takes the place of self, which leaves no argument and gives no result.
    EXPECT_EQ("a.b abc 0", eval("return ccs.DisplayData:changeDisplayToTexture('a.b.png') .. ' ' .. "
                                "ccs.SpriteDisplayData:create():changeDisplayToTexture('abc') .. ' ' .. "
                                "select('#', ccs.DisplayData.changeDisplayToTexture('a.b.png'))"));
    // The nil is not stored, so the track holds frames 0 and 1, and index 2 is already past its
    // end.
    EXPECT_EQ("true true nil nil", eval(R"(
        local track = ccs.MovementBoneData:create()
        track:addFrameData(ccs.FrameData:create())
        track:addFrameData(ccs.FrameData:new())
        track:addFrameData(nil)
        assert(track:getFrameData(-1) == nil)
        return tostring(track:getFrameData(1) ~= nil) .. ' ' .. tostring(track:init()) .. ' ' ..
               tostring(track:getFrameData(2)) .. ' ' .. tostring(track:getFrameData(5)))"));
    EXPECT_EQ("10 20 30 40 true", eval(R"(
        local data = ccs.BaseData:create()
        data:setColor({r = 10, g = 20, b = 30, a = 40})
        local c = data:getColor()
        local frame = ccs.FrameData:create()
        frame:copy(data)
        frame:copy(nil)
        return c.r .. ' ' .. c.g .. ' ' .. c.b .. ' ' .. c.a .. ' ' ..
               tostring(ccs.ArmatureData:create():getBoneData('x') == nil))"));
}

TEST_F(StudioDataBindingsTest, TheRegistryMapsNamesToTheirData)
{
    writeExport("hero");
    // The count of 1 shows that one file registers one armature; the 3 is walk, run and jump from
    // writeExport.
    EXPECT_EQ("true true 1 true 3 nil", eval(R"(
        local manager = ccs.ArmatureDataManager:getInstance()
        manager:addArmatureFileInfo('hero.ExportJson')
        local count = 0
        for name, data in pairs(manager:getArmatureDatas()) do count = count + 1 end
        return tostring(manager:getArmatureDatas().hero == manager:getArmatureData('hero')) .. ' ' ..
               tostring(manager == ccs.ArmatureDataManager:getInstance()) .. ' ' .. count .. ' ' ..
               tostring(manager:getAnimationDatas().hero:getMovement('run') ~= nil) .. ' ' ..
               manager:getAnimationData('hero'):getMovementCount() .. ' ' ..
               tostring(manager:getAnimationData('hero'):getMovement('none')))"));
    EXPECT_EQ("nil", eval("local manager = ccs.ArmatureDataManager:getInstance() "
                          "manager:removeArmatureFileInfo('hero.ExportJson') "
                          "return tostring(manager:getArmatureData('hero'))"));
}

TEST_F(StudioDataBindingsTest, AsynchronousLoadsCallTheirFunctionOnceWithTheProgress)
{
    for (const char* name : {"one", "two", "three"})
        writeExport(name);
    // A new closure around report for each call gives the weak table three separate keys; report
    // itself would be a single key. Weak keys keep nothing alive, so whatever stays in the table
    // is held elsewhere.
    run(R"(
        reports = {}
        weak = setmetatable({}, {__mode = 'k'})
        local manager = ccs.ArmatureDataManager:getInstance()
        local function report(progress) reports[#reports + 1] = string.format('%.3f', progress) end
        local calls = {
            function(f) manager:addArmatureFileInfoAsync('one.ExportJson', f) end,
            function(f) manager:addArmatureFileInfoAsync('one.png', 'one.plist', 'two.ExportJson', f) end,
            function(f) manager:addArmatureFileInfoAsync('three.ExportJson', f) end,
        }
        for _, call in ipairs(calls) do
            local f = function(progress) report(progress) end
            weak[f] = true
            call(f)
        end
        -- Three arguments: nothing happens.
        manager:addArmatureFileInfoAsync('a', 'b', function() reports[#reports + 1] = 'never' end)
    )");
    pumpUntilReported(3);
    // The progress is loads finished over loads requested: 1/3, 2/3, 3/3. The exact text also
    // rules out a 'never' entry.
    EXPECT_EQ("0.333 0.667 1.000", eval("return table.concat(reports, ' ')"));
    endFrame();
    // The chunk's own locals are gone by now, so an empty table means the binding has dropped the
    // functions too.
    EXPECT_EQ("0", eval("collectgarbage() collectgarbage() local n = 0 for _ in pairs(weak) do n = n + 1 end "
                        "return n"));
    EXPECT_EQ("true", eval("return ccs.ArmatureDataManager:getInstance():getArmatureData('three') ~= nil"));
}

} // namespace
} // namespace tesmo::test
