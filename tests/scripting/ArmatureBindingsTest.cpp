// Scripts drive armatures through module "ccs": the runtime classes' tables, their calls on
// objects made by create and by new, and the movement and frame callbacks.

#include "editor-support/studio/ArmatureRuntimeFixtures.h"
#include "scripting/ImageFolderBindingTest.h"

#include "core/PoolManager.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// One row of the table that ClassTablesHoldExactlyTheirFunctions checks: a class in the Lua module
// and the complete set of functions its table must hold. The order within a row is free, because
// the test sorts a copy before comparing.
struct RuntimeClass
{
    // Appended to "ccs." to build a Lua expression, so it is the bare table name: "Bone" is read
    // as ccs.Bone.
    const char* name;
    // Each name appears once. A Lua table holds a key once, so a name listed twice here would make
    // the joined texts differ.
    std::vector<std::string> functions;
};

// Each class's generated functions, then the hand-written ones.
const std::vector<RuntimeClass>& runtimeClasses()
{
    // Built on the first call and then shared by reference, so callers must copy a row before
    // reordering it. A function added to or dropped from a binding needs the same change here,
    // since the comparison is exact.
    static const std::vector<RuntimeClass> classes = {
        {"Tween", {"new", "getAnimation", "setAnimation", "gotoAndPlay", "gotoAndPause", "init", "play", "create"}},
        {"DisplayManager",
         {"new", "getDisplayRenderNode", "getDisplayRenderNodeType", "getCurrentDisplayIndex", "getAnchorPoint",
          "getAnchorPointInPoints", "getContentSize", "getBoundingBox", "isVisible", "isForceChangeDisplay",
          "setVisible", "setForceChangeDisplay", "removeDisplay", "changeDisplayWithIndex", "changeDisplayWithName",
          "addDisplay", "containPoint", "init", "getDecorativeDisplayList", "create"}},
        {"Bone",
         {"new", "isTransformDirty", "isBlendDirty", "isIgnoreMovementBoneData", "setTransformDirty", "setBlendDirty",
          "updateZOrder", "updateColor", "getDisplayRenderNode", "getDisplayRenderNodeType", "getParentBone",
          "addChildBone", "setParentBone", "removeChildBone", "removeFromParent", "getTween", "getTweenData",
          "getWorldInfo", "getBoneData", "setBoneData", "getArmature", "getChildArmature", "setArmature",
          "setChildArmature", "getDisplayManager", "getColliderDetector", "getNodeToArmatureTransform",
          "removeDisplay", "changeDisplayWithIndex", "changeDisplayWithName", "addDisplay", "init", "create",
          // hand-written
          "setIgnoreMovementBoneData", "getIgnoreMovementBoneData"}},
        {"BatchNode", {"init", "create"}},
        {"ArmatureAnimation",
         {"new", "pause", "resume", "stop", "update", "setSpeedScale", "getSpeedScale", "getMovementCount",
          "gotoAndPlay", "gotoAndPause", "getCurrentMovementID", "getAnimationData", "setAnimationData", "init", "play",
          "playWithIndex", "playWithNames", "playWithIndexes", "create",
          // hand-written
          "setMovementEventCallFunc", "setFrameEventCallFunc"}},
        {"Armature",
         {"new", "getBone", "getBoneAtPoint", "addBone", "changeBoneParent", "removeBone", "getBoneDic",
          "getAnimation", "setAnimation", "getArmatureData", "setArmatureData", "getParentBone", "setParentBone",
          "getBatchNode", "setBatchNode", "getVersion", "setVersion", "getArmatureTransformDirty",
          "updateOffsetPoint", "drawContour", "init", "create"}},
        {"Skin",
         {"new", "getBone", "setBone", "getDisplayName", "getNodeToWorldTransformAR", "updateArmatureTransform",
          "initWithFile", "initWithSpriteFrameName", "create", "createWithSpriteFrameName"}},
    };
    return classes;
}

// Gives each test a Lua stack on which ccs.Armature:create('three') finds a registered armature
// with the bones root, arm and hand, and a log that callbacks write to through note().
class ArmatureBindingsTest : public ImageFolderBindingTest
{
protected:
    ArmatureBindingsTest() : ImageFolderBindingTest("armature-bindings-", true) {}

    void SetUp() override
    {
        ImageFolderBindingTest::SetUp();
        // Starts from an empty data manager, so armatures registered earlier cannot leak in. It
        // has to come before registerArmature, or the data of "three" could be thrown away again.
        studio::ArmatureDataManager::destroyInstance();
        addFrames({"root.png", "arm.png", "hand.png"});
        // "walk" carries its event "step" on frame 0, so one small update after play is enough to
        // fire it. The callback tests rely on this.
        registerArmature("three", threeBones(),
                         {movement({.name = "walk", .duration = 4, .loop = true,
                                    .tracks = {track("root", {{.frame = 0, .event = "step"}, {.frame = 3, .x = 3.0f}})}}),
                          movement({.name = "once", .duration = 3,
                                    .tracks = {track("root", {{.frame = 0}, {.frame = 2}})}})});
        run(kScriptLogPrelude);
    }

    // Undoes SetUp in reverse: the autoreleased objects go first, while the armature data, the
    // sprite frames and the Lua stack still exist, and the base class closes down last.
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        studio::ArmatureDataManager::destroyInstance();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        ImageFolderBindingTest::TearDown();
    }

    // Joins the entries in the order they were noted, so comparing with one string checks the
    // number of callbacks and their sequence as well as their values.
    std::string logged() { return eval("return table.concat(log, ' ')"); }
};

TEST_F(ArmatureBindingsTest, ClassTablesHoldExactlyTheirFunctions)
{
    for (const RuntimeClass& runtimeClass : runtimeClasses())
    {
        SCOPED_TRACE(runtimeClass.name);
        // A copy, because the shared table is const and must keep its order.
        std::vector<std::string> expected = runtimeClass.functions;
        std::sort(expected.begin(), expected.end());
        std::string joined;
        for (const std::string& name : expected)
            joined += (joined.empty() ? "" : " ") + name;
        // pairs gives keys in no fixed order, hence the sort on both sides. It walks the table
        // itself and not its metatable, so inherited functions do not count; keys starting with
        // "__" and values that are not functions are left out.
        EXPECT_EQ(joined, eval(std::string("local t = {} for k, v in pairs(ccs.") + runtimeClass.name +
                               ") do if type(v) == 'function' and k:sub(1, 2) ~= '__' then t[#t + 1] = k end end "
                               "table.sort(t) return table.concat(t, ' ')"));
    }
    // The clock base is registered by nobody: the players have no base and no retain.
    EXPECT_EQ("nil nil", eval("return tostring(ccs.ProcessBase) .. ' ' .. tostring(ccs.Tween:create(ccs.Bone:create()).retain)"));
}

TEST_F(ArmatureBindingsTest, ScriptsReadBonesDisplaysAndDetectors)
{
    run("armature = ccs.Armature:create('three') bones = armature:getBoneDic() "
        "for name, bone in pairs(bones) do note(name .. '=' .. tolua.type(bone)) end");
    // Sorted first because pairs may visit the bones in a different order from run to run.
    EXPECT_EQ("arm=ccs.Bone hand=ccs.Bone root=ccs.Bone",
              eval("table.sort(log) return table.concat(log, ' ')"));
    run("root = armature:getBone('root') root:changeDisplayWithIndex(0, false)");
    EXPECT_EQ("ccs.Skin", eval("return tolua.type(root:getDisplayRenderNode())"));
    // The length operator alone would miss keys that are not list indexes: {x = 1} has length 0,
    // but next finds x and the sum becomes 1. Only an empty table gives 0.
    EXPECT_EQ("0", eval("local t = root:getDisplayManager():getDecorativeDisplayList() return #t + (next(t) and 1 or 0)"));
    EXPECT_EQ("nil", eval("return tostring(root:getColliderDetector())"));
    // A bone leaves its parent bone only with the flag; without it nothing happens.
    EXPECT_EQ("0 true", eval("local hand = armature:getBone('hand') "
                             "return select('#', hand:removeFromParent()) .. ' ' .. tostring(hand:getParentBone() ~= nil)"));
    // Reads the flag at the start, after true and after nil: a nil argument counts as false, so it
    // clears the flag set just before.
    EXPECT_EQ("false true false",
              eval("local b = armature:getBone('arm') local r = {tostring(b:getIgnoreMovementBoneData())} "
                   "b:setIgnoreMovementBoneData(true) r[2] = tostring(b:getIgnoreMovementBoneData()) "
                   "b:setIgnoreMovementBoneData(nil) r[3] = tostring(b:getIgnoreMovementBoneData()) "
                   "return table.concat(r, ' ')"));
}

TEST_F(ArmatureBindingsTest, MovementAndFrameFunctionsGetTheirValues)
{
    // The armature has no parent to own it, so the script retains it and releases it at the end.
    run("armature = ccs.Armature:create('three') armature:retain() animation = armature:getAnimation() "
        "animation:setMovementEventCallFunc(function(a, kind, id) "
        "  note('movement ' .. tolua.type(a) .. ' ' .. kind .. ' ' .. id) end) "
        "animation:setFrameEventCallFunc(function(bone, name, origin, current) "
        "  note('frame ' .. tolua.type(bone) .. ' ' .. name .. ' ' .. origin .. ' ' .. current) end) "
        "animation:play('walk') armature:update(1 / 60)");
    // Both callbacks arrive within the single update, the frame event ahead of the movement event.
    // The zeros after "step" are the origin and current frame; the one after ccs.Armature is the
    // kind of movement event.
    EXPECT_EQ("frame ccs.Bone step 0 0 movement ccs.Armature 0 walk", logged());
    run("armature:release()");
}

TEST_F(ArmatureBindingsTest, ASecondFunctionReplacesTheFirst)
{
    // Had both functions stayed registered, the log would read "first second".
    run("armature = ccs.Armature:create('three') armature:retain() animation = armature:getAnimation() "
        "animation:setMovementEventCallFunc(function() note('first') end) "
        "animation:setMovementEventCallFunc(function() note('second') end) "
        "animation:play('walk') armature:update(1 / 60)");
    EXPECT_EQ("second", logged());
    run("armature:release()");
}

TEST_F(ArmatureBindingsTest, CallbacksMayRemoveTheArmatureAndReplaceThemselves)
{
    // Each callback destroys what it is being called for: the frame function removes its own bone,
    // the movement function takes the armature from its parent, and both replace themselves while
    // still running. Clearing the global and collecting garbage then drops the script's reference
    // to the armature.
    run("parent = cc.Node:create() parent:retain() armature = ccs.Armature:create('three') parent:addChild(armature) "
        "animation = armature:getAnimation() "
        "animation:setFrameEventCallFunc(function(bone) note('frame') armature:removeBone(bone, true) "
        "  animation:setFrameEventCallFunc(function() note('later') end) end) "
        "animation:setMovementEventCallFunc(function(a) note('movement') a:removeFromParent() "
        "  animation:setMovementEventCallFunc(function() end) end) "
        "animation:play('walk') armature:update(1 / 60) armature = nil collectgarbage()");
    // Drops the pool's references now, so that objects die before the checks and not in TearDown.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // "later" is absent because the replacement is set after the only frame event has been
    // delivered.
    EXPECT_EQ("frame movement", logged());
    EXPECT_EQ("0", eval("return parent:getChildrenCount()"));
    run("parent:release()");
}

TEST_F(ArmatureBindingsTest, NilWhereAnObjectIsNeededCallsNothing)
{
    // select('#', ...) counts returned values, so 0 means the call returned nothing at all; a
    // returned nil would count as 1. The last case uses a real tween and passes nil only as the
    // movement data.
    EXPECT_EQ("0 0 0 0 0",
              eval("local a = ccs.Armature:create('three') "
                   "return select('#', a:addBone(nil, '')) .. ' ' .. select('#', a:setAnimation(nil)) .. ' ' .. "
                   "select('#', ccs.Tween:create(nil)) .. ' ' .. select('#', ccs.ArmatureAnimation:create(nil)) .. ' ' .. "
                   "select('#', ccs.Tween:create(ccs.Bone:create()):play(nil, 0, 0, 0, 0))"));
    // Setting nil leaves the earlier animation in place, and the same object is read back.
    EXPECT_EQ("true", eval("local a = ccs.Armature:create('three') local animation = a:getAnimation() "
                           "a:setAnimation(nil) return a:getAnimation() == animation"));
}

// Every function of the runtime classes, on objects made by create and by new, with nothing,
// numbers, text, tables and unrelated objects: nothing may crash.
TEST_F(ArmatureBindingsTest, EveryFunctionTakesEveryArgumentOnCreatedAndNewObjects)
{
    // values.n is spelled out because the list starts with nil, which makes its length unreliable;
    // unpack gets an explicit count for the same reason, so count 3 with nil really passes three
    // nils. Each function gets 6 counts times 13 values, 78 calls, with one value repeated in
    // every position. pcall swallows Lua errors, so only a crash or a hang fails the test. retain
    // and release are skipped because unmatched calls would upset the reference counts. Objects
    // are reused, so later calls meet the state earlier ones left.
    EXPECT_EQ("done", eval(R"(
local objects = {
    {'Armature', ccs.Armature:create('three')}, {'Armature', ccs.Armature:new()},
    {'Bone', ccs.Armature:create('three'):getBone('root')}, {'Bone', ccs.Bone:new()},
    {'Tween', ccs.Tween:new()}, {'ArmatureAnimation', ccs.ArmatureAnimation:new()},
    {'ArmatureAnimation', ccs.Armature:create('three'):getAnimation()},
    {'DisplayManager', ccs.DisplayManager:new()}, {'Skin', ccs.Skin:new()}, {'Skin', ccs.Skin:create()},
    {'BatchNode', ccs.BatchNode:create()},
}
local values = {n = 13, nil, 1, -1, 0 / 0, math.huge, 'x', '', true, {}, {'walk'}, cc.Node:create(),
                ccs.Bone:create('b'), ccs.Armature:create('three')}
local skip = {release = true, retain = true}
for _, entry in ipairs(objects) do
    local className, object = entry[1], entry[2]
    for name, f in pairs(ccs[className]) do
        if type(f) == 'function' and name:sub(1, 2) ~= '__' and not skip[name] then
            for count = 0, 5 do
                for v = 1, values.n do
                    local args = {}
                    for i = 1, count do args[i] = values[v] end
                    pcall(f, object, unpack(args, 1, count))
                end
            end
        end
    end
end
return 'done'
)"));
    // Destroying the objects after all those calls is part of the check, so it happens inside the
    // test body.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
} // namespace tesmo::test
