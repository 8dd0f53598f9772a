/*
 * Checks what the armature readers put into the registry for a given document, fed as text or
 * bytes straight to DataReaderHelper instead of through resource files. A test builds a document,
 * passes it to readJson or readBinary, and looks the result up by name in the shared registry.
 * Some tests feed one document in both forms and expect the same outcome; others pin down rules of
 * the binary form alone. Tests that read several documents under the same names destroy the
 * registry after each, so that no earlier value can answer a later check.
 */
#include "editor-support/studio/ArmatureFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

using namespace studio;

void readJson(const std::string& text)
{
    DataInfo dataInfo;
    dataInfo.filename = "t.json";
    // Reading finishes within the call: the tests look into the registry as soon as this returns,
    // and dataInfo ends with it.
    DataReaderHelper::addDataFromJsonCache(text, &dataInfo);
}

void readBinary(const std::vector<unsigned char>& bytes)
{
    DataInfo dataInfo;
    dataInfo.filename = "t.csb";
    DataReaderHelper::addDataFromBinaryCache(bytes.data(), bytes.size(), &dataInfo);
}

class ArmatureJson : public ::testing::Test
{
protected:
    void TearDown() override { ArmatureDataManager::destroyInstance(); }

    static ArmatureDataManager* registry() { return ArmatureDataManager::getInstance(); }
    static MovementBoneData* track(const char* animation, const char* movement, const char* bone)
    {
        // Each lookup is followed without a null check, so a test may name only an animation,
        // movement and bone that its document holds.
        return registry()->getAnimationData(animation)->getMovement(movement)->getMovementBoneData(bone);
    }
};

TEST_F(ArmatureJson, ContentScaleMultipliesPositionsOnly)
{
    // Read with version 0.5 and content scale 2. The positions of bone, skin and frame are
    // expected with the factor applied; pivot, size and contour points are expected without it.
    readJson(jsonOf(heroExport("hero", {"walk"}, "0.5", "2")));
    BoneData* body = registry()->getArmatureData("hero")->getBoneData("body");
    EXPECT_EQ(body->x, 6.0f);
    EXPECT_EQ(body->y, 8.0f);
    EXPECT_EQ(static_cast<SpriteDisplayData*>(body->getDisplayData(0))->skinData.x, 10.0f);
    EXPECT_EQ(track("hero", "walk", "arm")->getFrameData(1)->x, 14.0f);
    TextureData* texture = registry()->getTextureData("hero_arm");
    EXPECT_EQ(texture->pivotX, 0.5f);
    EXPECT_EQ(texture->pivotY, 0.25f);
    EXPECT_EQ(texture->width, 20.0f);
    // Listed from the last: A, B stored as B, A.
    EXPECT_EQ(texture->getContourData(0)->vertexList, (std::vector<Vec2>{{3, 4}, {1, 2}}));
}

TEST_F(ArmatureJson, OlderVersionsAccumulateDurationsAndCloseTheirTracks)
{
    // dr and fi give different positions, so the result shows which was read. Version 0.2 sums dr:
    // the frames start at 0 and 4, and a closing frame at 4 + 6 = 10 repeats the last one's x of
    // 2. Version 0.5 places the last frame at its fi of 9, leaves its duration at 1 despite the dr
    // of 6, and adds no closing frame.
    const std::string frames = R"("frame_data":[{"dr":4,"fi":7,"x":1},{"dr":6,"fi":9,"x":2}])";
    for (const char* version : {"0.2", "0.5"})
    {
        readJson(std::string(R"({"armature_data":[{"name":"a","version":)") + version +
                 R"(}],"animation_data":[{"name":"a","mov_data":[{"name":"m","mov_bone_data":[{"name":"b",)" + frames +
                 "}]}]}]}");
        MovementBoneData* bone = track("a", "m", "b");
        SCOPED_TRACE(version);
        if (std::string(version) == "0.2")
        {
            ASSERT_EQ(bone->frameList.size(), 3u);
            EXPECT_EQ(bone->getFrameData(1)->frameID, 4);
            EXPECT_EQ(bone->getFrameData(1)->duration, 6);
            EXPECT_EQ(bone->getFrameData(2)->frameID, 10);
            EXPECT_EQ(bone->getFrameData(2)->x, 2.0f);
            EXPECT_EQ(bone->duration, 10.0f);
        }
        else
        {
            ASSERT_EQ(bone->frameList.size(), 2u);
            EXPECT_EQ(bone->getFrameData(1)->frameID, 9);
            EXPECT_EQ(bone->getFrameData(1)->duration, 1);
        }
        ArmatureDataManager::destroyInstance();
    }
}

TEST_F(ArmatureJson, MembersTakeTheirDefaultsAndKinds)
{
    // The byte-order mark stands in an ordinary literal because a raw string would keep its
    // escapes as plain text; the two adjacent literals are joined into one.
    readJson("\xEF\xBB\xBF" R"({"armature_data":[{"name":"a","version":1.1,"bone_data":[{"name":"b",
        "color":{"r":10,"a":20},
        "display_data":[{"displayType":3,"name":"x.png"},{"displayType":0,"name":"s.png","skin_data":[]},
                        {"displayType":2,"plist":"fire.plist"}]}]}],
      "animation_data":[{"name":"a","mov_data":[{"name":"nodr","sc":3},{"name":"withdr","dr":5,"sc":3},
        {"name":"eased","lp":false,"mov_bone_data":[{"name":"b","frame_data":[{"twEP":[0.1,0.2],"tweenFrame":false}]}]}]}]})");
    BoneData* bone = registry()->getArmatureData("a")->getBoneData("b");
    ASSERT_NE(bone, nullptr) << "a byte-order mark is skipped";
    EXPECT_TRUE(bone->isUseColorInfo);
    EXPECT_EQ(bone->r, 10);
    EXPECT_EQ(bone->g, 255);
    EXPECT_EQ(bone->a, 20);
    // Type 3 has no display kind of its own. The bone still gets a sprite display, so the indexes
    // of the following displays hold, but the name "x.png" is not taken.
    DisplayData* unknown = bone->getDisplayData(0);
    EXPECT_NE(dynamic_cast<SpriteDisplayData*>(unknown), nullptr);
    EXPECT_EQ(unknown->displayType, 3);
    EXPECT_EQ(unknown->displayName, "");
    // An empty skin_data array leaves the skin at its defaults, scale 1 and position 0.
    auto* emptySkin = static_cast<SpriteDisplayData*>(bone->getDisplayData(1));
    EXPECT_EQ(emptySkin->skinData.scaleX, 1.0f);
    EXPECT_EQ(emptySkin->skinData.x, 0.0f);
    // A display of type 2 takes its name from plist rather than from name.
    EXPECT_EQ(bone->getDisplayData(2)->displayName, "fire.plist");
    EXPECT_EQ(bone->getDisplayData(3), nullptr);

    AnimationData* animation = registry()->getAnimationData("a");
    // sc counts only beside dr: both movements give 3, but the one without dr keeps a scale of 1.
    EXPECT_EQ(animation->getMovement("nodr")->scale, 1.0f);
    EXPECT_EQ(animation->getMovement("withdr")->scale, 3.0f);
    EXPECT_TRUE(animation->getMovement("nodr")->loop);
    EXPECT_FALSE(animation->getMovement("eased")->loop);
    FrameData* frame = track("a", "eased", "b")->getFrameData(0);
    // A wrong count ends the test here, before the two parameters are read by index.
    ASSERT_EQ(frame->easingParamNumber, 2);
    EXPECT_FLOAT_EQ(frame->easingParams[0], 0.1f);
    EXPECT_FLOAT_EQ(frame->easingParams[1], 0.2f);
    EXPECT_FALSE(frame->isTween);
    EXPECT_EQ(frame->blendFunc, tesmo::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"nodr", "withdr", "eased"}));
}

TEST_F(ArmatureJson, AnUnreadableDocumentLoadsNothing)
{
    // The text breaks off after a comma with the outer object still open. Armature "a" is complete
    // by then, yet it must not be registered: a document loads whole or not at all.
    readJson(R"({"armature_data":[{"name":"a"}],)");
    EXPECT_TRUE(registry()->getArmatureDatas().empty());
}

TEST_F(ArmatureJson, TheBinaryFormGivesTheSameRegistry)
{
    // The versions follow different frame rules: 0.2 places frames by summed durations, 0.5 by
    // their index. 1.1 lies past the point where binary frames stop taking their colour from the
    // first child.
    for (const char* version : {"0.2", "0.5", "1.1"})
    {
        SCOPED_TRACE(version);
        const ExportNode hero = heroExport("hero", {"walk", "run"}, version, "2");
        readJson(jsonOf(hero));
        const std::string fromJson = registryDump();
        ArmatureDataManager::destroyInstance();
        readBinary(csbFileOf(hero));
        EXPECT_EQ(registryDump(), fromJson);
        // Two empty dumps would be equal as well; finding the second movement shows that the load
        // filled the registry.
        EXPECT_NE(fromJson.find("movement hero/run"), std::string::npos);
        ArmatureDataManager::destroyInstance();
    }
}

// A binary export of one armature node (by position) and one movement of the given members.
std::vector<unsigned char> binaryExport(std::vector<CsbTreeNode> armature, std::vector<CsbTreeNode> movement,
                                        std::vector<CsbTreeNode> frame)
{
    const CsbTreeNode root = CsbTreeNode::object(
        "Root",
        {CsbTreeNode::array("armature_data", {CsbTreeNode::object("ArmatureData", std::move(armature))}),
         CsbTreeNode::array(
             "animation_data",
             {CsbTreeNode::object(
                 "AnimationData",
                 {CsbTreeNode::attribute("name", 'S', "anim"),
                  CsbTreeNode::array(
                      "mov_data",
                      {CsbTreeNode::object(
                          "MovementData",
                          [&] {
                              // The bone track goes after the caller's members. The lambda runs
                              // while the tree is being built and changes this function's own copy
                              // of movement, so the caller's list stays as it was.
                              movement.push_back(CsbTreeNode::array(
                                  "mov_bone_data",
                                  {CsbTreeNode::object("MovementBoneData",
                                                       {CsbTreeNode::attribute("name", 'S', "b"),
                                                        CsbTreeNode::array("frame_data",
                                                                           {CsbTreeNode::object("FrameData", frame)})})}));
                              return movement;
                          }())})})})});
    return CsbWriter(root).file(false);
}

TEST_F(ArmatureJson, BinaryValuesFollowTheirOwnRules)
{
    struct Case
    {
        const char* what;
        const char* tweenFrame; // null: no member
        const char* loop;
        bool tween;
        bool loops;
    };
    // Only the text "1" reads as true: "01" is false although it is the number one, and so is
    // "true". An empty value counts as missing and leaves the default, which is true for both
    // members.
    const Case cases[] = {
        {"0 and true", "0", "true", false, false},
        {"no value", "", "", true, true},
        {"01", "01", "01", false, false},
        {"1", "1", "1", true, true},
    };
    for (const Case& c : cases)
    {
        // The armature is read by position: its version comes from the second child, here called
        // v, and its name from the third, here called label.
        readBinary(binaryExport(
            {CsbTreeNode::attribute("first", 'S', "x"), CsbTreeNode::attribute("v", 'T', "0.5"),
             CsbTreeNode::attribute("label", 'S', "named")},
            {CsbTreeNode::attribute("name", 'S', "m"), CsbTreeNode::attribute("lp", 'S', c.loop)},
            {CsbTreeNode::attribute("tweenFrame", 'S', c.tweenFrame)}));
        SCOPED_TRACE(c.what);
        ASSERT_NE(registry()->getArmatureData("named"), nullptr) << "the name comes from the third child";
        EXPECT_FLOAT_EQ(registry()->getArmatureData("named")->dataVersion, 0.5f);
        EXPECT_TRUE(registry()->getArmatureData("named")->boneDataDic.empty());
        EXPECT_EQ(registry()->getAnimationData("anim")->getMovement("m")->loop, c.loops);
        EXPECT_EQ(track("anim", "m", "b")->getFrameData(0)->isTween, c.tween);
        ArmatureDataManager::destroyInstance();
    }
}

TEST_F(ArmatureJson, NumbersNoTransformCanTakeAreReadAsMissing)
{
    struct Case
    {
        const char* value;
        bool binaryOnly;
    };
    // The largest float is about 3.4e38, so 3.5e38 is just beyond it and 1e99 and -1e300 far
    // beyond. JSON has no number spelled inf or nan, so those two are tried in the binary form
    // alone.
    const Case cases[] = {{"1e99", false}, {"-1e300", false}, {"3.5e38", false}, {"inf", true}, {"nan", true}};
    for (const Case& c : cases)
    {
        // Puts the value into all six transform members, followed by what the caller adds. The
        // same shape serves as bone, skin and frame, so each place that reads a transform is
        // tried.
        auto node = [&](std::vector<ExportNode> extra) {
            std::vector<ExportNode> members{EN::number("x", c.value), EN::number("y", c.value), EN::number("kX", c.value),
                                            EN::number("kY", c.value), EN::number("cX", c.value), EN::number("cY", c.value)};
            members.insert(members.end(), extra.begin(), extra.end());
            return EN::object("", std::move(members));
        };
        const ExportNode skin = node({});
        // The armature's members keep the order __type, version, name, because the binary reader
        // finds version and name as second and third child.
        const ExportNode document = EN::object(
            "",
            {EN::array("armature_data",
                       {EN::object("", {EN::string("__type", "ArmatureData"), EN::number("version", "0.5"), EN::string("name", "a"),
                                        EN::array("bone_data",
                                                  {node({EN::string("name", "b"),
                                                         EN::array("display_data",
                                                                   {EN::object("", {EN::string("name", "b.png"), EN::number("displayType", "0"),
                                                                                    EN::array("skin_data", {skin})})})})})})}),
             EN::array("animation_data",
                       {EN::object("", {EN::string("name", "a"),
                                        EN::array("mov_data",
                                                  {EN::object("", {EN::string("name", "m"), EN::number("dr", "10"),
                                                                   EN::array("mov_bone_data",
                                                                             {EN::object("", {EN::string("name", "b"),
                                                                                              EN::array("frame_data",
                                                                                                        {node({EN::number("fi", "0")})})})})})})})})});
        for (bool binary : {false, true})
        {
            if (!binary && c.binaryOnly)
                continue;
            SCOPED_TRACE(std::string(c.value) + (binary ? " binary" : " JSON"));
            if (binary)
                readBinary(csbFileOf(document));
            else
                readJson(jsonOf(document));
            const BoneData* bone = registry()->getArmatureData("a")->getBoneData("b");
            ASSERT_NE(nullptr, bone);
            const auto* display = dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(0));
            ASSERT_NE(nullptr, display);
            const BaseData& skinData = display->skinData;
            const FrameData* frame = track("a", "m", "b")->getFrameData(0);
            for (const BaseData* read : {static_cast<const BaseData*>(bone), &skinData, static_cast<const BaseData*>(frame)})
                expectTransformDefaults(*read);
            ArmatureDataManager::destroyInstance();
        }
    }
}

TEST_F(ArmatureJson, OlderBinaryFramesTakeTheirColourFromTheirFirstChild)
{
    // The colour object is the first child and x the second. Version 1.0 takes that first child as
    // colour, so r becomes 20; 1.1 does not, so r stays 255 and the flag unset. x is read as 3
    // either way.
    const std::vector<CsbTreeNode> colour = {
        CsbTreeNode::object("Rgba", {CsbTreeNode::attribute("a", 'T', "10"), CsbTreeNode::attribute("r", 'T', "20"),
                                     CsbTreeNode::attribute("g", 'T', "30"), CsbTreeNode::attribute("b", 'T', "40")}),
        CsbTreeNode::attribute("x", 'T', "3")};
    for (const char* version : {"1.0", "1.1"})
    {
        readBinary(binaryExport({CsbTreeNode::attribute("first", 'S', "x"), CsbTreeNode::attribute("v", 'T', version),
                                 CsbTreeNode::attribute("name", 'S', "a")},
                                {CsbTreeNode::attribute("name", 'S', "m")}, colour));
        FrameData* frame = track("anim", "m", "b")->getFrameData(0);
        const bool older = std::string(version) == "1.0";
        EXPECT_EQ(frame->isUseColorInfo, older) << version;
        EXPECT_EQ(frame->r, older ? 20 : 255) << version;
        EXPECT_EQ(frame->x, 3.0f);
        ArmatureDataManager::destroyInstance();
    }
}


TEST_F(ArmatureJson, AnimationsFollowTheLastArmaturesVersion)
{
    readJson(R"({"armature_data":[{"name":"old","version":0.2},{"name":"new","version":0.5}],
        "animation_data":[{"name":"old","mov_data":[{"name":"m","mov_bone_data":[{"name":"b",
        "frame_data":[{"fi":7,"dr":3}]}]}]}]})");
    // Armature "old" says 0.2, but "new" comes last with 0.5, and that version governs the
    // animation of "old". The frame therefore sits at its fi of 7 with duration 1. By the 0.2 rule
    // it would start at 0 with duration 3, and a closing frame would follow at 3.
    MovementBoneData* bone = track("old", "m", "b");
    ASSERT_EQ(bone->frameList.size(), 1u);
    EXPECT_EQ(bone->getFrameData(0)->frameID, 7);
    EXPECT_EQ(bone->getFrameData(0)->duration, 1);
}

} // namespace
} // namespace tesmo::test
