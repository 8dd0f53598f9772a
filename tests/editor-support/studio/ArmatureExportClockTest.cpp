// Clock numbers of an export that are not finite (or beyond the float range), read by each reader
// and played under speed scale 2: every movement still completes with its events, and the bones'
// matrices stay finite.

#include "editor-support/studio/ArmatureFixtures.h"
#include "editor-support/studio/ArmatureRuntimeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using studio::Armature;
using studio::Bone;

// Two bones, "body" above "arm", and two movements of ten frames blended in over two: "once"
// and "loop". Each track has key frames at 0, 5 (event "hit") and 9 and the given delay text;
// each movement (binary, JSON) or track (XML) the given scale text.
struct ClockExportTexts
{
    // Kept as text, not as a number, so that "nan" or "1e300" reaches the written document
    // unchanged.
    std::string scale;
    std::string delay;
};

// Builds the XML form from the inside out: tracks go into movements, and these into the animation,
// which carries the same name as the armature.
std::string clockXml(const std::string& name, const ClockExportTexts& texts)
{
    auto track = [&](const char* bone) {
        // The frames carry durations instead of indices: 5, 4 and 1 place them at 0, 5 and 9 and
        // add up to the ten frames of the movement. Each x equals the frame's start.
        return std::string("<b name=\"") + bone + "\" sc=\"" + texts.scale + "\" dl=\"" + texts.delay +
               "\"><f x=\"0\" dr=\"5\"/><f x=\"5\" dr=\"4\" evt=\"hit\"/><f x=\"9\" dr=\"1\"/></b>";
    };
    auto movement = [&](const char* movementName, int loop) {
        return std::string("<mov name=\"") + movementName + "\" dr=\"10\" to=\"2\" drTW=\"10\" lp=\"" +
               std::to_string(loop) + "\">" + track("body") + track("arm") + "</mov>";
    };
    return "<skeleton version=\"1.5\"><armatures><armature name=\"" + name +
           "\"><b name=\"body\"><d name=\"body.png\"/></b><b name=\"arm\" parent=\"body\"><d name=\"arm.png\"/></b>"
           "</armature></armatures><animations><animation name=\"" +
           name + "\">" + movement("once", 0) + movement("loop", 1) + "</animation></animations></skeleton>";
}

// Gives the same skeleton and movements as clockXml, but as a member tree, so that one description
// serves both the JSON and the binary reader.
ExportNode clockExport(const std::string& name, const ClockExportTexts& texts)
{
    auto frame = [](int frameIndex, const std::string& event) {
        // Here the position in time is given outright by "fi", with x set to the same number,
        // where the XML form relies on durations.
        return EN::object("", {EN::number("x", std::to_string(frameIndex)), EN::number("fi", std::to_string(frameIndex)),
                               EN::number("dI", "0"), EN::string("evt", event)});
    };
    auto track = [&](const char* bone) {
        return EN::object("", {EN::string("name", bone), EN::number("dl", texts.delay),
                               EN::array("frame_data", {frame(0, ""), frame(5, "hit"), frame(9, "")})});
    };
    auto movement = [&](const char* movementName, bool loop) {
        return EN::object("", {EN::string("name", movementName), EN::number("dr", "10"), EN::number("to", "2"),
                               EN::number("drTW", "10"), EN::flag("lp", loop), EN::number("sc", texts.scale),
                               EN::array("mov_bone_data", {track("body"), track("arm")})});
    };
    auto bone = [](const char* boneName, const char* parent, const char* display) {
        return EN::object("", {EN::string("name", boneName), EN::string("parent", parent),
                               EN::array("display_data", {EN::object("", {EN::string("name", display),
                                                                          EN::number("displayType", "0")})})});
    };
    // Armature and animation share one name, which is what lets the test create the armature by
    // that name and find both movements on it.
    return EN::object(
        "", {EN::array("armature_data",
                       {EN::object("", {EN::string("__type", "ArmatureData"), EN::number("version", "0.5"),
                                        EN::string("name", name),
                                        EN::array("bone_data", {bone("body", "", "body.png"),
                                                                bone("arm", "body", "arm.png")})})}),
             EN::array("animation_data",
                       {EN::object("", {EN::string("name", name),
                                        EN::array("mov_data", {movement("once", false), movement("loop", true)})})})});
}

class ArmatureExportClock : public ArmatureFiles
{
protected:
    void TearDown() override
    {
        // The pool is drained first, so that objects waiting there are released before the base
        // fixture takes down its own state.
        drainPool();
        ArmatureFiles::TearDown();
    }
};

TEST_F(ArmatureExportClock, MovementsCompleteWithTheirEventsAndBonesStayFinite)
{
    addFrames({"body.png", "arm.png"});
    struct Case
    {
        const char* what;
        std::string file;
        // Writes the export under the given file name; the name argument becomes that of the
        // armature and its animation.
        std::function<void(const std::string& file, const std::string& name)> write;
    };
    const ClockExportTexts nan{"nan", "nan"};
    const Case cases[] = {
        {"XML: track scale and delay of nan", "xml_clock.xml",
         [&](const std::string& file, const std::string& name) { writeText(file, clockXml(name, nan)); }},
        {"binary: movement scale and track delay of nan", "csb_clock.csb",
         [&](const std::string& file, const std::string& name) { writeBytes(file, csbFileOf(clockExport(name, nan))); }},
        {"JSON: movement scale of 1e300", "json_clock.ExportJson",
         [&](const std::string& file, const std::string& name) {
             // A bare nan is no JSON number, so this case uses 1e300 instead, which is valid JSON
             // and fits a double but lies far beyond the largest float, about 3.4e38. The delay
             // stays an ordinary 0.
             writeText(file, jsonOf(clockExport(name, {"1e300", "0"})));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The stem names the armature, so "xml_clock.xml" gives "xml_clock". The stems differ
        // between cases, so a case cannot pass by finding the armature of an earlier one.
        const std::string name = c.file.substr(0, c.file.find('.'));
        c.write(c.file, name);
        manager()->addArmatureFileInfo(c.file);
        Armature* armature = Armature::create(name);
        ASSERT_NE(nullptr, armature);
        studio::ArmatureAnimation* animation = armature->getAnimation();
        ASSERT_EQ(2, animation->getMovementCount());
        std::vector<std::string> movements;
        int hits = 0;
        animation->setMovementEventCallFunc([&](Armature*, studio::MovementEventType type, const std::string& id) {
            // The event type goes in front as its number: 0 for the start, 1 for completion, 2 for
            // the end of a loop pass. The callbacks capture locals of this pass by reference, so
            // the armature must not be updated once the pass is over.
            movements.push_back(std::to_string(type) + ":" + id);
        });
        animation->setFrameEventCallFunc([&](Bone*, const std::string& event, int, int) { hits += event == "hit"; });
        animation->setSpeedScale(2.0f);

        // Clears both logs before play, so that the start event is kept whichever call raises it.
        // The 40 steps make two thirds of a second, doubled by the speed scale, which leaves a
        // ten-frame movement time to finish and a looping one time to come round again.
        auto play = [&](const char* movement) {
            movements.clear();
            hits = 0;
            animation->play(movement);
            for (int frame = 0; frame < 40; ++frame)
            {
                armature->update(1.0f / 60.0f);
                for (const auto& entry : armature->getBoneDic())
                {
                    // A failure here leaves just the lambda, not the test, so the checks after
                    // play still run.
                    ASSERT_TRUE(finiteMatrix(entry.second->getNodeToArmatureTransform()))
                        << movement << " " << entry.first << " frame " << frame;
                }
            }
        };

        play("once");
        // The exact list also shows that a movement without looping completes once and raises no
        // loop event.
        EXPECT_EQ((std::vector<std::string>{"0:once", "1:once"}), movements);
        // One event per track: both bones pass their "hit" key frame once.
        EXPECT_EQ(2, hits);

        play("loop");
        // One start and at least two loop ends are needed; the assert also guards front() and
        // begin() + 1 below.
        ASSERT_GE(movements.size(), 3u);
        EXPECT_EQ("0:loop", movements.front());
        EXPECT_TRUE(std::all_of(movements.begin() + 1, movements.end(),
                                [](const std::string& event) { return event == "2:loop"; }));
        // Two passes with two bones make 4 hits; a pass still under way at the last step may add
        // more.
        EXPECT_GE(hits, 4);
    }
}

} // namespace
} // namespace tesmo::test
