/*
 * Checks the reader of model bundles, which come as binary .c3b records or as .c3t JSON. A fixture
 * test builds bytes, writes them to a file, opens it with load and then asks for mesh, skin,
 * material or animation data. All of this goes through one shared Bundle3D instance that answers
 * from the bundle opened last, so load must succeed before a section is read. Broken headers and
 * unparsable JSON fail in load, while damage inside a section shows only when that section is
 * read. Both formats are also held to the same result for the same model.
 */
#include "3d/Bundle3D.h"
#include "ModelFixtures.h"
#include "ModelTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tesmo::test
{
namespace
{

class Bundle3DTest : public ModelTest
{
protected:
    Bundle3D* bundle() { return Bundle3D::getInstance(); }

    // A bundle of its own name, so that the loader reads each one afresh.
    bool load(const std::string& bytes, const std::string& ending = ".c3b")
    {
        const std::string path = write("b" + std::to_string(++files) + ending, bytes);
        return bundle()->load(path);
    }

    int files = 0;
};

// Compares element by element with float tolerance and goes on after a mismatch, so one run lists
// every differing index.
void expectMatrix(const Mat4& expected, const Mat4& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected.m[i], actual.m[i]) << "element " << i;
}

// One attribute, number 0 with 3 floats, so the 9 floats make 3 vertices of 12 bytes each.
TestModel triangle()
{
    TestModel model;
    model.attribs = {{0, 3}};
    model.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    model.indices = {0, 1, 2};
    return model;
}

// A header is 4 signature bytes, two version bytes and a 4-byte reference count, 10 bytes in all,
// so the cut at 20 leaves just 10 bytes of the reference table.
TEST_F(Bundle3DTest, HeaderAndReferenceTable)
{
    const std::vector<BundleRecord> records = recordsOf(triangle());
    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
    };
    // The signature ends in a zero byte, so it is built with an explicit length; as a plain C
    // string it would stop after 3 characters. The case with another signature swaps only the
    // first 3 bytes, so nothing else can cause its refusal.
    const Case cases[] = {
        {"version 0.1", assembleC3b(records, 0, 1), true},
        {"version 0.2", assembleC3b(records, 0, 2), true},
        {"version 0.3", assembleC3b(records, 0, 3), false},
        {"version 1.1", assembleC3b(records, 1, 1), false},
        {"only the signature", std::string("C3B\0", 4), false},
        {"another signature", "C3T" + assembleC3b(records).substr(3), false},
        {"empty file", "", false},
        {"reference table cut short", assembleC3b(records).substr(0, 20), false},
        {"reference count past the end", ByteWriter().bytes(std::string("C3B\0", 4)).u8(0).u8(2).u32(0x10000000).data(),
         false},
        {"empty reference id", ByteWriter().bytes(std::string("C3B\0", 4)).u8(0).u8(2).u32(1).str("").u32(34).u32(0).data(),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.loads, load(c.bytes));
    }
}

// Deleting the file between the two loads shows that the second is answered from what is already
// open. A test that rewrote the open bundle under the same path would therefore still see the old
// content.
TEST_F(Bundle3DTest, OpeningTheOpenBundleAgainReadsNothing)
{
    const std::string path = write("same.c3b", c3b(triangle()));
    ASSERT_TRUE(bundle()->load(path));
    std::filesystem::remove(path);
    EXPECT_TRUE(bundle()->load(path));
    MeshData mesh;
    EXPECT_TRUE(bundle()->loadMeshData("", &mesh));
}

TEST_F(Bundle3DTest, MeshRecords)
{
    TestModel model = triangle();
    const std::string mesh = meshRecord(model);
    // Same layout and indices as the first mesh but other positions, so the vertices tell which of
    // the two records was read.
    TestModel other = triangle();
    other.vertices = {5, 5, 5, 6, 6, 6, 7, 7, 7};
    struct Case
    {
        const char* name;
        std::vector<BundleRecord> records;
        bool reads;
        std::vector<float> vertices;
    };
    // A mesh record runs attribute count, attributes of two 4-byte numbers, float count, floats,
    // index count, 2-byte indices. The float cut keeps 4 + 8 + 4 + 8 * 4 = 48 bytes, up to the
    // ninth float, and 3 bytes of that one.
    const Case cases[] = {
        {"one record", {{"m", kRecordMesh, mesh}}, true, model.vertices},
        {"only the first record of the type counts, whatever its id",
         {{"first", kRecordMesh, mesh}, {"second", kRecordMesh, meshRecord(other)}}, true, model.vertices},
        {"no attributes", {{"m", kRecordMesh, ByteWriter().u32(0).u32(0).u32(0).data()}}, false, {}},
        {"no vertex floats", {{"m", kRecordMesh, ByteWriter().u32(1).u32(0).u32(3).u32(0).u32(0).data()}}, false, {}},
        {"vertex float count past the end",
         {{"m", kRecordMesh, ByteWriter().u32(1).u32(0).u32(3).u32(0x40000000).f32(1).data()}}, false, {}},
        {"attribute count past the end", {{"m", kRecordMesh, ByteWriter().u32(0x20000000).data()}}, false, {}},
        {"index count past the end", {{"m", kRecordMesh, mesh.substr(0, mesh.size() - 8) + ByteWriter().u32(9).u16(0).data()}},
         false, {}},
        {"last float cut to 3 bytes", {{"m", kRecordMesh, mesh.substr(0, 4 + 8 + 4 + 8 * 4 + 3)}}, false, {}},
        {"last index cut to 1 byte", {{"m", kRecordMesh, mesh.substr(0, mesh.size() - 1)}}, false, {}},
        {"no mesh record", {{"x", kRecordMaterial, materialRecord("t.png")}}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(assembleC3b(c.records)));
        MeshData data;
        ASSERT_EQ(c.reads, bundle()->loadMeshData("any", &data));
        if (c.reads)
        {
            EXPECT_EQ(c.vertices, data.vertex);
            EXPECT_EQ(model.indices, data.indices);
            ASSERT_EQ(1u, data.attribs.size());
            EXPECT_EQ(12, data.attribs[0].attribSizeBytes);
            EXPECT_EQ(static_cast<GLenum>(GL_FLOAT), data.attribs[0].type);
        }
    }
}

TEST_F(Bundle3DTest, SkinRecords)
{
    TestModel model = skinnedQuad();
    const Mat4 rootPose = translation(1, 0, 0);
    const Mat4 elbowPose = translation(0, 2, 0);
    const Mat4 armPose = translation(0, 0, 3);
    model.rootTransform = rootPose;
    // A link is child, parent and the child's pose. The three poses move along different axes, so
    // a matrix stored for the wrong bone cannot pass.
    model.links = {{"elbow", "hip", elbowPose}, {"arm", "elbow", armPose}};
    ASSERT_TRUE(load(c3b(model)));
    SkinData skin;
    ASSERT_TRUE(bundle()->loadSkinData("", &skin));
    EXPECT_EQ((std::vector<std::string>{"hip", "arm"}), skin.skinBoneNames);
    EXPECT_EQ((std::vector<std::string>{"elbow"}), skin.nodeBoneNames) << "a skin root adds no node bone";
    EXPECT_EQ(0, skin.rootBoneIndex);
    expectMatrix(rootPose, skin.skinBoneOriginMatrices[0]);
    expectMatrix(armPose, skin.skinBoneOriginMatrices[1]);
    ASSERT_EQ(1u, skin.nodeBoneOriginMatrices.size());
    expectMatrix(elbowPose, skin.nodeBoneOriginMatrices[0]);
    // Indices count the skin bones first, then the node bones: hip 0, arm 1, elbow 2. The map thus
    // reads hip to elbow to arm, though arm has a lower index than its parent.
    EXPECT_EQ((std::map<int, std::vector<int>>{{0, {2}}, {2, {1}}}), skin.boneChild);
}

// The root "top" is no skin bone, so it becomes the first node bone. Appending one pose per link
// would give four poses for three bones; instead the second link of "low" replaces z 3 by z 4 at
// index 1.
TEST_F(Bundle3DTest, NodeBonePosesStayWithTheirBoneWhateverTheLinkOrder)
{
    TestModel model = skinnedQuad();
    model.rootName = "top";
    // "mid" is named as a parent before its own link; "low" is linked twice.
    model.links = {{"low", "mid", translation(0, 0, 3)},
                   {"mid", "top", translation(0, 2, 0)},
                   {"low", "mid", translation(0, 0, 4)}};
    model.rootTransform = translation(1, 0, 0);
    ASSERT_TRUE(load(c3b(model)));
    SkinData skin;
    ASSERT_TRUE(bundle()->loadSkinData("", &skin));
    ASSERT_EQ((std::vector<std::string>{"top", "low", "mid"}), skin.nodeBoneNames);
    ASSERT_EQ(3u, skin.nodeBoneOriginMatrices.size());
    expectMatrix(translation(1, 0, 0), skin.nodeBoneOriginMatrices[0]);
    expectMatrix(translation(0, 0, 4), skin.nodeBoneOriginMatrices[1]);
    expectMatrix(translation(0, 2, 0), skin.nodeBoneOriginMatrices[2]);
}

TEST_F(Bundle3DTest, BrokenSkinRecordsFail)
{
    const TestModel model = skinnedQuad();
    const std::string skin = skinRecord(model);
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // A skin record runs name, matrix, skin bone count, the bones, root name, root matrix, link
    // count, links. Nothing follows the counts of 1000000 and 5000, so the reader must fail
    // instead of believing them.
    const Case cases[] = {
        {"skin bone count past the end", ByteWriter().str("s").mat(Mat4()).u32(1000000).data()},
        {"inverse bind pose cut short", skin.substr(0, 4 + 1 + 4 + 64 + 4 + 4 + 3 + 60)},
        {"link count past the end", ByteWriter().str("s").mat(Mat4()).u32(0).str("r").mat(Mat4()).u32(5000).data()},
        {"last link's transform cut short", skin.substr(0, skin.size() - 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(assembleC3b({{"m", kRecordMesh, meshRecord(model)}, {"s", kRecordSkin, c.bytes}})));
        SkinData data;
        EXPECT_FALSE(bundle()->loadSkinData("", &data));
    }
}

TEST_F(Bundle3DTest, MaterialTextureResolvesBesideTheBundle)
{
    struct Case
    {
        const char* name;
        std::string texture;
        bool reads;
        std::string path;
    };
    const Case cases[] = {
        {"plain name", "skin.png", true, "models/skin.png"},
        {"sub folder", "tex/skin.png", true, "models/tex/skin.png"},
        {"empty name", "", false, ""},
        {"absolute name", "/etc/passwd", false, ""},
        {"leaving every readable folder", "../../../../../../../../etc/passwd", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = write("models/m" + std::to_string(++files) + ".c3b",
                                       assembleC3b({{"t", kRecordMaterial, materialRecord(c.texture)}}));
        ASSERT_TRUE(bundle()->load(path));
        MaterialData material;
        ASSERT_EQ(c.reads, bundle()->loadMaterialData("", &material));
        if (c.reads)
        {
            EXPECT_EQ(c.path, material.texturePath);
        }
    }
}

TEST_F(Bundle3DTest, ABundleOutsideTheSearchPathsFindsItsTextureBesideItself)
{
    // A bundle in another folder is opened first, so a folder kept from it would show in the
    // second texture path.
    ASSERT_TRUE(load(assembleC3b({{"t", kRecordMaterial, materialRecord("skin.png")}})));
    // Writable, so readable, but on no search path.
    const std::string outside = FileUtils::getInstance()->getWritablePath() + "outside/o.c3b";
    testing::writeBytes(outside, assembleC3b({{"t", kRecordMaterial, materialRecord("skin.png")}}));
    ASSERT_TRUE(bundle()->load(outside));
    MaterialData material;
    ASSERT_TRUE(bundle()->loadMaterialData("", &material));
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath() + "outside/skin.png", material.texturePath);
}

TEST_F(Bundle3DTest, AnimationRecords)
{
    const TestModel model = skinnedQuad();
    ASSERT_TRUE(load(c3b(model)));
    Animation3DData animation;
    ASSERT_TRUE(bundle()->loadAnimationData("", &animation));
    EXPECT_EQ(2.0f, animation._totalTime);
    ASSERT_EQ(2u, animation._translationKeys.at("arm").size());
    // Key times are fractions of the length: the arm's last key has time 1 although the animation
    // lasts 2 seconds.
    EXPECT_EQ(1.0f, animation._translationKeys.at("arm")[1]._time);
    EXPECT_EQ(4.0f, animation._translationKeys.at("arm")[1]._key.x);
    EXPECT_EQ(2u, animation._rotationKeys.at("arm").size());
    EXPECT_EQ(2u, animation._scaleKeys.at("arm").size());

    const std::string record = animationRecord(model);
    struct Case
    {
        const char* name;
        std::string bytes;
        bool reads;
    };
    // An animation record runs name, length, bone count, then for each bone a name, a key frame
    // count and the key frames. Having no bones is valid; a count with no data behind it is not.
    const Case cases[] = {
        {"no bone animations", ByteWriter().str("a").f32(1).u32(0).data(), true},
        {"bone animation count past the end", ByteWriter().str("a").f32(1).u32(100000).data(), false},
        {"key frame count past the end", ByteWriter().str("a").f32(1).u32(1).str("b").u32(1000).data(), false},
        {"last key frame cut short", record.substr(0, record.size() - 1), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(assembleC3b({{"a", kRecordAnimations, c.bytes}})));
        Animation3DData data;
        EXPECT_EQ(c.reads, bundle()->loadAnimationData("", &data));
    }
}

// ---- .c3t ----

TEST_F(Bundle3DTest, JsonBundleCarriesTheSameModelAsTheBinaryOne)
{
    // Gives the model unequal poses and a node bone, elbow, so that a matrix swapped or dropped in
    // one format makes the two results differ.
    TestModel model = skinnedQuad();
    model.rootTransform = translation(1, 2, 3);
    model.links = {{"elbow", "hip", translation(0, 1, 0)}, {"arm", "elbow", translation(0, 0, 1)}};
    model.skinBones[1].inverseBindPose = translation(-1, -2, -3);

    MeshData meshes[2];
    SkinData skins[2];
    MaterialData materials[2];
    Animation3DData animations[2];
    // This local array hides the fixture's file counter of the same name; load still uses the
    // counter.
    const std::string files[2] = {c3b(model), c3t(model)};
    const char* const endings[2] = {".c3b", ".c3t"};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(endings[i]);
        // All four sections are copied out in this pass, because the next load replaces the open
        // bundle.
        ASSERT_TRUE(load(files[i], endings[i]));
        ASSERT_TRUE(bundle()->loadMeshData("", &meshes[i]));
        ASSERT_TRUE(bundle()->loadSkinData("", &skins[i]));
        ASSERT_TRUE(bundle()->loadMaterialData("", &materials[i]));
        ASSERT_TRUE(bundle()->loadAnimationData("", &animations[i]));
    }
    // These floats are compared for exact equality, so the JSON text must carry enough digits to
    // give back the same values.
    EXPECT_EQ(meshes[0].vertex, meshes[1].vertex);
    EXPECT_EQ(meshes[0].indices, meshes[1].indices);
    ASSERT_EQ(meshes[0].attribs.size(), meshes[1].attribs.size());
    for (size_t i = 0; i < meshes[0].attribs.size(); ++i)
    {
        EXPECT_EQ(meshes[0].attribs[i].size, meshes[1].attribs[i].size);
        EXPECT_EQ(meshes[0].attribs[i].type, meshes[1].attribs[i].type);
        EXPECT_EQ(meshes[0].attribs[i].vertexAttrib, meshes[1].attribs[i].vertexAttrib);
        EXPECT_EQ(meshes[0].attribs[i].attribSizeBytes, meshes[1].attribs[i].attribSizeBytes);
    }
    EXPECT_EQ(skins[0].skinBoneNames, skins[1].skinBoneNames);
    EXPECT_EQ(skins[0].nodeBoneNames, skins[1].nodeBoneNames);
    EXPECT_EQ(skins[0].boneChild, skins[1].boneChild);
    EXPECT_EQ(skins[0].rootBoneIndex, skins[1].rootBoneIndex);
    ASSERT_EQ(skins[0].inverseBindPoseMatrices.size(), skins[1].inverseBindPoseMatrices.size());
    for (size_t i = 0; i < skins[0].inverseBindPoseMatrices.size(); ++i)
        expectMatrix(skins[0].inverseBindPoseMatrices[i], skins[1].inverseBindPoseMatrices[i]);
    for (size_t i = 0; i < skins[0].skinBoneOriginMatrices.size(); ++i)
        expectMatrix(skins[0].skinBoneOriginMatrices[i], skins[1].skinBoneOriginMatrices[i]);
    ASSERT_EQ(skins[0].nodeBoneOriginMatrices.size(), skins[1].nodeBoneOriginMatrices.size());
    for (size_t i = 0; i < skins[0].nodeBoneOriginMatrices.size(); ++i)
        expectMatrix(skins[0].nodeBoneOriginMatrices[i], skins[1].nodeBoneOriginMatrices[i]);
    EXPECT_EQ(materials[0].texturePath, materials[1].texturePath);
    EXPECT_EQ(animations[0]._totalTime, animations[1]._totalTime);
    // Translation and scale maps have the same type, so one loop can take both. Equal sizes, with
    // at finding each bone of the binary side, mean that both sides name the same bones.
    for (const auto* keys : {&animations[0]._translationKeys, &animations[0]._scaleKeys})
    {
        const auto& other = keys == &animations[0]._translationKeys ? animations[1]._translationKeys
                                                                    : animations[1]._scaleKeys;
        ASSERT_EQ(keys->size(), other.size());
        for (const auto& [bone, list] : *keys)
        {
            ASSERT_EQ(list.size(), other.at(bone).size());
            for (size_t k = 0; k < list.size(); ++k)
            {
                EXPECT_EQ(list[k]._time, other.at(bone)[k]._time);
                EXPECT_EQ(list[k]._key, other.at(bone)[k]._key);
            }
        }
    }
    ASSERT_EQ(animations[0]._rotationKeys.size(), animations[1]._rotationKeys.size());
    for (const auto& [bone, list] : animations[0]._rotationKeys)
    {
        ASSERT_EQ(list.size(), animations[1]._rotationKeys.at(bone).size());
        for (size_t k = 0; k < list.size(); ++k)
            EXPECT_EQ(list[k]._key, animations[1]._rotationKeys.at(bone)[k]._key);
    }
}

TEST_F(Bundle3DTest, JsonEdgeCases)
{
    // A document without "mesh" is an empty model that reads as success (files rely on it).
    ASSERT_TRUE(load("{}", ".c3t"));
    MeshData mesh;
    EXPECT_TRUE(bundle()->loadMeshData("", &mesh));
    EXPECT_TRUE(mesh.vertex.empty() && mesh.indices.empty() && mesh.attribs.empty());
    SkinData skin;
    EXPECT_FALSE(bundle()->loadSkinData("", &skin));
    MaterialData material;
    EXPECT_FALSE(bundle()->loadMaterialData("", &material));
    Animation3DData animation;
    EXPECT_FALSE(bundle()->loadAnimationData("", &animation));

    ASSERT_TRUE(load(R"({"animation":[]})", ".c3t"));
    EXPECT_FALSE(bundle()->loadAnimationData("", &animation));

    // Key frames may carry only some channels: "b" has a rotation and must get no translation or
    // scale entry, not even a default one. Bone "c" has no key frames and must not fail the read.
    ASSERT_TRUE(load(R"({"animation":[{"length":3,"bones":[{"boneId":"b","keyframes":[{"keytime":0.5,"rotation":[0,0,0,1]}]},{"boneId":"c"}]}]})",
                     ".c3t"));
    ASSERT_TRUE(bundle()->loadAnimationData("", &animation));
    EXPECT_EQ(3.0f, animation._totalTime);
    EXPECT_EQ(1u, animation._rotationKeys.at("b").size());
    EXPECT_EQ(0u, animation._translationKeys.count("b"));
    EXPECT_EQ(0u, animation._scaleKeys.count("b"));

    // The counts, not the array lengths, decide how much is read: 2 of 3 vertex numbers and 1 of 2
    // indices. Index 70000 does not fit 16 bits and wraps to 70000 - 65536 = 4464. An unknown
    // attribute name gives -1 and an unknown type 0, without failing the mesh.
    ASSERT_TRUE(load(R"({"mesh":[{"attributes":[{"size":3,"type":"GL_FLOAT","attribute":"VERTEX_ATTRIB_POSITION"},
        {"size":1,"type":"GL_UNSIGNED_INT","attribute":"VERTEX_ATTRIB_FOG"},{"size":2,"type":"GL_HALF"}],
        "body":[{"vertexsize":2,"vertices":[1,2,3],"indexnum":1,"indices":[70000,2]}]}]})",
                     ".c3t"));
    ASSERT_TRUE(bundle()->loadMeshData("", &mesh));
    EXPECT_EQ((std::vector<float>{1, 2}), mesh.vertex);
    EXPECT_EQ((std::vector<uint16_t>{static_cast<uint16_t>(70000)}), mesh.indices);
    ASSERT_EQ(3u, mesh.attribs.size());
    EXPECT_EQ(static_cast<GLenum>(GL_UNSIGNED_INT), mesh.attribs[1].type);
    EXPECT_EQ(-1, mesh.attribs[1].vertexAttrib);
    EXPECT_EQ(4, mesh.attribs[1].attribSizeBytes);
    EXPECT_EQ(0u, mesh.attribs[2].type);

    EXPECT_FALSE(load("{\"mesh\":[", ".c3t"));
    EXPECT_FALSE(load("", ".c3t"));
}

TEST_F(Bundle3DTest, JsonCountsBeyondTheirArraysFail)
{
    // Each body has a count its array cannot meet: negative, larger than the array or, with 1e30,
    // beyond the range of an int. The documents are valid JSON, so load passes and loadMeshData
    // has to refuse.
    const char* const bodies[] = {
        R"({"vertexsize":-1,"vertices":[],"indexnum":0,"indices":[]})",
        R"({"vertexsize":4,"vertices":[1,2,3],"indexnum":0,"indices":[]})",
        R"({"vertexsize":0,"vertices":[],"indexnum":-2,"indices":[]})",
        R"({"vertexsize":0,"vertices":[],"indexnum":3,"indices":[1]})",
        R"({"vertexsize":1e30,"vertices":[1]})",
    };
    for (const char* body : bodies)
    {
        SCOPED_TRACE(body);
        ASSERT_TRUE(load(std::string(R"({"mesh":[{"attributes":[],"body":[)") + body + "]}]}", ".c3t"));
        MeshData mesh;
        EXPECT_FALSE(bundle()->loadMeshData("", &mesh));
    }
}

TEST_F(Bundle3DTest, JsonSkinHierarchy)
{
    // "a" twice among the skin bones: one name, two poses. "n" repeated in the hierarchy keeps
    // its pose at its index; "a" in the hierarchy sets its rest pose without a node bone.
    ASSERT_TRUE(load(R"({"skin":[{"bones":[{"node":"a","bindshape":[2]},{"node":"a","bindshape":[3]},{"node":"b"}]},
        {"id":"root","tansform":[4],"children":[
            {"id":"n","tansform":[5]},
            {"id":"a","tansform":[6],"children":[{"id":"n","tansform":[7]}]},
            {"id":"m","tansform":[8]}]}]})",
                     ".c3t"));
    // Skin bones are numbered first: a 0, b 1, then root 2, n 3, m 4. The node "n" is met under
    // root with pose 5 and again under "a" with pose 7, and the later one stays.
    SkinData skin;
    ASSERT_TRUE(bundle()->loadSkinData("", &skin));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), skin.skinBoneNames);
    // There is one pose for each entry of the bones list, so the repeated "a" counts twice here
    // but once among the names. "b" has no bindshape and keeps the identity.
    ASSERT_EQ(3u, skin.inverseBindPoseMatrices.size());
    EXPECT_EQ(2.0f, skin.inverseBindPoseMatrices[0].m[0]);
    EXPECT_EQ(3.0f, skin.inverseBindPoseMatrices[1].m[0]);
    EXPECT_EQ(1.0f, skin.inverseBindPoseMatrices[2].m[0]);
    EXPECT_EQ(1.0f, skin.inverseBindPoseMatrices[0].m[5]) << "missing numbers stay those of the identity";
    ASSERT_EQ(2u, skin.skinBoneOriginMatrices.size());
    EXPECT_EQ(6.0f, skin.skinBoneOriginMatrices[0].m[0]);
    EXPECT_EQ((std::vector<std::string>{"root", "n", "m"}), skin.nodeBoneNames);
    ASSERT_EQ(3u, skin.nodeBoneOriginMatrices.size());
    // These poses come from the tansform keys, spelled just so in the document; the lone number of
    // each sets element 0.
    EXPECT_EQ(4.0f, skin.nodeBoneOriginMatrices[0].m[0]);
    EXPECT_EQ(7.0f, skin.nodeBoneOriginMatrices[1].m[0]) << "the later pose of \"n\" at its own index";
    EXPECT_EQ(8.0f, skin.nodeBoneOriginMatrices[2].m[0]);
    EXPECT_EQ(2, skin.rootBoneIndex);
    // Root leads to n, a and m in document order, and "a" leads to n, so n is listed under two
    // parents.
    EXPECT_EQ((std::map<int, std::vector<int>>{{2, {3, 0, 4}}, {0, {3}}}), skin.boneChild);
}

TEST_F(Bundle3DTest, JsonHierarchyDeeperThanTheLimitFailsWithoutRecursing)
{
    // The document itself must load at this depth; reading the skin then has to stop at the limit,
    // because a recursive walk through 100000 levels could use up the call stack and crash the
    // process.
    std::string nested;
    const int depth = 100000;
    for (int i = 0; i < depth; ++i)
        nested += R"({"id":"n)" + std::to_string(i) + R"(","children":[)";
    nested += "{}";
    for (int i = 0; i < depth; ++i)
        nested += "]}";
    ASSERT_TRUE(load(R"({"skin":[{"bones":[]},)" + nested + "]}", ".c3t"));
    SkinData skin;
    EXPECT_FALSE(bundle()->loadSkinData("", &skin));

    // The other side of the limit: kMaxBoneDepth - 1 nested nodes plus the leaf make exactly
    // kMaxBoneDepth levels, which must still read. With no skin bones listed, every level becomes
    // a node bone, hence the count below.
    std::string shallow;
    for (int i = 0; i < SkinData::kMaxBoneDepth - 1; ++i)
        shallow += R"({"id":"n)" + std::to_string(i) + R"(","children":[)";
    shallow += R"({"id":"leaf"})";
    for (int i = 0; i < SkinData::kMaxBoneDepth - 1; ++i)
        shallow += "]}";
    ASSERT_TRUE(load(R"({"skin":[{"bones":[]},)" + shallow + "]}", ".c3t"));
    EXPECT_TRUE(bundle()->loadSkinData("", &skin));
    EXPECT_EQ(static_cast<size_t>(SkinData::kMaxBoneDepth), skin.nodeBoneNames.size());
}

// 5126 and 5125 are OpenGL's own values for the two types. A type the parser does not take, here
// the real GL_SHORT, gives 0, but an unknown attribute gives -1, since 0 is the valid index of the
// position.
TEST(Bundle3DParseTest, GLTypesAndAttributeNames)
{
    EXPECT_EQ(5126u, Bundle3D::parseGLType("GL_FLOAT"));
    EXPECT_EQ(5125u, Bundle3D::parseGLType("GL_UNSIGNED_INT"));
    EXPECT_EQ(0u, Bundle3D::parseGLType("GL_SHORT"));
    EXPECT_EQ(0, Bundle3D::parseGLProgramAttribute("VERTEX_ATTRIB_POSITION"));
    EXPECT_EQ(5, Bundle3D::parseGLProgramAttribute("VERTEX_ATTRIB_BLEND_INDEX"));
    EXPECT_EQ(-1, Bundle3D::parseGLProgramAttribute("position"));
}

} // namespace
} // namespace tesmo::test
