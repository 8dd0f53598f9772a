/*
 * Draws models through Sprite3D in a headless GL context and judges them by single pixels read
 * back. A test writes its model, material and texture files, creates sprites from them, positions
 * them with place(), puts them on screen with show() and compares pixels with expectNear() or
 * expectTexture(). show() starts the director, so a test that loops swaps in its later scene with
 * replaceScene(). A change made after a draw needs another pass() before the pixels are read.
 */
#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/Sprite3D.h"
#include "ModelFixtures.h"
#include "ModelTest.h"
#include "core/Scene.h"
#include "support/HeadlessGL.h"
#include "support/ScopedCapabilities.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

namespace tesmo::test
{
namespace
{

using Pixel = std::array<std::uint8_t, 4>;

constexpr Pixel kClear{0, 0, 0, 255};

// Compares red, green and blue and leaves alpha out. The tolerance is inclusive: with the default
// of 6, an expected 128 accepts 122 to 134.
void expectNear(const Pixel& expected, const Pixel& actual, int tolerance = 6)
{
    for (size_t channel = 0; channel < 3; ++channel)
    {
        EXPECT_LE(std::abs(int(expected[channel]) - int(actual[channel])), tolerance)
            << "channel " << channel << ": expected " << int(expected[channel]) << ", read " << int(actual[channel]);
    }
}

// Eight corners, each face its own four corners with texture coordinates (0,0) (1,0) (1,1)
// (0,1), counter-clockwise seen from outside.
std::string cubeObj(const std::string& library)
{
    std::string obj = library.empty() ? "" : "mtllib " + library + "\nusemtl skin\n";
    obj += "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    // OBJ indices count from 1. The first row is the face at z = 1 and comes out as "f 1/1 2/2 3/3
    // 4/4", so its lower left corner gets (0,0) and its upper right (1,1).
    const int faces[6][4] = {{1, 2, 3, 4}, {6, 5, 8, 7}, {2, 6, 7, 3}, {5, 1, 4, 8}, {4, 3, 7, 8}, {5, 6, 2, 1}};
    for (const auto& face : faces)
    {
        obj += "f";
        for (int k = 0; k < 4; ++k)
            obj += " " + std::to_string(face[k]) + "/" + std::to_string(k + 1);
        obj += "\n";
    }
    return obj;
}

// A quad of position, normal and texture coordinate (stride 32), unlike the OBJ layout.
TestModel normalQuad()
{
    TestModel model;
    // Pairs of attribute index and float count: 3 + 3 + 2 floats of 4 bytes make the 32.
    model.attribs = {{0, 3}, {3, 3}, {2, 2}};
    // Each row is x, y, u, v; z = 0 and the normal (0,0,1) are filled in on insertion, so the
    // second corner becomes 1 -1 0, 0 0 1, 1 0.
    const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
    for (const auto& c : corners)
        model.vertices.insert(model.vertices.end(), {c[0], c[1], 0, 0, 0, 1, c[2], c[3]});
    model.indices = {0, 1, 2, 0, 2, 3};
    model.texture = "skin.png";
    return model;
}

// Fixture that gives model units a size in pixels: under the 2D projection a model reaching from
// -1 to 1, scaled by s, covers s pixels to either side of its position. At (320, 480) with scale
// 100 that is x 220 to 420 and y 380 to 580.
class Sprite3DDrawTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        director->setProjection(Director::Projection::_2D);
        writeTexture("skin.png");
    }

    // Reports a failed load but hands the null back, because ASSERT_NE cannot be used in a
    // function that returns a value.
    Sprite3D* place(Sprite3D* sprite, float x, float y, float scale)
    {
        EXPECT_NE(nullptr, sprite);
        if (sprite != nullptr)
        {
            sprite->setPosition(Vec2(x, y));
            sprite->setScale(scale);
        }
        return sprite;
    }

    // Calls runWithScene(), so it is for a test's first scene only. Null nodes are left out, which
    // lets the other models still be drawn when one failed to load.
    void show(std::initializer_list<Node*> nodes)
    {
        Scene* scene = Scene::create();
        for (Node* node : nodes)
        {
            if (node != nullptr)
                scene->addChild(node);
        }
        director->runWithScene(scene);
        pass();
        pass();
    }

    // The four quadrant centres of a face of half-size `half` around (x, y): top left, top right,
    // bottom left, bottom right.
    std::array<Pixel, 4> quadrants(int x, int y, int half)
    {
        // Half of the half-size lands in the middle of a quadrant, away from its edges: 100 gives
        // offsets of 50. y grows upwards, so y + q is the upper row.
        const int q = half / 2;
        return {HeadlessGL::readPixel(x - q, y + q), HeadlessGL::readPixel(x + q, y + q),
                HeadlessGL::readPixel(x - q, y - q), HeadlessGL::readPixel(x + q, y - q)};
    }

    void expectTexture(int x, int y, int half, const Pixel& tint = {255, 255, 255, 255})
    {
        const auto seen = quadrants(x, y, half);
        const Pixel texels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            Pixel expected;
            // The product is formed in int, so 255 * 255 does not wrap before the division; a
            // green texel under a tint of 128 gives 255 * 128 / 255 = 128.
            for (int c = 0; c < 4; ++c)
                expected[c] = static_cast<std::uint8_t>(texels[i][c] * tint[c] / 255);
            expectNear(expected, seen[i]);
        }
    }
};

TEST_F(Sprite3DDrawTest, TexturedCubeShowsItsTextureTimesTheDisplayColourOnItsFrontFace)
{
    write("cube.mtl", "newmtl skin\nKd 1 1 1\nmap_Kd skin.png\n");
    Sprite3D* cube = place(Sprite3D::create(write("cube.obj", cubeObj("cube.mtl"))), 320, 480, 100);
    cube->setColor(Color3B(255, 128, 255));
    show({cube});

    ASSERT_NE(nullptr, cube->getTexture());
    expectTexture(320, 480, 100, {255, 128, 255, 255});
    // The cube's top edge is at 480 + 100 = 580, so 590 must still be background.
    expectNear(kClear, HeadlessGL::readPixel(320, 590));
    EXPECT_TRUE(cube->getMesh()->hasVertexAttrib(2));
}

TEST_F(Sprite3DDrawTest, UntexturedModelShowsItsDisplayColour)
{
    Sprite3D* plain = place(Sprite3D::create(write("plain.obj", "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n")),
                            320, 480, 50);
    plain->setColor(Color3B(0, 200, 100));
    show({plain});
    EXPECT_EQ(nullptr, plain->getTexture());
    expectNear({0, 200, 100, 255}, HeadlessGL::readPixel(320, 480));
}

// Three routes to a mesh with texture coordinates but no texture: no material library, a texture
// taken away after loading, and a map_Kd path that climbs out of the folders.
TEST_F(Sprite3DDrawTest, ModelsWithTextureCoordinatesButNoTextureShowTheirDisplayColour)
{
    write("skin.mtl", "newmtl skin\nmap_Kd skin.png\n");
    write("refused.mtl", "newmtl skin\nmap_Kd ../../../../../../../../refused.png\n");
    Sprite3D* bare = place(Sprite3D::create(write("bare.obj", cubeObj(""))), 120, 480, 60);
    Sprite3D* unset = place(Sprite3D::create(write("unset.obj", cubeObj("skin.mtl"))), 320, 480, 60);
    Sprite3D* refused = place(Sprite3D::create(write("refused.obj", cubeObj("refused.mtl"))), 520, 480, 60);
    ASSERT_NE(nullptr, unset);
    ASSERT_NE(nullptr, unset->getTexture());
    unset->setTexture(static_cast<Texture2D*>(nullptr));
    show({bare, unset, refused});

    const int centres[] = {120, 320, 520};
    Sprite3D* const models[] = {bare, unset, refused};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(nullptr, models[i]);
        EXPECT_EQ(nullptr, models[i]->getTexture());
        EXPECT_TRUE(models[i]->getMesh()->hasVertexAttrib(2));
        // Set after show() has drawn the models, so the colours must reach sprites already on
        // screen; the pass() below the loop draws them anew before the pixels are read.
        models[i]->setColor(Color3B(0, 200, 100));
    }
    pass();
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        for (const Pixel& seen : quadrants(centres[i], 480, 60))
            expectNear({0, 200, 100, 255}, seen);
    }
}

// Two models behind a symbolic link. Lying physically outside the folder does not refuse the
// cube's texture, and a path that reads as the existing folder/skin.png does not admit the other
// one.
TEST_F(Sprite3DDrawTest, ALinkedFolderInsideTheResourceRootServesItsModelsTextures)
{
    testing::TempFolder outside;
    testing::writeBytes(outside / "cube.mtl", "newmtl skin\nmap_Kd skin.png\n");
    testing::writeBytes(outside / "cube.obj", cubeObj("cube.mtl"));
    // Written as folder/skin.png, which exists; through the link it climbs out of the root.
    testing::writeBytes(outside / "climb.mtl", "newmtl skin\nmap_Kd ../skin.png\n");
    testing::writeBytes(outside / "climb.obj", cubeObj("climb.mtl"));
    std::filesystem::copy_file(folder / "skin.png", outside / "skin.png");
    std::filesystem::create_directory_symlink(outside.path(), folder / "linked");

    Sprite3D* linked = place(Sprite3D::create("linked/cube.obj"), 320, 480, 100);
    ::testing::internal::CaptureStdout();
    // Only this load is captured. The capture ends before the first ASSERT, which could otherwise
    // leave the test with stdout still redirected.
    Sprite3D* climbing = Sprite3D::create("linked/climb.obj");
    const std::string refusal = ::testing::internal::GetCapturedStdout();

    ASSERT_NE(nullptr, linked);
    ASSERT_NE(nullptr, linked->getTexture());
    ASSERT_NE(nullptr, climbing);
    EXPECT_EQ(nullptr, climbing->getTexture());
    EXPECT_NE(std::string::npos, refusal.find("\"../skin.png\"")) << refusal;
    EXPECT_NE(std::string::npos, refusal.find("lies outside the resource folders")) << refusal;
    show({linked});
    expectTexture(320, 480, 100);
}

// The strides differ, 3 + 2 floats or 20 bytes against 3 + 3 + 2 or 32, and both models share the
// frame, so attribute offsets left over from one would distort the other.
TEST_F(Sprite3DDrawTest, ModelsOfDifferentVertexLayoutsDrawRightInOneFrame)
{
    write("cube.mtl", "newmtl skin\nmap_Kd skin.png\n");
    Sprite3D* cube = place(Sprite3D::create(write("cube.obj", cubeObj("cube.mtl"))), 160, 480, 80);
    Sprite3D* quad = place(Sprite3D::create(write("quad.c3b", c3b(normalQuad()))), 480, 480, 80);
    show({cube, quad});
    ASSERT_NE(nullptr, quad->getTexture());
    EXPECT_EQ(20, cube->getMesh()->getVertexSizeInBytes());
    EXPECT_EQ(32, quad->getMesh()->getVertexSizeInBytes());
    {
        SCOPED_TRACE("OBJ");
        expectTexture(160, 480, 80);
    }
    {
        SCOPED_TRACE("bundle");
        expectTexture(480, 480, 80);
    }
}

TEST_F(Sprite3DDrawTest, AnUnknownAttributeStaysUnboundButItsBytesStillCount)
{
    // Position, two floats of an attribute nobody knows, texture coordinate.
    TestModel model;
    // The texture coordinate starts at byte 20 of a 28-byte vertex. If the two floats of attribute
    // 9 were skipped without being counted, it would be read from byte 12, where the 7s lie.
    model.attribs = {{0, 3}, {9, 2}, {2, 2}};
    const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
    for (const auto& c : corners)
        model.vertices.insert(model.vertices.end(), {c[0], c[1], 0, 7, 7, c[2], c[3]});
    model.indices = {0, 1, 2, 0, 2, 3};
    model.texture = "skin.png";
    for (const char* ending : {".c3b", ".c3t"})
    {
        SCOPED_TRACE(ending);
        Sprite3D* quad = place(
            Sprite3D::create(write(std::string("odd") + ending, ending[3] == 'b' ? c3b(model) : c3t(model))), 320, 480,
            80);
        ASSERT_NE(nullptr, quad);
        EXPECT_EQ(28, quad->getMesh()->getVertexSizeInBytes());
        // The second round finds the first round's scene running and has to replace it.
        if (director->getRunningScene() == nullptr)
            show({quad});
        else
        {
            Scene* scene = Scene::create();
            scene->addChild(quad);
            director->replaceScene(scene);
            pass();
            pass();
        }
        expectTexture(320, 480, 80);
    }
}

// Two sprites from one file use the same Animation3D but hold different poses, `moved` the end and
// `still` the start. Calling startWithTarget() and update() by hand fixes the progress without a
// clock; a pose kept per file would show both alike.
TEST_F(Sprite3DDrawTest, SkinnedModelsShowTheirOwnPoses)
{
    const std::string path = write("skinned.c3b", c3b(skinnedQuad()));
    Sprite3D* moved = place(Sprite3D::create(path), 160, 480, 40);
    Sprite3D* still = place(Sprite3D::create(path), 160, 200, 40);
    ASSERT_NE(nullptr, moved->getSkin());
    Animation3D* animation = Animation3D::getOrCreate(path);
    ASSERT_NE(nullptr, animation);
    Animate3D* move = Animate3D::create(animation);
    move->startWithTarget(moved);
    move->update(1.0f);
    Animate3D* rest = Animate3D::create(animation);
    rest->startWithTarget(still);
    rest->update(0.0f);
    show({moved, still});

    // The arm's top edge moved 4 units (160 px) to the right; the hip's bottom edge stayed.
    EXPECT_NE(kClear, HeadlessGL::readPixel(160 + 160, 480 + 35));
    expectNear(kClear, HeadlessGL::readPixel(160 - 30, 480 + 35));
    EXPECT_NE(kClear, HeadlessGL::readPixel(160 + 10, 480 - 35));
    EXPECT_NE(kClear, HeadlessGL::readPixel(160 - 30, 200 + 35));
    expectNear(kClear, HeadlessGL::readPixel(160 + 160, 200 + 35));
}

TEST_F(Sprite3DDrawTest, AnimateRunByTheActionManagerMovesTheBones)
{
    const std::string path = write("run.c3b", c3b(skinnedQuad()));
    Sprite3D* sprite = place(Sprite3D::create(path), 160, 480, 40);
    // Set before the action is run, so that progress does not depend on the machine's speed.
    // show() makes two passes and the loop 25 more, enough to reach the end pose.
    useSteppedClock(100000);
    sprite->runAction(Animate3D::create(Animation3D::getOrCreate(path)));
    show({sprite});
    for (int i = 0; i < 25; ++i)
        pass();
    EXPECT_NE(kClear, HeadlessGL::readPixel(160 + 160, 480 + 35));
    expectNear(kClear, HeadlessGL::readPixel(160 - 30, 480 + 35));
}

TEST_F(Sprite3DDrawTest, RestoredMeshDrawsTheSamePixelsWithAndWithoutVertexArrayObjects)
{
    for (const bool vao : {false, true})
    {
        SCOPED_TRACE(vao ? "vertex array objects" : "client arrays");
        // A copy with one capability changed, put in force before the model is created.
        Configuration::Capabilities capabilities = Configuration::getInstance()->getCapabilities();
        capabilities.supportsShareableVAO = vao;
        ScopedCapabilities scoped(capabilities);
        write("cube.mtl", "newmtl skin\nmap_Kd skin.png\n");
        Sprite3D* cube = place(Sprite3D::create(write("cube.obj", cubeObj("cube.mtl"))), 320, 480, 100);
        if (director->getRunningScene() == nullptr)
            show({cube});
        else
        {
            Scene* scene = Scene::create();
            scene->addChild(cube);
            director->replaceScene(scene);
            pass();
            pass();
        }
        expectTexture(320, 480, 100);
        // GL may hand the rebuilt buffers their old names...
        cube->getMesh()->restore();
        // restore() rebuilds buffers and draws nothing: without this pass the check would read the
        // earlier frame.
        pass();
        expectTexture(320, 480, 100);
        // ...or others, when another mesh's buffers come in between.
        Mesh* other = Mesh::create({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {}, {0, 1, 2});
        cube->getMesh()->restore();
        other->restore();
        pass();
        expectTexture(320, 480, 100);
    }
}

} // namespace
} // namespace tesmo::test
