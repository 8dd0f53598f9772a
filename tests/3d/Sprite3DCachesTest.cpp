/*
 * Checks what the 3D caches hold, when they let go of it, and what sprites of one model share.
 * Probe objects that note the state of the Director from their destructors are put into the
 * caches, and then the Director is ended. The second test takes the model file away after the
 * first sprite, so that only the caches can serve the next one.
 */
#include "3d/Animation3DCache.h"
#include "3d/Mesh.h"
#include "3d/MeshCache.h"
#include "3d/MeshSkinDataCache.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DMaterialCache.h"
#include "ModelFixtures.h"
#include "ModelTest.h"
#include "renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tesmo::test
{
namespace
{

// What was still alive when a cached object went.
struct Witness
{
    bool gone = false;
    bool textureCacheAlive = false;
    bool viewAlive = false;

    // Runs inside a probe's destructor, so it sees the Director at the very moment the cache drops
    // its last reference.
    void record()
    {
        gone = true;
        Director* director = Director::getInstance();
        textureCacheAlive = director->getTextureCache() != nullptr;
        viewAlive = director->getOpenGLView() != nullptr;
    }
};

// Holds the witness by reference, so the witness must outlive the texture and whatever cache holds
// it.
class ProbeTexture : public Texture2D
{
public:
    explicit ProbeTexture(Witness& witness) : _witness(witness) {}
    ~ProbeTexture() override { _witness.record(); }

private:
    Witness& _witness;
};

// The same for the mesh cache, under the same condition on the witness.
class ProbeMesh : public Mesh
{
public:
    explicit ProbeMesh(Witness& witness) : _witness(witness) {}
    ~ProbeMesh() override { _witness.record(); }

private:
    Witness& _witness;
};

using Sprite3DCachesTest = ModelTest;

TEST_F(Sprite3DCachesTest, EndingTheDirectorEmptiesThe3DCachesWhileTexturesAndTheViewLive)
{
    Witness texture;
    Witness mesh;
    auto* probeTexture = new ProbeTexture(texture);
    const uint8_t white[4] = {255, 255, 255, 255};
    ASSERT_TRUE(probeTexture->initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    Sprite3DMaterialCache::getInstance()->addSprite3DMaterial("probe#", probeTexture);
    // Gives up the test's own reference; the cache is now the only owner, so the probe dies
    // exactly when the cache lets go.
    probeTexture->release();
    auto* probeMesh = new ProbeMesh(mesh);
    MeshCache::getInstance()->addMesh("probe#", probeMesh);
    probeMesh->release();

    const std::string path = write("quad.c3b", c3b(skinnedQuad()));
    writeTexture("skin.png");
    ASSERT_NE(nullptr, Sprite3D::create(path));
    // Makes sure there is something to empty, or the zero sizes below would prove nothing.
    EXPECT_NE(0u, MeshSkinDataCache::getInstance()->size());

    director->end();
    // end() only asks for the shutdown; the next mainLoop carries it out.
    director->mainLoop();
    // The view went with the Director, so the fixture must not keep the old pointer.
    view = nullptr;

    EXPECT_TRUE(texture.gone);
    EXPECT_TRUE(texture.textureCacheAlive);
    EXPECT_TRUE(texture.viewAlive);
    EXPECT_TRUE(mesh.gone);
    EXPECT_TRUE(mesh.viewAlive);
    EXPECT_EQ(0u, MeshCache::getInstance()->size());
    EXPECT_EQ(0u, Sprite3DMaterialCache::getInstance()->size());
    EXPECT_EQ(0u, MeshSkinDataCache::getInstance()->size());
    EXPECT_EQ(0u, Animation3DCache::getInstance()->size());

    // A new Director reads the model from its file again: without the file it cannot.
    director = Director::getInstance();
    attachView(kWidth, kHeight);
    FileUtils::getInstance()->addSearchPath(folder.path());
    // With the file gone, a sprite could come only from something left in a cache, so null is the
    // proof that they are empty.
    std::filesystem::remove(path);
    EXPECT_EQ(nullptr, Sprite3D::create(path));
    write("quad.c3b", c3b(skinnedQuad()));
    Sprite3D* again = Sprite3D::create(path);
    ASSERT_NE(nullptr, again);
    // "skin.png" was never removed, so the model finds its texture again once its own file is
    // back.
    EXPECT_NE(nullptr, again->getTexture());
    EXPECT_NE(nullptr, again->getSkin());
}

TEST_F(Sprite3DCachesTest, ASecondSpriteSharesTheMeshAndTextureButHasItsOwnSkin)
{
    writeTexture("skin.png");
    const std::string path = write("quad.c3t", c3t(skinnedQuad()));
    Sprite3D* first = Sprite3D::create(path);
    ASSERT_NE(nullptr, first);
    // Drops the bundle reader and then the file, which leaves the caches as the only source for
    // the second sprite.
    Bundle3D::destroyInstance();
    std::filesystem::remove(path);
    Sprite3D* second = Sprite3D::create(path);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(first->getMesh(), second->getMesh());
    EXPECT_EQ(first->getTexture(), second->getTexture());
    ASSERT_NE(nullptr, second->getSkin());
    // Skin and program state differ for each sprite, so that posing one does not move the other,
    // while the mesh and texture can be shared.
    EXPECT_NE(first->getSkin(), second->getSkin());
    EXPECT_NE(first->getGLProgramState(), second->getGLProgramState());
}

} // namespace
} // namespace tesmo::test
