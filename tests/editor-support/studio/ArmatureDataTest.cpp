/*
 * Pins down the armature data types, the transform helpers and the data registry by small cases
 * with hand-worked results. The model tests fill data objects directly, run a subtract or copy,
 * and check both what is taken over and what is left alone. The transform tests go there and back,
 * node to matrix to node and concat to sub, so a change to one direction has to be matched in the
 * other. The registry tests share one manager instance, which their fixture destroys after each
 * test, and they follow reference counts and the per-file records of names.
 */
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DisplayData.h"
#include "editor-support/studio/armature/FrameData.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "editor-support/studio/armature/TransformHelp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace studio;

// Two pi as a float, so that the expected values are rounded in float arithmetic: -6.0f + kTwoPiF
// is about 0.2831855.
constexpr float kTwoPiF = 6.2831855f;

// One call of subtract: the from and to values and the limit flag go in, and the last two fields
// are the skews expected in the change.
struct SubtractCase
{
    const char* what;
    float fromSkewX;
    float toSkewX;
    float toTweenRotate;
    bool limit;
    float skewX;
    float skewY;
};

TEST(ArmatureDataModel, SubtractGivesTheChangeOfOneTween)
{
    // Going from 3 to -3 is a change of -6, which is more than half a turn, so the limit adds a
    // whole turn and leaves 0.283. In the last case a tweenRotate of 1 then adds another turn to
    // skewX, giving about 6.566, and takes one from skewY, which was 0. The order matters: the
    // extra turn must survive the limit.
    const SubtractCase cases[] = {
        {"limited to the short way", 3.0f, -3.0f, 0.0f, true, -6.0f + kTwoPiF, 0.0f},
        {"unlimited", 3.0f, -3.0f, 0.0f, false, -6.0f, 0.0f},
        {"whole turn after the limit", 3.0f, -3.0f, 1.0f, true,
         static_cast<float>(static_cast<double>(-6.0f + kTwoPiF) + 2 * 3.141592653589793),
         static_cast<float>(-2 * 3.141592653589793)},
    };
    for (const SubtractCase& c : cases)
    {
        BaseData from, to, change;
        from.skewX = c.fromSkewX;
        to.skewX = c.toSkewX;
        to.tweenRotate = c.toTweenRotate;
        change.subtract(&from, &to, c.limit);
        EXPECT_FLOAT_EQ(change.skewX, c.skewX) << c.what;
        EXPECT_FLOAT_EQ(change.skewY, c.skewY) << c.what;
    }
    BaseData from, to, change;
    from.skewX = 3.0f;
    to.skewX = -3.0f;
    change.subtract(&from, &to, true);
    // Repeats the first case against a plain literal, so the result does not hang on kTwoPiF
    // alone.
    EXPECT_NEAR(change.skewX, 0.2831855f, 1e-6f);
}

TEST(ArmatureDataModel, ColourChangesOnlyWithTheColourFlag)
{
    BaseData from, to, change;
    // With the flag unset on both sides the colour difference is not taken and the four channels
    // stay 0.
    change.subtract(&from, &to, false);
    EXPECT_FALSE(change.isUseColorInfo);
    EXPECT_EQ(change.a + change.r + change.g + change.b, 0);

    to.isUseColorInfo = true;
    to.setColor(tesmo::Color4B(10, 20, 30, 40));
    change.subtract(&from, &to, false);
    EXPECT_TRUE(change.isUseColorInfo);
    // The from side still has its default channels of 255, so the change is -245 for red and -215
    // for alpha. The channels of a change must therefore be able to hold negative values.
    EXPECT_EQ(change.r, 10 - 255);
    EXPECT_EQ(change.a, 40 - 255);
    EXPECT_EQ(change.zOrder, 0);
}

TEST(ArmatureDataModel, AFrameCopyTakesParametersOnlyWithTheirCount)
{
    FrameData source;
    source.easingParams = std::make_unique<float[]>(2);
    // The array is there but its count says 0: the copy must go by the count and leave its own
    // pointer null.
    source.easingParamNumber = 0;
    source.duration = 7;
    source.frameID = 9;
    source.strEvent = "hit";
    FrameData copy;
    copy.copy(&source);
    EXPECT_EQ(copy.easingParams, nullptr);
    EXPECT_EQ(copy.easingParamNumber, 0);
    EXPECT_EQ(copy.duration, 7);
    // The frame's ID and event are not part of a copy, so they keep their defaults although the
    // source has 9 and "hit".
    EXPECT_EQ(copy.frameID, 0);
    EXPECT_EQ(copy.strEvent, "");

    source.easingParamNumber = 2;
    source.easingParams[0] = 0.1f;
    source.easingParams[1] = 0.2f;
    copy.copy(&source);
    ASSERT_NE(copy.easingParams, nullptr);
    // The copy must allocate its own array, since each frame owns its parameters through a
    // unique_ptr.
    EXPECT_NE(copy.easingParams.get(), source.easingParams.get());
    EXPECT_FLOAT_EQ(copy.easingParams[1], 0.2f);
}

TEST(ArmatureDataModel, DisplayNamesLoseTheirLastExtension)
{
    // The cut is made at the last dot, so "a.b.png" keeps "a.b", and a name without a dot comes
    // back whole.
    const std::pair<const char*, const char*> cases[] = {{"a.b.png", "a.b"}, {".png", ""}, {"abc", "abc"}};
    for (const auto& [name, texture] : cases)
        EXPECT_EQ(DisplayData::changeDisplayToTexture(name), texture) << name;
}

TEST(ArmatureDataModel, ASpriteDisplayCopiesItsSkinOnlyFromAnother)
{
    SpriteDisplayData source;
    source.displayName = "arm.png";
    source.skinData.x = 4.0f;
    SpriteDisplayData copy;
    copy.copy(&source);
    EXPECT_EQ(copy.displayName, "arm.png");
    EXPECT_EQ(copy.skinData.x, 4.0f);
    // A source of the base type has no skin to give: its display type is taken over, while the
    // skin keeps the 4 from the copy before.
    DisplayData plain;
    plain.displayType = CS_DISPLAY_PARTICLE;
    copy.copy(&plain);
    EXPECT_EQ(copy.displayType, CS_DISPLAY_PARTICLE);
    EXPECT_EQ(copy.skinData.x, 4.0f);
}

TEST(ArmatureTransforms, AMatrixGivesItsTransformBack)
{
    BaseData node;
    node.skewX = 0.5f;
    node.skewY = 0.5f;
    node.scaleX = 2.0f;
    node.scaleY = 3.0f;
    node.x = 7.0f;
    node.y = -4.0f;
    tesmo::AffineTransform affine;
    tesmo::Mat4 matrix;
    TransformHelp::nodeToMatrix(node, affine);
    TransformHelp::nodeToMatrix(node, matrix);
    // Both matrix forms were made from the same node, so one set of expectations serves both
    // overloads. Skew and scale get a tolerance, but the position must come back exactly.
    for (int form = 0; form < 2; ++form)
    {
        BaseData back;
        if (form == 0)
            TransformHelp::matrixToNode(affine, back);
        else
            TransformHelp::matrixToNode(matrix, back);
        EXPECT_NEAR(back.skewX, 0.5f, 1e-5f);
        EXPECT_NEAR(back.skewY, 0.5f, 1e-5f);
        EXPECT_NEAR(back.scaleX, 2.0f, 1e-5f);
        EXPECT_NEAR(back.scaleY, 3.0f, 1e-5f);
        EXPECT_EQ(back.x, 7.0f);
        EXPECT_EQ(back.y, -4.0f);
    }
}

TEST(ArmatureTransforms, ConcatThenSubLeavesTheTarget)
{
    BaseData target;
    target.x = 1.5f;
    target.skewY = 0.25f;
    target.zOrder = 3;
    target.isUseColorInfo = true;
    target.r = 12;
    BaseData source;
    source.x = 2.25f;
    source.skewY = -1.0f;
    source.scaleX = 0.5f;
    source.zOrder = 8;
    source.r = 99;
    TransformHelp::nodeConcat(target, source);
    // 1.5 + 2.25 is exact in binary, so plain equality holds here; the values after nodeSub are
    // compared with a tolerance.
    EXPECT_EQ(target.x, 3.75f);
    TransformHelp::nodeSub(target, source);
    EXPECT_FLOAT_EQ(target.x, 1.5f);
    EXPECT_FLOAT_EQ(target.skewY, 0.25f);
    EXPECT_FLOAT_EQ(target.scaleX, 1.0f);
    EXPECT_EQ(target.zOrder, 3);
    EXPECT_EQ(target.r, 12);
}

TEST(ArmatureTransforms, AChildIsRewrittenRelativeToItsParent)
{
    BaseData parent;
    parent.x = 100.0f;
    BaseData child;
    child.x = 110.0f;
    child.y = 5.0f;
    // The child is changed in place, from the parent's outer space to the parent's own: 110 - 100
    // gives 10, and y stays 5 because the parent has no offset there.
    TransformHelp::transformFromParent(child, parent);
    EXPECT_FLOAT_EQ(child.x, 10.0f);
    EXPECT_FLOAT_EQ(child.y, 5.0f);
}

class ArmatureRegistry : public ::testing::Test
{
protected:
    // The manager outlives a test body, so without this the entries of one test would still be
    // registered in the next.
    void TearDown() override { ArmatureDataManager::destroyInstance(); }
};

TEST_F(ArmatureRegistry, ASecondEntryReplacesTheFirstAndTheFileRemovesItOnce)
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    auto* first = new ArmatureData();
    auto* second = new ArmatureData();
    // The extra reference keeps the first entry alive after it is replaced, so its count can still
    // be read. Creation, this retain and the manager make 3; the replacement drops the manager's
    // share and leaves 2, which the two releases below give back.
    first->retain();
    manager->addArmatureData("hero", first, "hero.ExportJson");
    EXPECT_EQ(first->getReferenceCount(), 3u);
    manager->addArmatureData("hero", second, "hero.ExportJson");
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(manager->getArmatureData("hero"), second);
    // The record takes the name at each add, even for a replacement. Removing the file thus meets
    // "hero" twice and must cope with the second one being gone already.
    EXPECT_EQ(manager->getRelativeData("hero.ExportJson")->armatures,
              (std::vector<std::string>{"hero", "hero"}));
    second->release();
    first->release();
    first->release();

    manager->removeArmatureFileInfo("hero.ExportJson");
    EXPECT_EQ(manager->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager->getRelativeData("hero.ExportJson"), nullptr);
}

TEST_F(ArmatureRegistry, UnknownFilesAndEmptyPathsKeepTheirOwnData)
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    auto* blank = new AnimationData();
    manager->addAnimationData("blank", blank);
    // From here the manager alone keeps the entry alive; the pointer is used below just for
    // comparison.
    blank->release();
    // Removing a file that was never loaded must neither leave a record behind nor touch data
    // registered elsewhere.
    manager->removeArmatureFileInfo("never.ExportJson");
    EXPECT_EQ(manager->getRelativeData("never.ExportJson"), nullptr);
    EXPECT_EQ(manager->getAnimationData("blank"), blank);
    manager->removeArmatureFileInfo("");
    EXPECT_EQ(manager->getAnimationData("blank"), nullptr);
}

TEST_F(ArmatureRegistry, RemovingAnEntryLeavesTheRecord)
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    auto* texture = new TextureData();
    manager->addTextureData("arm", texture, "a.xml");
    texture->release();
    manager->removeTextureData("arm");
    // Removing an unknown name has to be harmless. The record of "a.xml" still lists "arm"
    // afterwards, so a listed name is no proof that the entry exists.
    manager->removeTextureData("missing");
    EXPECT_EQ(manager->getTextureData("arm"), nullptr);
    EXPECT_EQ(manager->getRelativeData("a.xml")->textures, std::vector<std::string>{"arm"});
}

} // namespace
