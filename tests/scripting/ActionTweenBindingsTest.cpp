// A tween on a node that takes none changes nothing and says so once per kind of node, on the real
// Lua stack; a node that takes one moves to the tween's values.

#include "scripting/ActionScriptTest.h"

#include "extensions/ScrollView.h"
#include "platform/FileFixtures.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A kind of target, the value a tween of `key` from 1 to 3 names, read back by `read`, and what it
// reads before, half-way and at the end. A kind that takes no tween is named by its class.
struct Target
{
    const char* make;
    const char* key;
    const char* read;
    const char* values;
    const char* kind;
};

const Target kTargets[] = {
    {"cc.Sprite:create()", "scale", "getScale", "1 1 1", "tesmo::Sprite"},
    {"cc.Sprite3D:create(folder .. 'triangle.obj')", "rotation", "getRotation", "0 0 0", "tesmo::Sprite3D"},
    {"cc.Label:create()", "opacity", "getOpacity", "255 255 255", "tesmo::Label"},
    {"cc.LayerColor:create({r = 0, g = 0, b = 0, a = 128})", "opacity", "getOpacity", "128 128 128",
     "tesmo::LayerColor"},
    {"cc.Node:create()", "scale", "getScale", "1 1 1", "tesmo::Node"},
    // Its zoom scale, whatever the key.
    {"(function() zoomable:setZoomScale(1) return zoomable end)()", "zoomScale", "getZoomScale", "1 2 3",
     nullptr},
};

class ActionTweenBindingsTest : public ActionScriptTest
{
protected:
    void SetUp() override
    {
        ActionScriptTest::SetUp();
        testing::writeBytes(models / "triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        run("folder = '" + models.path() + "'");
        // A scroll view zooms only between its smallest and largest scale, which scripts cannot set.
        zoomable = extension::ScrollView::create(Size(100.0f, 100.0f));
        zoomable->retain();
        zoomable->setMinScale(0.5f);
        zoomable->setMaxScale(4.0f);
        object_to_luaval(L, "cc.ScrollView", zoomable);
        lua_setglobal(L, "zoomable");
        run(R"(
function tweened(target, key, read)
    local values = {target[read](target)}
    manager:addAction(cc.ActionTween:create(1, key, 1, 3), target, false)
    manager:update(0)
    manager:update(0.5)
    values[#values + 1] = target[read](target)
    manager:update(0.5)
    values[#values + 1] = target[read](target)
    return table.concat(values, ' ')
end
)");
    }

    void TearDown() override
    {
        run("zoomable = nil");
        zoomable->release();
        ActionScriptTest::TearDown();
    }

    // The values the target reads before, half-way and at the end of a tween of its key, and what
    // the tween logged.
    std::string tween(const Target& target, const char* key, std::string* logged)
    {
        ::testing::internal::CaptureStdout();
        const std::string values =
            eval(std::string("return tweened(") + target.make + ", '" + key + "', '" + target.read + "')");
        *logged += ::testing::internal::GetCapturedStdout();
        endFrame();
        return values;
    }

    testing::TempFolder models;
    extension::ScrollView* zoomable = nullptr;
};

// Three rounds over every kind: the first tween of its own key, then of another key each round (a
// key that other kinds tween too). Every kind that takes no tween is named in one line in all.
TEST_F(ActionTweenBindingsTest, ATargetThatTakesNoTweenKeepsItsValuesAndIsNamedOncePerKind)
{
    const char* const otherKeys[] = {"scale", "opacity", "width"};
    std::string logged;
    for (const char* roundKey : otherKeys)
    {
        for (const Target& target : kTargets)
        {
            SCOPED_TRACE(target.make);
            EXPECT_EQ(tween(target, target.key, &logged), target.values);
            EXPECT_EQ(tween(target, roundKey, &logged), target.values);
        }
    }
    for (const Target& target : kTargets)
    {
        if (target.kind == nullptr)
            continue;
        SCOPED_TRACE(target.kind);
        EXPECT_EQ(occurrences(logged, std::string("ActionTween: a ") + target.kind + " takes no tween"), 1u)
            << logged;
    }
    EXPECT_EQ(occurrences(logged, "ActionTween:"), 5u) << logged;
    EXPECT_NE(
        logged.find("tesmo: ActionTween: a tesmo::Sprite takes no tween, so \"scale\" and every other key "
                    "leave it as it is; a scroll view (its zoom scale) and a switch's sprite (its slider) "
                    "take one\n"),
        std::string::npos)
        << logged;
}

} // namespace
} // namespace tesmo::test
