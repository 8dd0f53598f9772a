// Bones, skins, displays and colliders of armatures built from test-registered data.

#include "editor-support/studio/ArmatureRuntimeFixtures.h"

#include "core/math/AffineTransform.h"
#include "editor-support/DocumentReadCount.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/ColliderBody.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/ContourData.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/Skin.h"
#include "editor-support/studio/armature/SpriteContainPoint.h"
#include "editor-support/studio/armature/TextureData.h"
#include "editor-support/studio/armature/Tween.h"
#include "effects/ParticleBudget.h"
#include "effects/ParticleFixtures.h"
#include "effects/ParticleSystemQuad.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/Sprite.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

using studio::Armature;
using studio::Bone;
using studio::DisplayManager;
using studio::Skin;

class ArmatureBoneTest : public ArmatureTestBase
{
protected:
    // Registers the images and the armature data before creating, as the armature is built from
    // the registered data by its name. The bones used by the tests are "root", "arm" and "hand".
    Armature* threeBoneArmature(float dataVersion = 0.3f)
    {
        addFrames({"root.png", "arm.png", "hand.png"});
        registerArmature("body", threeBones(), {}, dataVersion);
        return Armature::create("body");
    }
};

TEST_F(ArmatureBoneTest, TheParticleDisplaysOfOneBuildHoldABoundedNumberOfParticles)
{
    // Displays of the largest size on every bone: those within the bound are built, the rest
    // left empty, logged once; the next build starts afresh.
    writePlist("big.plist", stillList(ParticleSystem::kMaxParticles, 2.0f));
    // 262,144 / 16,384 = 16, so 18 bones are made below: 16 get their particle system and 2 stay
    // empty.
    const int fitting = ParticleBudget::kMaxParticlesPerRead / ParticleSystem::kMaxParticles;
    std::vector<BoneSpec> bones;
    for (int i = 0; i < fitting + 2; ++i)
        bones.push_back({"b" + std::to_string(i), "", {"big.plist"}, 0.0f, studio::CS_DISPLAY_PARTICLE});
    registerArmature("sparks", bones, {});
    // The second build has to show 16 again, which it could not if the particles of the first
    // still counted.
    for (int build = 0; build < 2; ++build)
    {
        ::testing::internal::CaptureStdout();
        Armature* armature = Armature::create("sparks");
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(armature, nullptr);
        int shown = 0;
        // The order of the bone dictionary does not matter, as only the sum is compared. A display
        // that was refused has no particle system and fails the cast.
        for (const auto& entry : armature->getBoneDic())
            for (const studio::DecorativeDisplay* display : entry.second->getDisplayManager()->getDecorativeDisplayList())
                shown += dynamic_cast<ParticleSystemQuad*>(display->getDisplay()) != nullptr ? 1 : 0;
        EXPECT_EQ(shown, fitting);
        // One message is required and a second one is forbidden, although two displays are refused
        // in each build.
        const size_t first = logged.find("at most");
        ASSERT_NE(first, std::string::npos) << logged;
        EXPECT_EQ(logged.find("at most", first + 1), std::string::npos) << logged;
    }
}

TEST_F(ArmatureBoneTest, TheParticleDisplaysOfOneDocumentsReadShareOneBudgetCountedBeforeMaking)
{
    // Lists asking for 20,000 particles make systems of 16,384, each saying so once as it is
    // made. Seventeen builds of one such display within one read: 16 fill the read's 262,144, the
    // 17th is refused unmade.
    writePlist("huge.plist", stillList(20000, 2.0f));
    // The counts of 16 and 17 below rest on this ratio, so a change of either limit stops the test
    // here.
    ASSERT_EQ(ParticleBudget::kMaxParticlesPerRead, 16 * ParticleSystem::kMaxParticles);
    registerArmature("spark", {{"b", "", {"huge.plist"}, 0.0f, studio::CS_DISPLAY_PARTICLE}}, {});
    ::testing::internal::CaptureStdout();
    int shown = 0;
    {
        // While this object lives, the builds draw on one common budget; without it each build
        // would start afresh, as in the test before. The inner braces end it before the log is
        // read.
        const DocumentReadCount::Scope read("Test", "sparks");
        for (int build = 0; build < 17; ++build)
        {
            Armature* armature = Armature::create("spark");
            // A refused display must not fail the build: the armature is made and just lacks that
            // display.
            ASSERT_NE(armature, nullptr);
            const auto& displays = armature->getBone("b")->getDisplayManager()->getDecorativeDisplayList();
            // The refused display may show as an empty list or as an entry without a particle
            // system; both count as not shown.
            shown += !displays.empty() && dynamic_cast<ParticleSystemQuad*>(displays.at(0)->getDisplay()) != nullptr;
        }
    }
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, 16);
    size_t made = 0;
    // Counts the occurrences by searching again from one past the last hit until nothing is found.
    for (size_t at = logged.find("20000 particles is outside"); at != std::string::npos;
         at = logged.find("20000 particles is outside", at + 1))
        ++made;
    // Each system made logs its size once, so 17 lines would mean that the last one was made first
    // and thrown away after. With 16 it was refused before it was made.
    EXPECT_EQ(made, 16u) << logged.substr(0, 400);
    // Equal first and last positions mean at most one message. They are also equal when there is
    // none, so the next check asks for its presence.
    EXPECT_EQ(logged.find("hold at most 262144 particles"), logged.rfind("hold at most 262144 particles"));
    EXPECT_NE(logged.find("hold at most 262144 particles"), std::string::npos) << logged.substr(0, 400);
}

TEST_F(ArmatureBoneTest, BoneCases)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, which takes lambdas without captures only, so every case makes
        // its own bones and shares nothing with the others.
        void (*check)();
    };
    const Case cases[] = {
        {"a bone made without a name has an empty name",
         [] { EXPECT_EQ("", Bone::create()->getName()); }},
        {"the same blend function leaves the dirty flag; another sets it",
         []
         {
             // A new bone already has this blend function, so setting it changes nothing and the
             // flag stays down.
             Bone* bone = Bone::create("b");
             bone->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
             EXPECT_FALSE(bone->isBlendDirty());
             bone->setBlendFunc(BlendFunc::ADDITIVE);
             EXPECT_TRUE(bone->isBlendDirty());
         }},
        {"a child under a parent translated by 100 ends at 110",
         []
         {
             Bone* parent = Bone::create("p");
             Bone* child = Bone::create("c");
             parent->addChildBone(child);
             parent->getTweenData()->x = 100.0f;
             child->getTweenData()->x = 10.0f;
             // Only the parent is updated; the child gets its world values through it, 100 + 10 =
             // 110. Element 12 of the matrix is the x translation.
             parent->update(0.0f);
             EXPECT_FLOAT_EQ(100.0f, parent->getNodeToArmatureTransform().m[12]);
             EXPECT_FLOAT_EQ(110.0f, child->getWorldInfo()->x);
         }},
        {"removing with recursion empties the subtree; without, grandchildren stay",
         []
         {
             for (bool recursion : {true, false})
             {
                 Bone* top = Bone::create("t");
                 Bone* child = Bone::create("c");
                 Bone* grandChild = Bone::create("g");
                 top->addChildBone(child);
                 child->addChildBone(grandChild);
                 // With recursion the child loses its own children as well. Without it the child
                 // is cut from the top but keeps the grandchild, whose parent stays the child.
                 top->removeChildBone(child, recursion);
                 EXPECT_EQ(nullptr, child->getParentBone());
                 EXPECT_EQ(recursion ? nullptr : child, grandChild->getParentBone());
                 EXPECT_EQ(recursion ? 0 : 1, child->getChildrenCount());
             }
         }},
        {"a bone held by its parent's list alone outlives its move to another parent and its removal",
         []
         {
             for (bool recursion : {true, false})
             {
                 Bone* top = Bone::create("t");
                 Bone* other = Bone::create("o");
                 // The two parents are retained because the pool is drained below while they are
                 // still needed.
                 top->retain();
                 other->retain();
                 top->addChildBone(Bone::create("c"));
                 // The drain drops the reference from creation, so from here on the child is held
                 // by its parent's list alone.
                 drainPool();
                 Bone* child = static_cast<Bone*>(top->getChildren().at(0));
                 // The move takes the bone out of the list that holds it, so it has to be kept
                 // alive until the new list has it. Otherwise the bone would be freed half way.
                 other->addChildBone(child);
                 EXPECT_EQ(other, child->getParentBone());
                 EXPECT_EQ(0, top->getChildrenCount());
                 // With the removal the last list lets go of the child, so the checks after it ask
                 // the parent only.
                 other->removeChildBone(child, recursion);
                 EXPECT_EQ(0, other->getChildrenCount());
                 top->release();
                 other->release();
             }
         }},
        {"the child list holds child bones only",
         []
         {
             Bone* bone = Bone::create("b");
             Bone* child = Bone::create("c");
             bone->addChildBone(child);
             Sprite* sprite = Sprite::create();
             // Both forms of addChild refuse a node that is not a bone, and the sprite is left
             // without a parent.
             bone->addChild(sprite);
             bone->addChild(sprite, 1, 2);
             EXPECT_EQ(nullptr, sprite->getParent());
             ASSERT_EQ(1, bone->getChildrenCount());
             EXPECT_EQ(child, bone->getChildren().at(0));
             // Children of a bone are never its nodes: the child keeps no node parent.
             EXPECT_EQ(nullptr, child->getParent());
             bone->removeAllChildren();
             EXPECT_EQ(0, bone->getChildrenCount());
             EXPECT_EQ(nullptr, child->getParentBone());
         }},
        {"a bone refuses itself or a bone above it as child",
         []
         {
             Bone* top = Bone::create("t");
             Bone* child = Bone::create("c");
             top->addChildBone(child);
             // Accepting this would make top and child each the parent of the other, and an update
             // that goes from parent to child would not come to an end. The next line tries the
             // shortest such loop.
             child->addChildBone(top);
             top->addChildBone(top);
             EXPECT_EQ(nullptr, top->getParentBone());
             EXPECT_EQ(1, top->getChildrenCount());
             EXPECT_EQ(0, child->getChildrenCount());
         }},
        {"a parent link set or cleared by hand moves the bone between child lists, which never loop",
         []
         {
             Bone* top = Bone::create("t");
             Bone* child = Bone::create("c");
             top->addChildBone(child);
             // Refused, as the child already lies below the top; the links stay as they were.
             top->setParentBone(child);
             EXPECT_EQ(nullptr, top->getParentBone());
             // Clearing the link by hand also takes the bone out of its parent's list, which frees
             // the way for the two to change places below.
             child->setParentBone(nullptr);
             EXPECT_EQ(0, top->getChildrenCount());
             child->addChildBone(top);
             EXPECT_EQ(child, top->getParentBone());
             // Taken off and put back by hand, the top must be in the child's list exactly once.
             top->setParentBone(nullptr);
             top->setParentBone(child);
             ASSERT_EQ(1, child->getChildrenCount());
             EXPECT_EQ(top, child->getChildren().at(0));
             EXPECT_EQ(0, top->getChildrenCount());
             // This returns only if the lists form no loop.
             child->update(0.0f);
         }},
        {"a point on the right or top edge lies inside",
         []
         {
             Node* node = Node::create();
             // The node has no position or scale, so the point comes back unchanged: (10, 20) is
             // its far corner and counts as inside, while x 10.5 is beyond the width of 10.
             node->setContentSize(Size(10.0f, 20.0f));
             Vec2 out;
             EXPECT_TRUE(studio::isSpriteContainPoint(node, Vec2(10.0f, 20.0f), out));
             EXPECT_EQ(Vec2(10.0f, 20.0f), out);
             EXPECT_FALSE(studio::isSpriteContainPoint(node, Vec2(10.5f, 5.0f), out));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.check();
        // Frees the bones of a case before the next one starts, so a fault in their destruction
        // falls under the trace of the case that made them.
        drainPool();
    }
}

TEST_F(ArmatureBoneTest, ADisplayTakesTheTweenColourUnderAWhiteArmature)
{
    Armature* armature = threeBoneArmature();
    ASSERT_NE(nullptr, armature);
    Bone* root = armature->getBone("root");
    // The colour goes to the display node that is shown, so a display must be chosen first.
    root->changeDisplayWithIndex(0, false);
    root->getTweenData()->r = 128;
    // The tween data is a plain field and writing it does not reach the display; this call passes
    // it on. Under white the value stays 128, and green, left alone, stays 255.
    root->updateColor();
    ASSERT_NE(nullptr, root->getDisplayRenderNode());
    EXPECT_EQ(128, root->getDisplayRenderNode()->getColor().r);
    EXPECT_EQ(255, root->getDisplayRenderNode()->getColor().g);
}

TEST_F(ArmatureBoneTest, SkinCases)
{
    addFrames({"s.png"});
    Skin* skewed = Skin::createWithSpriteFrameName("s.png");
    ASSERT_NE(nullptr, skewed);
    studio::BaseData data;
    // Skew is given in radians and read back in degrees: 0.5 * 180 / pi = 28.64789. The y skew
    // comes back with its sign turned.
    data.skewX = 0.5f;
    data.skewY = 0.5f;
    skewed->setSkinData(data);
    EXPECT_NEAR(28.64789f, skewed->getRotationSkewX(), 1e-4);
    EXPECT_NEAR(-28.64789f, skewed->getRotationSkewY(), 1e-4);

    // Moving the bone moves the skin; the skin transform stays.
    Bone* bone = Bone::create("b");
    Skin* skin = Skin::createWithSpriteFrameName("s.png");
    skin->setBone(bone);
    studio::BaseData offset;
    offset.x = 3.0f;
    skin->setSkinData(offset);
    // A copy, so that the last check of this part can tell whether moving the bone has altered the
    // skin's own transform.
    const Mat4 skinTransform = skin->getSkinTransform();
    bone->getTweenData()->x = 40.0f;
    bone->update(0.0f);
    // The bone's update alone is not relied on: this call joins the bone's transform with the
    // skin's, so the x is 40 plus the skin's own x.
    skin->updateArmatureTransform();
    EXPECT_FLOAT_EQ(40.0f + skinTransform.m[12], skin->getNodeToParentTransform().m[12]);
    EXPECT_EQ(skinTransform, skin->getSkinTransform());

    // An invisible skin writes four zero positions.
    skin->setVisible(false);
    skin->updateTransform();
    for (const V3F_C4B_T2F& corner : {skin->getQuad().bl, skin->getQuad().br, skin->getQuad().tl, skin->getQuad().tr})
        EXPECT_EQ(Vec3(), corner.vertices);

    // A bone without armature leaves the armature of an earlier bone.
    Armature* armature = threeBoneArmature();
    skin->setBone(armature->getBone("arm"));
    skin->setBone(Bone::create("loose"));
    EXPECT_EQ(armature, skin->getArmature());
    // A skin whose bone has no armature takes its own transform as world transform.
    Skin* alone = Skin::create();
    const Mat4 local = alone->getNodeToParentTransform();
    EXPECT_EQ(local, alone->getNodeToWorldTransform());
}

TEST_F(ArmatureBoneTest, ASkinInAnAtlasWritesItsOwnSlotOnly)
{
    addFrames({"s.png"});
    Skin* skin = Skin::createWithSpriteFrameName("s.png");
    auto* atlas = new TextureAtlas();
    // Room for four quads, of which two are filled below. The free room matters: a write past the
    // last quad would fit and would raise the count.
    ASSERT_TRUE(atlas->initWithTexture(plainTexture(8, 8), 4));
    V3F_C4B_T2F_Quad blank{};
    atlas->insertQuad(&blank, 0);
    atlas->insertQuad(&blank, 1);
    skin->setTextureAtlas(atlas);
    // Index 1 is a filled slot, 2 lies just past the last quad and -1 is no slot. Updating five
    // times for each would show a count that grows per frame.
    for (ssize_t index : {ssize_t(1), ssize_t(2), ssize_t(-1)})
    {
        skin->setAtlasIndex(index);
        for (int frame = 0; frame < 5; ++frame)
            skin->updateTransform();
        EXPECT_EQ(2, atlas->getTotalQuads()) << index;
    }
    // The skin lets go of the atlas before the test gives up the reference it got from new.
    skin->setTextureAtlas(nullptr);
    atlas->release();
}

TEST_F(ArmatureBoneTest, DisplayCases)
{
    addFrames({"a.png", "b.png", "a.b.png", "plain.png"});
    Bone* bone = Bone::create("b");
    DisplayManager* displays = bone->getDisplayManager();

    // Hidden before anything is shown: the flag stays, and what is shown later is visible.
    displays->setVisible(false);
    EXPECT_TRUE(displays->isVisible());

    auto spriteData = [](const std::string& name)
    {
        auto* data = studio::SpriteDisplayData::create();
        data->displayName = name;
        return data;
    };
    // An index of -1 appends, and appending shows nothing: the current index stays -1 until a
    // display is chosen.
    displays->addDisplay(spriteData("a.png"), -1);
    EXPECT_EQ(-1, displays->getCurrentDisplayIndex());
    displays->changeDisplayWithIndex(0, false);
    ASSERT_NE(nullptr, displays->getDisplayRenderNode());
    EXPECT_TRUE(displays->getDisplayRenderNode()->isVisible());
    EXPECT_EQ("a.png", static_cast<Skin*>(displays->getDisplayRenderNode())->getDisplayName());

    // Added at the current index: shown at once; at another valid index: the current stays.
    displays->addDisplay(spriteData("b.png"), 0);
    EXPECT_EQ("b.png", static_cast<Skin*>(displays->getDisplayRenderNode())->getDisplayName());
    // Index 5 is outside the list of one, so the display is appended as number 1. The call after
    // the next replaces that entry, which is why the list ends with two.
    displays->addDisplay(spriteData("a.png"), 5);
    Node* shown = displays->getDisplayRenderNode();
    displays->addDisplay(spriteData("a.b.png"), 1);
    EXPECT_EQ(shown, displays->getDisplayRenderNode());
    EXPECT_EQ(2u, displays->getDecorativeDisplayList().size());

    // Display names: the base name's frame with ".png"; "" and ".png" give empty skins.
    struct NameCase
    {
        std::string name;
        // Whether a frame is found for the name; if not, the skin is still made but has no size.
        bool framed;
    };
    for (const NameCase& c : {NameCase{"plain.jpg", true}, NameCase{"a.b.png", true}, NameCase{"", false},
                              NameCase{".png", false}})
    {
        // Index 0 is the current one, so each new display is shown at once and can be read from
        // the render node. The frames are 8 wide. "a.b.png" loses only its last ending, and
        // "plain.jpg" finds "plain.png".
        displays->addDisplay(spriteData(c.name), 0);
        auto* skin = dynamic_cast<Skin*>(displays->getDisplayRenderNode());
        ASSERT_NE(nullptr, skin) << c.name;
        EXPECT_EQ(c.framed ? 8.0f : 0.0f, skin->getContentSize().width) << c.name;
    }

    // Out of the list: nothing changes but the force flag.
    const int count = static_cast<int>(displays->getDecorativeDisplayList().size());
    // The change is refused, yet the force flag passed with it is kept.
    displays->changeDisplayWithIndex(count, true);
    EXPECT_EQ(0, displays->getCurrentDisplayIndex());
    EXPECT_TRUE(displays->isForceChangeDisplay());
    displays->removeDisplay(count);
    EXPECT_EQ(count, static_cast<int>(displays->getDecorativeDisplayList().size()));
    EXPECT_EQ(nullptr, displays->getDecorativeDisplayByIndex(count));
    EXPECT_EQ(nullptr, displays->getDecorativeDisplayByIndex(-1));

    // -1 takes the shown node away; the type becomes 3.
    Node* holder = Node::create();
    Node* node = displays->getDisplayRenderNode();
    holder->addChild(node);
    displays->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(nullptr, displays->getDisplayRenderNode());
    EXPECT_EQ(3, displays->getDisplayRenderNodeType());
    EXPECT_EQ(nullptr, node->getParent());
}

TEST_F(ArmatureBoneTest, AShownArmatureNeverHoldsItsBoneAndSwitchingAwayClearsIt)
{
    Armature* armature = threeBoneArmature();
    registerArmature("inner", {{"only", "", {"root.png"}}}, {});
    Bone* hand = armature->getBone("hand");
    Armature* inner = Armature::create("inner");
    // The inner armature goes beside the hand's own display, which stays at index 0 for switching
    // back.
    hand->addDisplay(inner, 1);
    hand->changeDisplayWithIndex(1, false);
    // Showing an armature links both ways: the bone knows its child armature and the armature
    // knows the bone that shows it.
    EXPECT_EQ(inner, hand->getChildArmature());
    EXPECT_EQ(hand, inner->getParentBone());
    // Joining the armature it shows would make the climb to the outermost armature endless.
    hand->setArmature(inner);
    // Joining the armature that the bone already belongs to is no loop and leaves it in place.
    inner->getBone("only")->setArmature(inner);
    EXPECT_EQ(armature, hand->getArmature());
    EXPECT_EQ(inner, inner->getBone("only")->getArmature());
    // The climb goes from the inner armature to the hand that shows it and on to the hand's
    // armature, where it ends.
    EXPECT_EQ(armature, inner->getOutermostArmature());
    EXPECT_FALSE(inner->isSelfOrAbove(nullptr));
    // Another display ends the link on both sides; a parent bone left behind would keep the inner
    // armature climbing to a bone that no longer shows it.
    hand->changeDisplayWithIndex(0, false);
    EXPECT_EQ(nullptr, hand->getChildArmature());
    EXPECT_EQ(nullptr, inner->getParentBone());
}

TEST_F(ArmatureBoneTest, ColliderCases)
{
    addFrames({"box.png", "plain.png"});
    auto* contour = studio::ContourData::create();
    for (Vec2 vertex : {Vec2(0, 0), Vec2(4, 0), Vec2(0, 4)})
        contour->addVertex(vertex);
    auto* boxTexture = studio::TextureData::create();
    boxTexture->addContourData(contour);
    auto* manager = studio::ArmatureDataManager::getInstance();
    // Registered without the ending, "box" for the display "box.png", and before the armature is
    // created, so that the contours are there when its displays are built.
    manager->addTextureData("box", boxTexture);
    manager->addTextureData("plain", studio::TextureData::create());
    registerArmature("collide", {{"b", "", {"box.png", "plain.png"}}}, {});
    Armature* armature = Armature::create("collide");
    Bone* bone = armature->getBone("b");
    DisplayManager* displays = bone->getDisplayManager();

    // The empty contour list gets no detector; the box's has one body of three vertices.
    EXPECT_EQ(nullptr, displays->getDecorativeDisplayByIndex(1)->getColliderDetector());
    studio::ColliderDetector* detector = displays->getDecorativeDisplayByIndex(0)->getColliderDetector();
    ASSERT_NE(nullptr, detector);
    ASSERT_EQ(1u, detector->getColliderBodyList().size());
    // A reference to the detector's own list, so each check below reads the values of that moment.
    const auto& vertices = detector->getColliderBodyList().at(0)->getCalculatedVertexList();
    ASSERT_EQ(3u, vertices.size());

    // Never activated: the vertices stay at zero however the bone moves.
    bone->getTweenData()->x = 30.0f;
    // Writing the tween data does not mark the bone as moved, so the flag is set by hand before
    // every update that should carry the move.
    bone->setTransformDirty(true);
    armature->update(0.0f);
    EXPECT_EQ(Vec2::ZERO, vertices[1]);

    // Shown, the detector follows the bone; switched away, it keeps its last values.
    bone->changeDisplayWithIndex(0, false);
    bone->setTransformDirty(true);
    armature->update(0.0f);
    // A copy, to be compared after the bone has moved on to 90 with the other display shown.
    const Vec2 followed = vertices[1];
    EXPECT_NE(Vec2::ZERO, followed);
    bone->changeDisplayWithIndex(1, false);
    bone->getTweenData()->x = 90.0f;
    bone->setTransformDirty(true);
    armature->update(0.0f);
    EXPECT_EQ(followed, vertices[1]);
    // The bone gives the detector of the display it shows, and "plain" has none.
    EXPECT_EQ(nullptr, bone->getColliderDetector());
}

TEST_F(ArmatureBoneTest, AnIdleChildArmatureUnderAWalkingParentKeepsItsPose)
{
    addFrames({"root.png", "arm.png", "hand.png"});
    registerArmature("idle", {{"limb", "", {"hand.png"}, 5.0f}},
                     {movement({.name = "rest", .duration = 2, .tracks = {track("limb", {{.frame = 0, .x = 7.0f}})}})});
    registerArmature("walker", threeBones(),
                     {movement({.name = "walk",
                                .duration = 20,
                                .loop = true,
                                .tracks = {track("root", {{.frame = 0}, {.frame = 19, .x = 50.0f}})}})});
    Armature* walker = Armature::create("walker");
    Armature* idle = Armature::create("idle");
    Bone* hand = walker->getBone("hand");
    // The walk has no track for the hand, which keeps its display.
    hand->setIgnoreMovementBoneData(true);
    hand->addDisplay(idle, 1);
    hand->changeDisplayWithIndex(1, false);
    idle->getAnimation()->play("rest");
    // One update of its own brings the idle armature into its rest pose before the parent starts
    // to walk.
    idle->update(1.0f / 60.0f);
    walker->getAnimation()->play("walk");
    Bone* limb = idle->getBone("limb");
    // Marked so that the update without time computes the limb's world values, from which the
    // distance at rest is taken.
    limb->setTransformDirty(true);
    walker->update(0.0f);
    // The walk carries the hand along, so the limb is measured from the hand; its world x alone
    // would change with every step.
    const float restX = limb->getWorldInfo()->x - hand->getWorldInfo()->x;
    for (int frame = 0; frame < 100; ++frame)
    {
        // Only the walker is updated here, and the idle armature is reached through the hand that
        // shows it. The limb must keep both its distance and its tween x of 7.
        walker->update(1.0f / 60.0f);
        EXPECT_NEAR(restX, limb->getWorldInfo()->x - hand->getWorldInfo()->x, 1e-3) << frame;
        EXPECT_NEAR(7.0f, limb->getTweenData()->x, 1e-5) << frame;
    }
}

// The child armature is moved by itself, its parent bone standing still: its bones follow by the
// same offset (the parent bone neither turns nor scales), at each move.
TEST_F(ArmatureBoneTest, AChildArmatureMovedOnItsOwnCarriesItsBones)
{
    addFrames({"root.png", "arm.png", "hand.png"});
    registerArmature("idle", {{"limb", "", {"hand.png"}}}, {});
    registerArmature("stand", threeBones(), {});
    Armature* stand = Armature::create("stand");
    Armature* idle = Armature::create("idle");
    Bone* hand = stand->getBone("hand");
    hand->addDisplay(idle, 1);
    hand->changeDisplayWithIndex(1, false);
    Bone* limb = idle->getBone("limb");
    // Updates without time settle the world values before the resting distance is read.
    stand->update(0.0f);
    stand->update(0.0f);
    const Vec2 rest(limb->getWorldInfo()->x - hand->getWorldInfo()->x,
                    limb->getWorldInfo()->y - hand->getWorldInfo()->y);
    for (const Vec2& place : {Vec2(30.0f, -20.0f), Vec2(-12.0f, 45.0f)})
    {
        // Each place replaces the one before, so the expected distance is rest plus place and not
        // a sum: for x first rest + 30, then rest - 12.
        idle->setPosition(place);
        stand->update(1.0f / 60.0f);
        EXPECT_NEAR(rest.x + place.x, limb->getWorldInfo()->x - hand->getWorldInfo()->x, 1e-4f) << place.x;
        EXPECT_NEAR(rest.y + place.y, limb->getWorldInfo()->y - hand->getWorldInfo()->y, 1e-4f) << place.y;
    }
}

TEST_F(ArmatureBoneTest, AChildArmatureUnderAFasterParentMovesItsBonesByTheClockOfItsEvents)
{
    addFrames({"root.png", "arm.png", "hand.png"});
    // Ten frames in a loop, with the bone moving from 0 to 90, so the frame index keeps changing
    // and a difference between the two clocks would show.
    registerArmature("spinner", {{"only", "", {"hand.png"}}},
                     {movement({.name = "spin", .duration = 10, .loop = true,
                                .tracks = {track("only", {{.frame = 0}, {.frame = 9, .x = 90.0f}})}})});
    // Both key frames of the hand name display 1, so the walk itself does not switch the spinner
    // away.
    registerArmature("walker", threeBones(),
                     {movement({.name = "walk", .duration = 20, .loop = true,
                                .tracks = {track("hand", {{.frame = 0, .displayIndex = 1},
                                                          {.frame = 19, .displayIndex = 1}})}})});
    Armature* walker = Armature::create("walker");
    Armature* spinner = Armature::create("spinner");
    Bone* hand = walker->getBone("hand");
    hand->addDisplay(spinner, 1);
    hand->changeDisplayWithIndex(1, false);
    spinner->getAnimation()->play("spin");
    // The parent runs at double speed and the spinner keeps its own scale. Bones that took their
    // time from the parent would run ahead of the spinner's animation.
    walker->getAnimation()->setSpeedScale(2.0f);
    walker->getAnimation()->play("walk");
    ASSERT_EQ(spinner, hand->getChildArmature());
    studio::Tween* tween = spinner->getBone("only")->getTween();
    for (int frame = 0; frame < 30; ++frame)
    {
        walker->update(1.0f / 60.0f);
        // The animation's index drives the frame events and the tween's index places the bone; the
        // two have to agree after each step, though only the walker is updated.
        EXPECT_EQ(spinner->getAnimation()->getCurrentFrameIndex(), tween->getCurrentFrameIndex()) << frame;
    }
}

} // namespace
} // namespace tesmo::test
