/*
 * Checks how a bone blends its animation states into a local matrix, and how a skin turns bone
 * data into a tree of bones and a matrix palette. Most skin tests fill a SkinData with chain(),
 * add links and a root index, and hand it to skinOf(), which puts it in the skin data cache under
 * the key that MeshSkin::create looks up. One test goes through a real bundle on disk instead.
 * Bone indices count the skin bones first and the node bones after them.
 */
#include "3d/Bone.h"
#include "3d/MeshSkin.h"
#include "3d/MeshSkinDataCache.h"
#include "ModelFixtures.h"
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "ModelTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tesmo::test
{
namespace
{

class MeshSkinTest : public ModelTest
{
protected:
    // A skin built from the data, not autoreleased away before the test ends.
    MeshSkin* skinOf(const SkinData& data)
    {
        // Each call writes a new empty file, s1.c3b, then s2.c3b and so on, so that no two skins
        // of a test share a cache key.
        const std::string path = write("s" + std::to_string(++files) + ".c3b", "");
        // The key is the full path, then "#", then the skin id, which is empty here as in the
        // create() call below. With an empty file the cache is the one place the skin can come
        // from.
        MeshSkinDataCache::getInstance()->addMeshSkinData(FileUtils::getInstance()->fullPathForFilename(path) + "#",
                                                          data);
        return MeshSkin::create(path, "");
    }

    // GoogleTest makes a new fixture for each test, so the count starts again at 0.
    int files = 0;
};

// Sizes the matrix arrays to match the name lists and fills them with identity. Links and the root
// index are left to the caller.
SkinData chain(const std::vector<std::string>& skinBones, const std::vector<std::string>& nodeBones)
{
    SkinData data;
    data.skinBoneNames = skinBones;
    data.nodeBoneNames = nodeBones;
    data.inverseBindPoseMatrices.assign(skinBones.size(), Mat4());
    data.skinBoneOriginMatrices.assign(skinBones.size(), Mat4());
    data.nodeBoneOriginMatrices.assign(nodeBones.size(), Mat4());
    return data;
}

TEST(BoneTest, BlendStatesMixByWeight)
{
    // The two positions lie on different axes, so the share of each state can be read from its own
    // coordinate.
    const float a[3] = {4, 0, 0};
    const float b[3] = {0, 8, 0};
    const float identity[4] = {0, 0, 0, 1};
    struct Case
    {
        const char* name;
        std::vector<float> weights;
        Vec3 expected;
    };
    // Weights are divided by their sum: 1 and 3 add up to 4, so x is 4 * 1/4 = 1 and y is 8 * 3/4
    // = 6. Weights 1 and -1 add up to 0, which leaves nothing to divide by, and the pose set
    // beforehand stays.
    const Case cases[] = {
        {"one state is taken whole, whatever its weight", {0.5f}, {4, 0, 0}},
        {"weights 1 and 3 give a quarter and three quarters", {1.0f, 3.0f}, {1, 6, 0}},
        {"equal weights average", {1.0f, 1.0f}, {2, 4, 0}},
        {"weights that cancel keep the pose", {1.0f, -1.0f}, {9, 9, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bone* bone = Bone::create("b");
        // No blend of a and b gives this pose, so finding it afterwards proves that it was kept.
        bone->setOriPose(translation(9, 9, 9));
        bone->resetPose();
        int tag = 0;
        // A tag is just an address that tells states apart. With two weights the second tag is one
        // past the end of the int, which may be formed but not read; a case with three weights
        // would need an array.
        for (size_t i = 0; i < c.weights.size(); ++i)
            bone->setAnimationValue(i == 0 ? a : b, identity, nullptr, &tag + i, c.weights[i]);
        bone->updateLocalMat();
        // States last for one update, so the next frame starts from none.
        EXPECT_EQ(0u, bone->getBlendStateCount());
        EXPECT_NEAR(c.expected.x, bone->getLocalMat().m[12], 1e-5f);
        EXPECT_NEAR(c.expected.y, bone->getLocalMat().m[13], 1e-5f);
        EXPECT_NEAR(c.expected.z, bone->getLocalMat().m[14], 1e-5f);
        EXPECT_NEAR(1.0f, bone->getLocalMat().m[0], 1e-5f) << "scale stays one";
    }
}

TEST(BoneTest, OneStatePerTag)
{
    Bone* bone = Bone::create("b");
    int tag = 0;
    const float first[3] = {1, 0, 0};
    const float second[3] = {2, 0, 0};
    bone->setAnimationValue(first, nullptr, nullptr, &tag, 1.0f);
    // The same tag replaces the first state. Had both been kept, x would be the average 1.5 and
    // not 2.
    bone->setAnimationValue(second, nullptr, nullptr, &tag, 1.0f);
    EXPECT_EQ(1u, bone->getBlendStateCount());
    bone->updateLocalMat();
    EXPECT_EQ(2.0f, bone->getLocalMat().m[12]);
}

TEST_F(MeshSkinTest, PaletteRowsAreTheFirstThreeRowsOfWorldTimesInverseBindPose)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back("b" + std::to_string(i));
    SkinData data = chain(names, {});
    for (int i = 0; i < 20; ++i)
    {
        data.skinBoneOriginMatrices[i] = translation(float(i), 0, 0);
        data.inverseBindPoseMatrices[i] = translation(0, float(-i), 0);
        if (i > 0)
            data.boneChild[i - 1].push_back(i);
    }
    data.rootBoneIndex = 0;
    MeshSkin* skin = skinOf(data);
    ASSERT_NE(nullptr, skin);
    // A skin bone takes three Vec4 rows, 20 * 3 = 60. The fourth row of such a matrix is 0, 0, 0,
    // 1 and is left out.
    EXPECT_EQ(60, skin->getMatrixPaletteSize());
    const Vec4* palette = skin->getMatrixPalette();
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        // World of bone i: the sum of 0..i along x; then the inverse bind pose moves down by i.
        const float x = float(i * (i + 1) / 2);
        // For bone 3 the rows start at palette[9]: x is 0 + 1 + 2 + 3 = 6 and y is -3.
        EXPECT_EQ(Vec4(1, 0, 0, x), palette[3 * i]);
        EXPECT_EQ(Vec4(0, 1, 0, float(-i)), palette[3 * i + 1]);
        EXPECT_EQ(Vec4(0, 0, 1, 0), palette[3 * i + 2]);
    }
}

TEST_F(MeshSkinTest, ANodeBoneRootStillMovesTheSkinBonesBelowIt)
{
    SkinData data = chain({"s"}, {"root"});
    data.nodeBoneOriginMatrices[0] = translation(0, 5, 0);
    data.skinBoneOriginMatrices[0] = translation(1, 0, 0);
    // With one skin bone at index 0, the node bone "root" has index 1.
    data.boneChild[1] = {0};
    data.rootBoneIndex = 1;
    MeshSkin* skin = skinOf(data);
    ASSERT_NE(nullptr, skin);
    // Node bones get no rows of their own; the root shows up only as the 5 in the y row of "s".
    EXPECT_EQ(3, skin->getMatrixPaletteSize());
    const Vec4* palette = skin->getMatrixPalette();
    EXPECT_EQ(Vec4(1, 0, 0, 1), palette[0]);
    EXPECT_EQ(Vec4(0, 1, 0, 5), palette[1]);

    EXPECT_EQ(2u, skin->getBoneCount());
    EXPECT_EQ("root", skin->getBoneByIndex(1)->getName());
    EXPECT_EQ(nullptr, skin->getBoneByIndex(2));
}

TEST_F(MeshSkinTest, LinksThatBreakTheTreeAreSkipped)
{
    // 0 -> 1 -> 2, then 2 -> 0 (a loop), 1 -> 1 (its own parent) and 0 -> 2 (a second parent).
    SkinData data = chain({"a", "b", "c"}, {});
    // The links of a are expected to win. Once it has taken b and c, the link from b to c would be
    // a second parent, and the one from c to a would close a loop.
    data.boneChild[0] = {1, 2};
    data.boneChild[1] = {2, 1};
    data.boneChild[2] = {0};
    data.rootBoneIndex = 0;
    MeshSkin* skin = skinOf(data);
    ASSERT_NE(nullptr, skin);
    Bone* a = skin->getBoneByIndex(0);
    Bone* b = skin->getBoneByIndex(1);
    Bone* c = skin->getBoneByIndex(2);
    EXPECT_EQ(nullptr, a->getParentBone());
    EXPECT_EQ(a, b->getParentBone());
    EXPECT_EQ(a, c->getParentBone()) << "the first link of c holds";
    EXPECT_EQ(2u, a->getChildBoneCount());
    EXPECT_EQ(0u, b->getChildBoneCount());
    EXPECT_EQ(0u, c->getChildBoneCount());
    // The result does not matter here: the call has to return, which a loop left among the bones
    // could prevent.
    skin->getMatrixPalette();
}

TEST_F(MeshSkinTest, RefusedSkins)
{
    std::vector<std::string> many;
    // The bound is inclusive, which makes one name more than the limit; pop_back() then brings the
    // list down to exactly the limit.
    for (int i = 0; i <= MeshSkin::kMaxSkinBones; ++i)
        many.push_back("b" + std::to_string(i));
    EXPECT_EQ(nullptr, skinOf(chain(many, {}))) << "61 skin bones";
    many.pop_back();
    EXPECT_NE(nullptr, skinOf(chain(many, {}))) << "60 skin bones";

    std::vector<std::string> nodes;
    for (int i = 0; i <= SkinData::kMaxBoneDepth; ++i)
        nodes.push_back("n" + std::to_string(i));
    SkinData deep = chain({}, nodes);
    for (int i = 1; i < static_cast<int>(nodes.size()); ++i)
        deep.boneChild[i - 1] = {i};
    deep.rootBoneIndex = 0;
    EXPECT_EQ(nullptr, skinOf(deep)) << "deeper than the limit";
    // Cuts the last link, so the chain from the root is one bone shorter and the last node hangs
    // on nothing.
    deep.boneChild.erase(SkinData::kMaxBoneDepth - 1);
    EXPECT_NE(nullptr, skinOf(deep)) << "as deep as the limit";

    // Links from the deepest parent up: each joins short chains, the result is too deep.
    SkinData upwards = chain({}, nodes);
    // Node i is the parent of node i - 1, so the root has the highest index. Looking at the depth
    // of the new parent alone would not catch this; the height of the branch being attached counts
    // too.
    for (int i = 1; i < static_cast<int>(nodes.size()); ++i)
        upwards.boneChild[i] = {i - 1};
    upwards.rootBoneIndex = SkinData::kMaxBoneDepth;
    EXPECT_EQ(nullptr, skinOf(upwards)) << "deeper than the limit, linked bottom up";
}

TEST_F(MeshSkinTest, ASecondSkinOfABundleComesFromTheCacheWithBonesOfItsOwn)
{
    const std::string path = write("quad.c3b", c3b(skinnedQuad()));
    MeshSkin* first = MeshSkin::create(path, "");
    ASSERT_NE(nullptr, first);
    // With the loaded bundle dropped and the file deleted, only the cache can supply the second
    // skin.
    Bundle3D::destroyInstance();
    std::filesystem::remove(path);
    MeshSkin* second = MeshSkin::create(path, "");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(first->getBoneCount(), second->getBoneCount());
    EXPECT_NE(first->getBoneByIndex(0), second->getBoneByIndex(0));
    EXPECT_EQ(nullptr, MeshSkin::create(folder / "none.c3b", ""));
}

TEST_F(MeshSkinTest, ASkinGivenTheRootBoneItAloneHoldsKeepsIt)
{
    MeshSkin* skin = skinOf(chain({"a"}, {}));
    ASSERT_NE(nullptr, skin);
    // Keeps the skin alive when the pool is cleared below, and is balanced by the release() at the
    // end.
    skin->retain();
    Bone* root = Bone::create("root");
    skin->setRootBone(root);
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The skin now holds the only reference to the root. Releasing the old root before retaining
    // the new one would destroy the bone that is being set.
    skin->setRootBone(root);
    EXPECT_EQ(root, skin->getRootBone());
    EXPECT_EQ(1u, root->getReferenceCount());
    skin->release();
}

} // namespace
} // namespace tesmo::test
