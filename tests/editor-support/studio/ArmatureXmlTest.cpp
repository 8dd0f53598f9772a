/*
 * Loads small XML skeleton documents through DataReaderHelper and checks the armature, animation
 * and texture data that this leaves in ArmatureDataManager. That manager is a singleton, so
 * whatever one load registers stays visible until destroyInstance() runs; the fixture does this in
 * TearDown, and the plain tests do it themselves. The fixture tests share one document and look at
 * different parts of it, while the version tests build a minimal document for each case. Expected
 * values are worked out by hand from the attributes, so changing an attribute means recalculating
 * the checks that read it.
 */
#include "editor-support/studio/ArmatureFixtures.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace studio;

// Radians per degree as a float, so that expected angles carry float rounding like the stored
// fields they are compared with.
constexpr float kDegree = 0.017453292f;

// Reads the document on the calling thread, as a synchronous load of "t.xml" does.
void readXml(const std::string& text)
{
    // The info lives on the stack, which is enough because the tests read their results from the
    // manager once this call has returned.
    DataInfo dataInfo;
    // The name under which the manager files what was loaded; the getRelativeData("t.xml") check
    // depends on it.
    dataInfo.filename = "t.xml";
    DataReaderHelper::addDataFromCache(text, &dataInfo);
}

// Each movement serves its own tests: "walk" the attribute rules and the closing frame, "reach"
// the parent-relative positions, "blend" the blend numbers. The second "body" track in "walk" is a
// deliberate duplicate whose dr of 99 would show up in the frame count or duration if it were
// merged. The texture "flat" has a width of 0 to reach the pivot's division edge case.
const char* const kSkeleton = R"(<skeleton version="1.5">
 <armatures>
  <armature name="hero">
   <b name="body" z="1"><d name="body.png"/></b>
   <b name="arm" parent="body"><d name="arm.png" isArmature="1"/></b>
  </armature>
 </armatures>
 <animations>
  <animation name="hero">
   <mov name="walk" dr="10" to="2" drTW="10" lp="0" twE="2">
    <b name="body" sc="2" dl="0.5">
     <f x="100" y="10" kX="170" kY="90" dr="5" twE="NaN" evt="step"><colorTransform aM="100" a="0"/></f>
     <f x="100" y="0" kX="-170" kY="0" dr="5"/>
    </b>
    <b name="body" dl="0.25"><f dr="99"/></b>
    <b name="arm" dl="-0.2"><f x="1" dr="10"/></b>
   </mov>
   <mov name="reach">
    <b name="body"><f x="100" dr="10"/></b>
    <b name="arm"><f x="110" dr="4"/><f x="120" dr="6"/></b>
   </mov>
   <mov name="blend">
    <b name="body"><f bd="0"/><f bd="3"/><f bd="5"/><f bd="8"/><f bd="4"/><f/></b>
   </mov>
  </animation>
 </animations>
 <TextureAtlas>
  <SubTexture name="arm" pX="10" pY="30" width="20" height="40"><con><con_vt x="1" y="2"/><con_vt x="3" y="4"/></con></SubTexture>
  <SubTexture name="flat" pX="10" pY="30" width="0" height="40"/>
 </TextureAtlas>
</skeleton>)";

// Loads the skeleton afresh for each test and drops the whole manager afterwards, so no test sees
// data from another.
class ArmatureXml : public ::testing::Test
{
protected:
    void SetUp() override { readXml(kSkeleton); }
    void TearDown() override { ArmatureDataManager::destroyInstance(); }

    // Chains its lookups without checking them, so the movement and bone must both exist in
    // kSkeleton under "hero".
    static MovementBoneData* track(const char* movement, const char* bone)
    {
        AnimationData* animation = ArmatureDataManager::getInstance()->getAnimationData("hero");
        return animation->getMovement(movement)->getMovementBoneData(bone);
    }
    // The index counts stored frames, including the closing copy that the reader appends after
    // those written in the document.
    static FrameData* frame(const char* movement, const char* bone, int index)
    {
        return track(movement, bone)->getFrameData(index);
    }
};

TEST_F(ArmatureXml, SkeletonsKeepTheirBonesAndDisplays)
{
    ArmatureData* armature = ArmatureDataManager::getInstance()->getArmatureData("hero");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getBoneData("body")->zOrder, 1);
    EXPECT_EQ(armature->getBoneData("arm")->parentName, "body");
    EXPECT_EQ(armature->getBoneData("body")->getDisplayData(0)->displayType, CS_DISPLAY_SPRITE);
    EXPECT_EQ(armature->getBoneData("arm")->getDisplayData(0)->displayType, CS_DISPLAY_ARMATURE);
    // The display keeps its file name whole, extension included, even where isArmature makes it an
    // armature display.
    EXPECT_EQ(armature->getBoneData("arm")->getDisplayData(0)->displayName, "arm.png");
    EXPECT_EQ(ArmatureDataManager::getInstance()->getRelativeData("t.xml")->animations,
              std::vector<std::string>{"hero"});
}

// Covers the conversions in one table; every field is widened to double so that floats, integers
// and flags share one comparison.
TEST_F(ArmatureXml, AttributesBecomeFieldsByTheExportersRules)
{
    MovementData* walk = ArmatureDataManager::getInstance()->getAnimationData("hero")->getMovement("walk");
    FrameData* first = frame("walk", "body", 0);
    FrameData* second = frame("walk", "body", 1);
    struct Case
    {
        const char* what;
        double actual;
        double expected;
    };
    // Angles are in radians and change sign for skew y only. For the turn case, 170 degrees
    // followed by -170 would tween through 340 degrees; taking a full turn off the earlier one
    // gives -190, leaving a step of 20. The delay of -0.2 is compared with the float literal
    // because the field holds the float nearest to it.
    const Case cases[] = {
        {"kY 90 gives skew y -pi/2", static_cast<double>(first->skewY), 90 * -kDegree},
        {"y 10 gives y -10", static_cast<double>(first->y), -10},
        {"movement twE 2 is stored as 3", static_cast<double>(walk->tweenEasing), 3},
        {"frame twE NaN is stored as 0", static_cast<double>(first->tweenEasing), 0},
        {"dl 0.5 gives delay -0.5", static_cast<double>(track("walk", "body")->delay), -0.5},
        {"dl -0.2 stays", static_cast<double>(track("walk", "arm")->delay), -0.2f},
        {"sc", static_cast<double>(track("walk", "body")->scale), 2},
        {"the earlier of 170 and -170 degrees moves a turn back",
         static_cast<double>(first->skewX), static_cast<float>(static_cast<double>(170 * kDegree) - 2 * 3.141592653589793)},
        {"the later keeps its angle", static_cast<double>(second->skewX), -170 * kDegree},
        {"lp 0", static_cast<double>(walk->loop), 0},
        {"to", static_cast<double>(walk->durationTo), 2},
        {"drTW", static_cast<double>(walk->durationTween), 10},
        {"aM 100 with a 0 gives 254", static_cast<double>(first->a), 254},
        {"no b gives blue 100", static_cast<double>(first->b), 100},
        {"no r gives red 0", static_cast<double>(first->r), 0},
        {"colour flag", static_cast<double>(first->isUseColorInfo), 1},
        {"second frame starts at 5", static_cast<double>(second->frameID), 5},
    };
    // The tolerance absorbs the rounding between float and double arithmetic in the angle rows.
    for (const Case& c : cases)
        EXPECT_NEAR(c.actual, c.expected, 1e-6) << c.what;
    EXPECT_EQ(first->strEvent, "step");
    // A second track of one bone's name is skipped.
    EXPECT_EQ(track("walk", "body")->frameList.size(), 3u);
}

TEST_F(ArmatureXml, EveryTrackEndsWithACopyOfItsLastFrameAtItsDuration)
{
    // The two written frames last 5 each, so the track lasts 10 and holds three frames: those
    // starting at 0 and 5, and the copy at 10.
    MovementBoneData* body = track("walk", "body");
    ASSERT_EQ(body->frameList.size(), 3u);
    EXPECT_EQ(body->duration, 10.0f);
    FrameData* closing = body->getFrameData(2);
    EXPECT_EQ(closing->frameID, 10);
    EXPECT_EQ(closing->skewX, body->getFrameData(1)->skewX);
    // The copy keeps the duration of 5 as well, although it stands at the very end of the track.
    EXPECT_EQ(closing->duration, body->getFrameData(1)->duration);
}

TEST_F(ArmatureXml, FramesAreStoredRelativeToTheParentFrameOfTheirTime)
{
    // The arm's frames at 0 and 4 both lie under the body's one frame (0 to 10) at x 100.
    EXPECT_NEAR(frame("reach", "arm", 0)->x, 10.0f, 1e-4f);
    // The arm's second frame starts at 4, where the first one's duration ends, and 120 less the
    // body's 100 leaves 20.
    EXPECT_NEAR(frame("reach", "arm", 1)->x, 20.0f, 1e-4f);
    // The body has no parent, so its position stays as written.
    EXPECT_NEAR(frame("reach", "body", 0)->x, 100.0f, 1e-4f);
}

TEST_F(ArmatureXml, BlendNumbersGiveTheirFactors)
{
    // In the order of the frames in "blend": bd 0, 3, 5, 8, 4 and none. The last frame shows that
    // a missing number gives the same pair as 0.
    const std::pair<unsigned, unsigned> factors[] = {
        {0x302, 0x303}, {0x306, 0x303}, {1, 0x301}, {0x302, 1}, {1, 0x303}, {0x302, 0x303}};
    for (int i = 0; i < 6; ++i)
    {
        const tesmo::BlendFunc blend = frame("blend", "body", i)->blendFunc;
        EXPECT_EQ(blend.src, factors[i].first) << i;
        EXPECT_EQ(blend.dst, factors[i].second) << i;
    }
}

TEST_F(ArmatureXml, TexturePivotsAreFractionsOfTheirSize)
{
    TextureData* arm = ArmatureDataManager::getInstance()->getTextureData("arm");
    // Pivot x is 10 / 20.
    EXPECT_FLOAT_EQ(arm->pivotX, 0.5f);
    // The vertical pivot is measured from the opposite edge: (40 - 30) / 40 = 0.25.
    EXPECT_FLOAT_EQ(arm->pivotY, 0.25f);
    // The document says 20, but the size only serves to work out the pivot and is not stored in
    // the width field.
    EXPECT_EQ(arm->width, 0.0f);
    ASSERT_EQ(arm->contourDataList.size(), 1u);
    // Contour points have their y negated, as frame positions do, so (3, 4) becomes (3, -4).
    EXPECT_EQ(arm->getContourData(0)->vertexList[1], tesmo::Vec2(3, -4));
    // A width of 0 keeps that pivot at the centre.
    TextureData* flat = ArmatureDataManager::getInstance()->getTextureData("flat");
    EXPECT_EQ(flat->pivotX, 0.5f);
    // The height is still 40, so the vertical pivot is worked out as usual.
    EXPECT_FLOAT_EQ(flat->pivotY, 0.25f);
}

TEST(ArmatureXmlVersions, FromVersionTwoPositionsCarryThePrefix)
{
    // The two attributes carry different numbers, so the result tells which one was read: 7 from
    // the prefixed attribute, 99 from the plain one. The last case writes no version attribute at
    // all and is treated like an old document.
    const std::pair<const char*, float> cases[] = {{"2.0", 7.0f}, {"1.9", 99.0f}, {"", 99.0f}};
    for (const auto& [version, x] : cases)
    {
        readXml(std::string("<s ") + (*version ? std::string("version=\"") + version + "\"" : "") +
                "><animations><animation name=\"a\"><mov name=\"m\"><b name=\"b\">"
                "<f x=\"99\" tesmo_x=\"7\"/></b></mov></animation></animations></s>");
        FrameData* frame =
            ArmatureDataManager::getInstance()->getAnimationData("a")->getMovement("m")->getMovementBoneData("b")->getFrameData(0);
        EXPECT_EQ(frame->x, x) << version;
        // Each round loads the same animation name, so the manager must be emptied before the
        // next.
        ArmatureDataManager::destroyInstance();
    }
}

TEST(ArmatureXmlVersions, NumbersNoTransformCanTakeAreReadAsMissing)
{
    // 1e99 fits a double but not a float, while 1e400 overflows even a double; the negative,
    // infinite and NaN forms complete the set.
    for (const char* value : {"1e99", "-1e99", "inf", "nan", "1e400"})
    {
        SCOPED_TRACE(value);
        const std::string v = value;
        readXml("<s><animations><animation name=\"a\"><mov name=\"m\"><b name=\"b\"><f x=\"" + v + "\" y=\"" + v +
                "\" kX=\"" + v + "\" kY=\"" + v + "\" cX=\"" + v + "\" cY=\"" + v + "\" twR=\"" + v +
                "\"/></b></mov></animation></animations></s>");
        const FrameData* frame =
            ArmatureDataManager::getInstance()->getAnimationData("a")->getMovement("m")->getMovementBoneData("b")->getFrameData(0);
        tesmo::test::expectTransformDefaults(*frame);
        // Compared with a fresh FrameData, so the check follows the type's own default.
        EXPECT_EQ(FrameData().tweenRotate, frame->tweenRotate);
        ArmatureDataManager::destroyInstance();
    }
}

TEST(ArmatureXmlVersions, AMalformedDocumentLoadsNothing)
{
    // The root element is never closed. The armature and texture before that point are complete,
    // so they would be registered if the reader kept what it had parsed before the error.
    readXml("<s><armatures><armature name=\"bad\"><b name=\"x\"/></armature></armatures>"
            "<TextureAtlas><SubTexture name=\"t\"/></TextureAtlas>");
    EXPECT_TRUE(ArmatureDataManager::getInstance()->getArmatureDatas().empty());
    EXPECT_TRUE(ArmatureDataManager::getInstance()->getTextureDatas().empty());
    ArmatureDataManager::destroyInstance();
}

} // namespace
