/*
 * Feeds sound and malformed model files to Sprite3D::create() and checks what comes back: null or
 * a sprite, its texture, skin, program and material id, and the line logged on refusal. Inputs are
 * plain OBJ text, a TestModel altered in memory and then written out by c3b() or c3t(), or single
 * records joined by assembleC3b(), which can be cut or left out one at a time. Textures and
 * material libraries have to be written before the model that names them is loaded. Log checks
 * capture stdout around the load alone.
 */
#include "3d/MeshSkin.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DMaterialCache.h"
#include "ModelFixtures.h"
#include "ModelTest.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// A minimal OBJ that loads: three positions and one face, with no material, normals or texture
// coordinates.
const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

using Sprite3DTest = ModelTest;

TEST_F(Sprite3DTest, FileEndingChoosesTheLoader)
{
    write("m.OBJ", kTriangle);
    write("m.c3b", c3b(skinnedQuad()));
    write("m.C3T", c3t(skinnedQuad()));
    write("m.fbx", kTriangle);
    struct Case
    {
        const char* name;
        bool loads;
    };
    // The case of the ending does not matter, as "m.OBJ" and "m.C3T" show. "m.fbx" holds valid OBJ
    // text, so only its name can refuse it; "ab" is shorter than an ending.
    const Case cases[] = {{"m.OBJ", true}, {"m.c3b", true}, {"m.C3T", true}, {"m.fbx", false}, {"ab", false},
                          {"missing.obj", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.loads, Sprite3D::create(c.name) != nullptr);
    }
}

TEST_F(Sprite3DTest, ProgramFollowsTextureAndSkin)
{
    writeTexture("skin.png");
    Sprite3D* plain = Sprite3D::create(write("plain.obj", kTriangle));
    Sprite3D* skinned = Sprite3D::create(write("skinned.c3b", c3b(skinnedQuad())));
    TestModel unskinned = skinnedQuad();
    // Same mesh and texture as `skinned`, so a different program further down can only come from
    // the skin.
    unskinned.hasSkin = false;
    Sprite3D* textured = Sprite3D::create(write("textured.c3b", c3b(unskinned)));
    ASSERT_TRUE(plain && skinned && textured);
    EXPECT_EQ(plain->getDefaultGLProgram(false), plain->getGLProgramState()->getGLProgram());
    EXPECT_EQ(skinned->getDefaultGLProgram(true), skinned->getGLProgramState()->getGLProgram());
    EXPECT_NE(textured->getGLProgramState()->getGLProgram(), skinned->getGLProgramState()->getGLProgram());
    EXPECT_EQ(nullptr, textured->getSkin());
}

TEST_F(Sprite3DTest, TextureAndBlendFunction)
{
    writeTexture("skin.png");
    writeTexture("other.png");
    Sprite3D* sprite = Sprite3D::create(write("m.c3b", c3b(skinnedQuad())), "other.png");
    ASSERT_NE(nullptr, sprite);
    Texture2D* other = sprite->getTexture();
    ASSERT_NE(nullptr, other);
    // The id is expected to depend on the texture: it changes when the texture goes and is the
    // same number again once `other` is back. A blend function set later does not touch it until
    // the next draw.
    const uint32_t material = sprite->getMeshCommand().getMaterialID();
    sprite->setTexture("missing.png");
    EXPECT_EQ(nullptr, sprite->getTexture());
    EXPECT_NE(material, sprite->getMeshCommand().getMaterialID());
    sprite->setTexture(other);
    EXPECT_EQ(material, sprite->getMeshCommand().getMaterialID());

    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, sprite->getBlendFunc());
    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(BlendFunc::ADDITIVE, sprite->getBlendFunc());
    EXPECT_EQ(material, sprite->getMeshCommand().getMaterialID()) << "the id follows at the next draw";
}

TEST_F(Sprite3DTest, ABundleWithoutMaterialIsUntexturedAndCachesNoTexture)
{
    TestModel model = skinnedQuad();
    model.texture.clear();
    const std::string path = write("bare.c3b", c3b(model));
    Sprite3D* sprite = Sprite3D::create(path);
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(nullptr, sprite->getTexture());
    // Looks under the file's full path followed by "#"; an entry there would mean that the absent
    // texture had been cached.
    EXPECT_EQ(nullptr, Sprite3DMaterialCache::getInstance()->getSprite3DMaterial(
                           FileUtils::getInstance()->fullPathForFilename(path) + "#"));
}

// Runs each file through create() and compares three outcomes: loaded, textured, skinned. Damage
// to the mesh refuses the model, whereas a bad material path or too large a skin costs only that
// part.
TEST_F(Sprite3DTest, MalformedModelsAreHandledAsSettled)
{
    writeTexture("skin.png");
    // Placed one level above the resource folder, where "../../x.mtl" from sub/ leads. As the file
    // exists, the model can only end up untextured because the library was refused, not because it
    // was missing.
    testing::writeBytes(folder.path() + "../x.mtl", "newmtl skin\nmap_Kd skin.png\n");
    const TestModel quad = skinnedQuad();
    const std::string mesh = meshRecord(quad);
    std::vector<std::string> sixtyOne;
    TestModel big = skinnedQuad();
    big.skinBones.clear();
    // Makes bones "b0" to "b60"; the table expects a skin of this size to be dropped while mesh
    // and texture stay.
    for (int i = 0; i < 61; ++i)
        big.skinBones.push_back({"b" + std::to_string(i), Mat4()});
    big.rootName = "b0";
    big.links = {};
    TestModel loop = skinnedQuad();
    // A link reads child, then parent: elbow under hip, arm under elbow, and hip under arm closes
    // the circle. A walk up the parents without a stop would never end.
    loop.links = {{"elbow", "hip", Mat4()}, {"arm", "elbow", Mat4()}, {"hip", "arm", Mat4()}};
    TestModel early = skinnedQuad();
    // The first link names elbow as parent before the second link has introduced it, so a loader
    // cannot count on parents coming first.
    early.links = {{"arm", "elbow", translation(0, 0, 3)}, {"elbow", "hip", translation(0, 2, 0)}};
    TestModel unsignedAttrib = skinnedQuad();
    std::string unsignedJson = c3t(unsignedAttrib);
    // The 10 is the length of "GL_FLOAT" with its quotes, and only the first match is changed. If
    // the fixture's text ever lost this string, find() would return npos and replace() would throw
    // instead of letting an unaltered file be tested.
    unsignedJson.replace(unsignedJson.find("\"GL_FLOAT\""), 10, "\"GL_UNSIGNED_INT\"");
    std::string repeatedId = c3t(skinnedQuad());
    repeatedId.replace(repeatedId.find("\"id\":\"arm\""), 10, "\"id\":\"elbow\"");
    std::string negativeSize = c3t(skinnedQuad());
    negativeSize.replace(negativeSize.find("\"vertexsize\":52"), 15, "\"vertexsize\":-1");

    struct Case
    {
        const char* name;
        std::string file;
        std::string bytes;
        bool loads;
        bool textured;
        bool skinned;
    };
    // The first case counts 1,000,000 with no data behind it; the second loses one byte of its
    // last element. In the OBJ texts, "f 1 2 4" asks for a fourth position of three, and "f 1//1
    // 2//1 3" gives the last corner no normal.
    const Case cases[] = {
        {"a count past the end", "count.c3b",
         assembleC3b({{"m", kRecordMesh, ByteWriter().u32(1).u32(0).u32(3).u32(1000000).data()}}), false, false,
         false},
        {"a truncated last element", "cut.c3b", assembleC3b({{"m", kRecordMesh, mesh.substr(0, mesh.size() - 1)}}),
         false, false, false},
        {"a bone that is its own ancestor", "loop.c3b", c3b(loop), true, true, true},
        {"a node bone named as parent before its link", "early.c3b", c3b(early), true, true, true},
        {"a repeated .c3t id", "repeated.c3t", repeatedId, true, true, true},
        {"a GL_UNSIGNED_INT attribute", "unsigned.c3t", unsignedJson, false, false, false},
        {"an OBJ index out of range", "range.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", false, false, false},
        {"\"vertexsize\" -1", "negative.c3t", negativeSize, false, false, false},
        {"a 61-bone skin draws unskinned", "big.c3b", c3b(big), true, true, false},
        {"an OBJ with no diffuse texture", "plain.obj", kTriangle, true, false, false},
        {"an OBJ without position floats", "short.obj", "vt 0 0\n", false, false, false},
        {"an OBJ mixing corners with and without normals", "mixed.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3\n", false, false, false},
        {"\"mtllib ../../x.mtl\"", "sub/escape.obj", std::string("mtllib ../../x.mtl\nusemtl skin\n") + kTriangle,
         true, false, false},
        {"\"map_Kd\" leaving the folders", "sub/tex.obj",
         std::string("mtllib tex.mtl\nusemtl skin\n") + kTriangle, true, false, false},
    };
    write("sub/tex.mtl", "newmtl skin\nmap_Kd ../../../../../../../../etc/passwd\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sprite3D* sprite = Sprite3D::create(write(c.file, c.bytes));
        // ASSERT rather than EXPECT: past this line the sprite is null only where refusal was
        // expected, so skipping null cannot hide a failed load.
        ASSERT_EQ(c.loads, sprite != nullptr);
        if (sprite == nullptr)
            continue;
        EXPECT_EQ(c.textured, sprite->getTexture() != nullptr);
        EXPECT_EQ(c.skinned, sprite->getSkin() != nullptr);
    }
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// An OBJ of more than 65,536 distinct corners: a strip of triangles over 65,540 positions.
std::string objOfTooManyCorners()
{
    constexpr int kPositions = 65540;
    std::string text;
    // About 12 characters for a position line plus a third of a 20-character face line stays under
    // 20 per position.
    text.reserve(kPositions * 20);
    for (int i = 0; i < kPositions; ++i)
        text += "v " + std::to_string(i) + " 0 0\n";
    // Steps by three, so no two faces share a corner. The last face starts at 65536, which makes
    // 21,846 faces and 65,538 corners, two more than 16-bit indices can address; the last two
    // positions stay unused.
    for (int i = 1; i + 2 <= kPositions; i += 3)
        text += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    return text;
}

// Asks three times for each bad file and expects one line in total, giving the file and the
// reason. A file already reported stays silent, so each case has a file name of its own.
TEST_F(Sprite3DTest, EveryRefusedModelIsNamedOnceWithTheReason)
{
    TestModel negativeSize = skinnedQuad();
    std::string negativeJson = c3t(negativeSize);
    negativeJson.replace(negativeJson.find("\"vertexsize\":52"), 15, "\"vertexsize\":-1");
    const std::string mesh = meshRecord(skinnedQuad());
    // Folders that carry model names: they exist, so the answer must be that they cannot be read
    // and not that they are missing.
    std::filesystem::create_directories(folder / "refused-folder.obj");
    std::filesystem::create_directories(folder / "refused-folder.c3b");
    struct Case
    {
        const char* name;
        std::string bytes; // none: the file is not written
        std::string line;  // after "Sprite3D: the file "<name>" "
    };
    const std::string full = folder.path();
    // The expected texts run to the line break, so nothing may follow the reason.
    // "refused-text.c3t" is the exception: it stops at the bracket, where further detail follows.
    const Case cases[] = {
        {"refused-many.obj", objOfTooManyCorners(),
         "is refused: Face addresses no vertex, or too many vertices or shapes, in [" + full +
             "refused-many.obj]\n"},
        {"refused-range.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n",
         "is refused: Face addresses no vertex, or too many vertices or shapes, in [" + full +
             "refused-range.obj]\n"},
        {"refused-faceless.obj", "v 0 0 0\n", "is refused: it cannot be read, or no face of it has a vertex\n"},
        {"refused-folder.obj", "", "is refused: it cannot be read, or no face of it has a vertex\n"},
        {"refused-mixed.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3\n",
         "is refused: its faces mix corners with and without normals or texture coordinates\n"},
        {"refused-missing.obj", "", "is missing\n"},
        {"refused-missing.c3t", "", "is missing\n"},
        {"refused-model.fbx", kTriangle, "is refused: its name ends in neither \".obj\", \".c3b\" nor \".c3t\"\n"},
        {"refused-signature.c3b", "C3X" + mesh,
         "is refused: it does not start with the \".c3b\" signature\n"},
        {"refused-version.c3b", assembleC3b({{"m", kRecordMesh, mesh}}, 1, 1),
         "is refused: its version is neither 0.1 nor 0.2\n"},
        {"refused-folder.c3b", "", "is refused: it cannot be read, or it is empty\n"},
        {"refused-count.c3b",
         assembleC3b({{"m", kRecordMesh, ByteWriter().u32(1).u32(0).u32(3).u32(1000000).data()}}),
         "is refused: its mesh record is cut short or counts more than the file holds\n"},
        {"refused-meshless.c3b", assembleC3b({{"t", kRecordMaterial, materialRecord("skin.png")}}),
         "is refused: it has no mesh record\n"},
        {"refused-text.c3t", "{\"mesh\": [", "is refused: it is no JSON document ("},
        {"refused-negative.c3t", negativeJson,
         "is refused: its mesh's \"vertexsize\" or \"indexnum\" is negative or more than its array holds\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty())
            write(c.name, c.bytes);
        ::testing::internal::CaptureStdout();
        // Asked for every frame: one line all the same.
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(Sprite3D::create(c.name), nullptr);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(occurrences(logged, std::string("Sprite3D: the file \"") + c.name + "\" " + c.line), 1u) << logged;
        EXPECT_EQ(occurrences(logged, "\n"), 1u) << logged;
    }
}

TEST_F(Sprite3DTest, AMaterialLibraryThatIsAFolderIsABadReferenceAndTheModelLoads)
{
    // The library's name exists but is a folder; such a bad reference costs the model only its
    // texture.
    std::filesystem::create_directories(folder / "library.mtl");
    ::testing::internal::CaptureStdout();
    Sprite3D* sprite = Sprite3D::create(write("foldered.obj", std::string("mtllib library.mtl\nusemtl skin\n") + kTriangle));
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(logged, "tesmo: Model: \"library.mtl\" of \"" + folder.path() +
                          "\" is no file that can be read; it is not loaded\n");
}

TEST_F(Sprite3DTest, ABrokenSkinIsNamedAndTheModelDrawsUnskinned)
{
    std::string skin = skinRecord(skinnedQuad());
    // Cuts the last 70 bytes off the skin record only; the mesh and material records stay whole,
    // so the sprite must still load, without a skin.
    skin.resize(skin.size() - 70);
    writeTexture("skin.png");
    const std::string path = write("refused-skin.c3b", assembleC3b({{"m", kRecordMesh, meshRecord(skinnedQuad())},
                                                                    {"s", kRecordSkin, skin},
                                                                    {"t", kRecordMaterial, materialRecord("skin.png")}}));
    ::testing::internal::CaptureStdout();
    Sprite3D* sprite = Sprite3D::create(path);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getSkin(), nullptr);
    EXPECT_EQ(logged, "tesmo: MeshSkin: the file \"" + path +
                          "\" is refused: its skin record is cut short or counts more than the file holds\n");
}

} // namespace
} // namespace tesmo::test
