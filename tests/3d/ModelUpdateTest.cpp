/*
 * Rewrites model, texture and material library files in place and checks which sprites notice.
 * Each test writes its files, creates a sprite, writes a file again and then either calls
 * FileUtils::purgeCachedEntries or leaves it out. New sprites must show the new file only after
 * the purge, and a sprite made earlier must keep its old content. The two model updates differ in
 * index count, texture, bone count and duration, so a mixture of old and new parts fails too.
 */
#include "3d/Animation3D.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/Sprite3D.h"
#include "ModelFixtures.h"
#include "ModelTest.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// A model written again at its own path, as a second update writes it, shows in sprites made
// after FileUtils::purgeCachedEntries, while sprites made before keep what they show.
class ModelUpdateTest : public ModelTest
{
protected:
    // The first update: a quad on "a.png", two skin bones, two seconds; the second: one triangle
    // on "b.png", three skin bones, three seconds.
    static TestModel modelOfUpdate(int update)
    {
        TestModel model = skinnedQuad(update == 1 ? "a.png" : "b.png");
        // The vertices stay those of the quad; fewer indices, one more bone and a longer animation
        // are enough to tell the updates apart.
        if (update == 2)
        {
            model.indices = {0, 1, 2};
            model.skinBones.push_back({"elbow", Mat4()});
            model.length = 3.0f;
        }
        return model;
    }

    // With purge false the file on disk is new but nothing is told to look at it again, which
    // leaves the caches as they were.
    std::string writeUpdate(int update, bool purge)
    {
        const std::string path = write("m.c3b", c3b(modelOfUpdate(update)));
        if (purge)
            FileUtils::getInstance()->purgeCachedEntries();
        return path;
    }

    // Asks the texture cache by full path, so the comparison is one of object identity: a sprite
    // must hold the very texture the cache hands out for that picture.
    Texture2D* textureOf(const std::string& name)
    {
        return director->getTextureCache()->addImage(folder / name);
    }

    // A snapshot of what a sprite and its animation show. The texture pointer is borrowed, so the
    // sprite has to be alive when the snapshot is compared.
    struct Shown
    {
        int indices;
        Texture2D* texture;
        size_t skinBones;
        float seconds;
    };

    // A sprite without a skin counts as 0 bones and a missing animation as -1 seconds; neither
    // value matches an update, so expectUpdate fails instead of reading through null.
    static Shown shownBy(Sprite3D* sprite, Animation3D* animation)
    {
        return {sprite->getMesh()->getIndexCount(), sprite->getTexture(),
                sprite->getSkin() != nullptr ? sprite->getSkin()->getSkinBoneCount() : 0u,
                animation != nullptr ? animation->getDuration() : -1.0f};
    }

    // Two sprites made now: the first reads the model again, the second finds it cached.
    static void expectNewSpritesOnATextureOfWidth(const std::string& path, int width)
    {
        for (int made = 0; made < 2; ++made)
        {
            Sprite3D* sprite = Sprite3D::create(path);
            ASSERT_NE(sprite, nullptr);
            ASSERT_NE(sprite->getTexture(), nullptr) << made;
            EXPECT_EQ(sprite->getTexture()->getPixelsWide(), width) << made;
        }
    }

    // Update 1 is two triangles, 6 indices, with 2 bones over 2 seconds; update 2 is one triangle,
    // 3 indices, with 3 bones over 3 seconds.
    void expectUpdate(const Shown& shown, int update)
    {
        EXPECT_EQ(shown.indices, update == 1 ? 6 : 3) << update;
        EXPECT_EQ(shown.texture, textureOf(update == 1 ? "a.png" : "b.png")) << update;
        EXPECT_EQ(shown.skinBones, update == 1 ? 2u : 3u) << update;
        EXPECT_EQ(shown.seconds, update == 1 ? 2.0f : 3.0f) << update;
    }
};

TEST_F(ModelUpdateTest, ASecondUpdateInPlaceShowsInNewSpritesAndTheShownOneKeepsTheFirst)
{
    writeTexture("a.png");
    writeTexture("b.png");
    const std::string path = writeUpdate(1, true);
    Sprite3D* first = Sprite3D::create(path);
    ASSERT_NE(first, nullptr);
    // Both references keep the first sprite and its animation alive whatever the caches let go of
    // at the next purge; they are given back at the end.
    first->retain();
    Animation3D* firstAnimation = Animation3D::getOrCreate(path);
    ASSERT_NE(firstAnimation, nullptr);
    firstAnimation->retain();
    expectUpdate(shownBy(first, firstAnimation), 1);

    writeUpdate(2, true);
    Sprite3D* second = Sprite3D::create(path);
    ASSERT_NE(second, nullptr);
    expectUpdate(shownBy(second, Animation3D::getOrCreate(path)), 2);
    // Checked after the second model is loaded, because that load is what could have disturbed the
    // parts the first sprite uses.
    expectUpdate(shownBy(first, firstAnimation), 1);
    first->release();
    firstAnimation->release();
}

TEST_F(ModelUpdateTest, AModelChangedWithoutAPurgeIsNotReadAgainAndAPurgeOfNothingKeepsTheMesh)
{
    writeTexture("a.png");
    writeTexture("b.png");
    const std::string path = writeUpdate(1, true);
    Sprite3D* first = Sprite3D::create(path);
    ASSERT_NE(first, nullptr);
    // Only the address is kept, to tell a cached mesh from one built anew.
    Mesh* mesh = first->getMesh();
    ASSERT_NE(Animation3D::getOrCreate(path), nullptr);

    // The disk now holds update 2, yet the sprite made next must still show update 1 and use the
    // same mesh.
    writeUpdate(2, false);
    Sprite3D* unpurged = Sprite3D::create(path);
    ASSERT_NE(unpurged, nullptr);
    expectUpdate(shownBy(unpurged, Animation3D::getOrCreate(path)), 1);
    EXPECT_EQ(unpurged->getMesh(), mesh);

    // The same file as before, now seen as changed.
    FileUtils::getInstance()->purgeCachedEntries();
    Sprite3D* second = Sprite3D::create(path);
    ASSERT_NE(second, nullptr);
    expectUpdate(shownBy(second, Animation3D::getOrCreate(path)), 2);
    mesh = second->getMesh();
    // No file changed since the last purge, so this one must leave the cached mesh in place: the
    // next sprite gets the same object, not an equal copy.
    FileUtils::getInstance()->purgeCachedEntries();
    Sprite3D* again = Sprite3D::create(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getMesh(), mesh);
    expectUpdate(shownBy(again, Animation3D::getOrCreate(path)), 2);
}

TEST_F(ModelUpdateTest, ATextureWrittenAgainInPlaceShowsOnNewSpritesOfTheSameModel)
{
    writeTexture("a.png");
    const std::string path = writeUpdate(1, true);
    Sprite3D* first = Sprite3D::create(path);
    ASSERT_NE(first, nullptr);
    first->retain();
    ASSERT_EQ(first->getTexture()->getPixelsWide(), 2);

    // The picture goes from 2×2 to 4×1 while the model file stays as it is, so the width alone
    // tells which version a sprite shows.
    write("a.png", whitePngBytes(4, 1));
    FileUtils::getInstance()->purgeCachedEntries();
    expectNewSpritesOnATextureOfWidth(path, 4);
    EXPECT_EQ(first->getTexture()->getPixelsWide(), 2);
    first->release();
}

// An OBJ model's material library names its picture: the library written again alone, naming
// a picture 4 pixels wide in place of one 2 wide, shows on new sprites of the unchanged model.
TEST_F(ModelUpdateTest, AMaterialLibraryWrittenAgainAloneShowsOnNewSpritesOfTheModel)
{
    writeTexture("a.png");
    write("b.png", whitePngBytes(4, 1));
    write("o.mtl", "newmtl skin\nmap_Kd a.png\n");
    const std::string path =
        write("o.obj", "mtllib o.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl skin\nf 1/1 2/2 3/3\n");
    // Comes after all the files are written, so that the first sprite starts from what is on disk
    // now.
    FileUtils::getInstance()->purgeCachedEntries();
    Sprite3D* first = Sprite3D::create(path);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getTexture(), nullptr);
    first->retain();
    ASSERT_EQ(first->getTexture()->getPixelsWide(), 2);

    // Only the library changes; both pictures have been there from the start and the bytes of
    // "o.obj" stay the same.
    write("o.mtl", "newmtl skin\nmap_Kd b.png\n");
    FileUtils::getInstance()->purgeCachedEntries();
    expectNewSpritesOnATextureOfWidth(path, 4);
    EXPECT_EQ(first->getTexture()->getPixelsWide(), 2);
    first->release();
}

} // namespace
} // namespace tesmo::test
