/*
 * Feeds small OBJ and MTL texts to ObjLoader and checks the triangles, pools and materials that
 * come out. The fixture writes the texts into a temporary folder and loads them through LoadObj,
 * which returns an error text, empty on success, and fills the shapes member. Faces and pools are
 * tested first, then the refusal of bad references and of too many vertices, then how libraries
 * are found, read once and shared between shapes. The sizes in the limit tests are chosen to fall
 * just inside or outside a bound.
 */
#include "3d/ObjLoader.h"
#include "ModelTest.h"
#include "support/FileOpenings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tesmo::test
{
namespace
{

class ObjLoaderTest : public ModelTest
{
protected:
    // Loads the model text, written as "model/m.obj" beside the given libraries.
    std::string load(const std::string& obj, const std::vector<std::pair<std::string, std::string>>& libraries = {})
    {
        // Library names are relative to the temporary folder, not to the model, so a library
        // beside the model is given as "model/m.mtl" though the model calls it "m.mtl".
        for (const auto& [name, text] : libraries)
            write(name, text);
        const std::string path = write("model/m.obj", obj);
        return ObjLoader::LoadObj(shapes, path.c_str(), (folder.path() + "model/").c_str());
    }

    // Tests with several cases load into this same object again and again, so they also rely on a
    // load replacing the earlier result instead of adding to it.
    ObjLoader::shapes_t shapes;
};

// Four positions, numbered 1 to 4 in OBJ text; indices in the result count from 0.
const char* const kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

TEST_F(ObjLoaderTest, FacesBecomeTrianglesOverOneSharedPool)
{
    // The last three members count floats, not vertices: 12 positions are 4 vertices of three
    // floats, and 6 texture coordinates are 3 vertices of two.
    struct Case
    {
        const char* name;
        std::string obj;
        std::vector<std::vector<uint16_t>> indices;
        std::vector<std::string> shapeNames;
        size_t positions, normals, texcoords;
    };
    // Vertices enter the pool in the order faces first use them, and unused ones stay out. "f -3
    // -2 -1" over four positions means corners 2, 3, 4, yet gives indices 0, 1, 2 and 9 floats.
    // With groups, "f 3 4 1" after "f 1 2 3" finds 3 and 1 already stored at 2 and 0 and adds only
    // 4 as 3, hence 2, 3, 0 and 12 floats.
    const Case cases[] = {
        {"a quad is a fan of two", std::string(kSquare) + "f 1 2 3 4\n", {{0, 1, 2, 0, 2, 3}}, {""}, 12, 0, 0},
        {"negative corners count from the end", std::string(kSquare) + "f -3 -2 -1\n", {{0, 1, 2}}, {""}, 9, 0, 0},
        {"v//vn sets normals, no texture coordinates",
         std::string(kSquare) + "vn 0 0 1\nf 1//1 2//1 3//1\n", {{0, 1, 2}}, {""}, 9, 9, 0},
        {"v/vt/vn", std::string(kSquare) + "vt 0 0\nvt 1 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/1/1\n", {{0, 1, 2}}, {""}, 9,
         9, 6},
        {"a corner used twice is stored once", std::string(kSquare) + "f 1 2 3\nf 1 3 4\n", {{0, 1, 2, 0, 2, 3}},
         {""}, 12, 0, 0},
        {"groups share the pool", std::string(kSquare) + "g a\nf 1 2 3\ng b\nf 3 4 1\n", {{0, 1, 2}, {2, 3, 0}},
         {"a", "b"}, 12, 0, 0},
        {"\"g\" with no faces before it adds no empty shape",
         std::string(kSquare) + "f 1 2 3\ng \ng \nf 1 2 3\n", {{0, 1, 2}, {0, 1, 2}}, {"", ""}, 9, 0, 0},
        {"\"g a b\" names the shape a", std::string(kSquare) + "g a b\nf 1 2 3\n", {{0, 1, 2}}, {"a"}, 9, 0, 0},
        {"\"o\" names the shape", std::string(kSquare) + "o thing\nf 1 2 3\n", {{0, 1, 2}}, {"thing"}, 9, 0, 0},
        {"faces of one or two corners add nothing", std::string(kSquare) + "f 1 2\nf 1\n", {{}}, {""}, 0, 0, 0},
        {"comments, blank lines and unknown words are skipped",
         std::string("# c\n\n  \t\nvp 1 2\n") + kSquare + "s off\n\tf 1 2 3\n", {{0, 1, 2}}, {""}, 9, 0, 0},
        {"CRLF reads like LF", "v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\ng a\r\nf 1 2 3\r\n", {{0, 1, 2}}, {"a"}, 9, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ("", load(c.obj));
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the
        // expected count.
        ASSERT_EQ(c.indices.size(), shapes.shapes.size());
        for (size_t i = 0; i < c.indices.size(); ++i)
        {
            EXPECT_EQ(c.indices[i], shapes.shapes[i].mesh.indices);
            EXPECT_EQ(c.shapeNames[i], shapes.shapes[i].name);
        }
        EXPECT_EQ(c.positions, shapes.positions.size());
        EXPECT_EQ(c.normals, shapes.normals.size());
        EXPECT_EQ(c.texcoords, shapes.texcoords.size());
    }
}

// The face names corners 4, 3, 2, so the pool holds them in that order and leaves out corner 1.
// The one texture coordinate is stored three times, because each pool vertex has its own entry in
// every list in use.
TEST_F(ObjLoaderTest, PoolHoldsTheAddressedValues)
{
    ASSERT_EQ("", load("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0.25 0.75\nf 4/1 3/1 2/1\n"));
    EXPECT_EQ((std::vector<float>{0, 1, 0, 1, 1, 0, 1, 0, 0}), shapes.positions);
    EXPECT_EQ((std::vector<float>{0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f}), shapes.texcoords);
}

TEST_F(ObjLoaderTest, BrokenModelsFailWithAnErrorText)
{
    struct Case
    {
        const char* name;
        std::string obj;
    };
    // The square has positions 1 to 4, so 5 is one past the end and -5 one before the start. The
    // normal and texture cases have a single entry and ask for number 2 and number 3.
    const Case cases[] = {
        {"position past the list", std::string(kSquare) + "f 1 2 5\n"},
        {"negative position before the list", std::string(kSquare) + "f -5 1 2\n"},
        {"normal past the list", std::string(kSquare) + "vn 0 0 1\nf 1//2 2//1 3//1\n"},
        {"texture coordinate past the list", std::string(kSquare) + "vt 0 0\nf 1/3 2/1 3/1\n"},
        {"corners but no vertices", "f 1 2 3\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NE("", load(c.obj));
        // A failed load hands over no partial shapes.
        EXPECT_TRUE(shapes.shapes.empty());
    }
}

// Indices are 16 bits wide and reach 65,535, so a pool can hold at most 65,536 vertices.
TEST_F(ObjLoaderTest, MoreThan65536DistinctVerticesFailInsteadOfWrappingIndices)
{
    std::string obj;
    obj.reserve(1400000);
    // 21,846 × 3 = 65,538, the smallest number of whole triangles that goes past 65,536.
    const int triangles = 21846; // 65,538 corners, each its own vertex
    for (int i = 0; i < triangles * 3; ++i)
        obj += "v " + std::to_string(i) + " 0 0\n";
    for (int i = 0; i < triangles; ++i)
        obj += "f " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " " + std::to_string(3 * i + 3) + "\n";
    EXPECT_NE("", load(obj));

    std::string fits;
    for (int i = 0; i < 65536; ++i)
        fits += "v " + std::to_string(i) + " 0 0\n";
    // A list of 65,536 positions is accepted, and a corner may name its last entry; only three of
    // them enter the pool.
    fits += "f 1 2 65536\n";
    EXPECT_EQ("", load(fits));
}

TEST_F(ObjLoaderTest, MaterialLibrariesGiveShapesTheirMaterial)
{
    // The second "red" and the second "sharpness" check that the first one stays. "map_Kd" is
    // followed by two spaces and ended by CRLF: one space separates, the other stays in the name,
    // and the line end is dropped.
    const std::string mtl = "newmtl red\nKd 1 0 0\nKa 0.1 0.2 0.3\nNs 8\nd 0.5\nillum 2\nmap_Kd  tex.png\r\n"
                            "newmtl red\nKd 0 1 0\n"
                            "newmtl glass\nTr 0.25\nsharpness 3 4\nsharpness 9\n";
    // The third shape asks for a material the library lacks and must get the defaults: an empty
    // name and a dissolve of 1.
    ASSERT_EQ("", load("mtllib m.mtl\n" + std::string(kSquare) +
                           "usemtl red\nf 1 2 3\ng b\nusemtl glass\nf 1 2 3\ng c\nusemtl none\nf 1 2 3\n",
                       {{"model/m.mtl", mtl}}));
    ASSERT_EQ(3u, shapes.shapes.size());
    const ObjLoader::material_t& red = shapes.shapes[0].material;
    EXPECT_EQ("red", red.name);
    EXPECT_EQ(1.0f, red.diffuse[0]) << "the first section of a name stays";
    EXPECT_EQ(0.0f, red.diffuse[1]);
    EXPECT_EQ(0.3f, red.ambient[2]);
    EXPECT_EQ(8.0f, red.shininess);
    EXPECT_EQ(0.5f, red.dissolve);
    EXPECT_EQ(2, red.illum);
    EXPECT_EQ(" tex.png", red.diffuse_texname);
    const ObjLoader::material_t& glass = shapes.shapes[1].material;
    EXPECT_EQ(0.25f, glass.dissolve) << "\"Tr\" is taken as it is";
    EXPECT_EQ("3 4", glass.unknown_parameter.at("sharpness"));
    EXPECT_EQ("", shapes.shapes[2].material.name);
    EXPECT_EQ(1.0f, shapes.shapes[2].material.dissolve);
}

// Counts how often the library file is opened while a model names it 51 times.
TEST_F(ObjLoaderTest, ALibraryNamedOnManyLinesIsReadOncePerModel)
{
    const std::string library = write("model/m.mtl", "newmtl red\nKd 1 0 0\n");
    write("model/other.mtl", "newmtl blue\nKd 0 0 1\n");
    std::string obj = kSquare;
    for (int i = 0; i < 50; ++i)
        obj += "mtllib m.mtl\ng g" + std::to_string(i) + "\nusemtl red\nf 1 2 3\n";
    // The blue group asks for "red" while other.mtl is the current library, which has none. Naming
    // m.mtl again makes its materials current once more, and that must not cost a second opening.
    obj += "mtllib other.mtl\ng blue\nusemtl red\nf 1 2 3\nmtllib m.mtl\ng red\nusemtl red\nf 1 2 3\n";
    FileOpenings openings(library);
    for (int model = 0; model < 2; ++model)
    {
        SCOPED_TRACE(model);
        ASSERT_EQ("", load(obj));
        // The second model expects 1 again: what was read is kept for one load, not from one load
        // to the next.
        EXPECT_EQ(1, openings.take());
        // 50 groups from the loop, then the blue and the red one, at 50 and 51.
        ASSERT_EQ(52u, shapes.shapes.size());
        EXPECT_EQ(1.0f, shapes.shapes[49].material.diffuse[0]);
        EXPECT_EQ("", shapes.shapes[50].material.name) << "the last library named holds";
        EXPECT_EQ("red", shapes.shapes[51].material.name);
    }
}

TEST_F(ObjLoaderTest, ALibraryNamedInManySpellingsIsReadOncePerModel)
{
    const std::string library = write("model/m.mtl", "newmtl red\nKd 1 0 0\n");
    // Makes the folder "d" exist, so that the spellings through "d/.." lead to the library on disk
    // as well.
    write("model/d/keep", "");
    // All six lead to model/m.mtl, so the loader has to compare resolved paths, not the text of
    // the line.
    const char* const spellings[] = {"m.mtl", "./m.mtl", ".//m.mtl", "d/../m.mtl", "d/./../m.mtl", "././/./d/../m.mtl"};
    std::string obj = kSquare;
    for (const char* spelling : spellings)
        obj += std::string("mtllib ") + spelling + "\ng g\nusemtl red\nf 1 2 3\n";
    FileOpenings openings(library);
    ASSERT_EQ("", load(obj));
    EXPECT_EQ(1, openings.take());
    ASSERT_EQ(std::size(spellings), shapes.shapes.size());
    for (const auto& shape : shapes.shapes)
        EXPECT_EQ("red", shape.material.name);
}

TEST_F(ObjLoaderTest, ShapesCopyingAMaterialShareItsUnknownParameters)
{
    std::string mtl = "newmtl m\n";
    for (int i = 0; i < 100; ++i)
        mtl += "p" + std::to_string(i) + " " + std::to_string(i) + "\n";
    // A repeated parameter is ignored: the size stays 100 and "p0" keeps "0".
    mtl += "p0 again\n";
    // The group "b" has no usemtl of its own and carries on with "m", which gives two shapes with
    // copies of one material.
    ASSERT_EQ("", load("mtllib m.mtl\n" + std::string(kSquare) + "usemtl m\nf 1 2 3\ng b\nf 1 2 3\n",
                       {{"model/m.mtl", mtl}}));
    ASSERT_EQ(2u, shapes.shapes.size());
    const ObjMaterialParameters& first = shapes.shapes[0].material.unknown_parameter;
    const ObjMaterialParameters& second = shapes.shapes[1].material.unknown_parameter;
    ASSERT_EQ(100u, second.size());
    EXPECT_EQ("0", second.at("p0"));
    // Equal addresses prove a shared map; equal values would pass with separate copies too.
    EXPECT_EQ(&first.at("p99"), &second.at("p99")) << "one map, however many copies";

    // Adding to the copy must first part it from the shared map: the copy then has 101 entries
    // while the shape's map still lacks "extra".
    ObjLoader::material_t copy = shapes.shapes[0].material;
    copy.unknown_parameter.emplace("extra", "1");
    EXPECT_EQ(101u, copy.unknown_parameter.size());
    EXPECT_EQ(0u, first.count("extra")) << "a copy that adds a parameter has its own map";
}

// Each shape copies its material's texture names, so a short file with many groups could ask for a
// great deal of memory; the loader limits the total.
TEST_F(ObjLoaderTest, ShapesCopyingAMaterialOfLongNamesAreBoundedInAll)
{
    const std::string longName(8000, 't');
    std::string mtl = "newmtl m\n";
    for (const char* texture : {"map_Ka", "map_Kd", "map_Ks", "map_Ns"})
        mtl += std::string(texture) + " " + longName + "\n";
    for (const int groups : {1000, 2200})
    {
        SCOPED_TRACE(groups);
        std::string obj = "mtllib m.mtl\n" + std::string(kSquare) + "usemtl m\n";
        for (int i = 0; i < groups; ++i)
            obj += "g \nf 1 2 3\n";
        // Each shape carries 4 × 8,000 = 32,000 bytes of names. 1,000 groups need 32,000,000,
        // below the 67,108,864 of 64 MiB; 2,200 need 70,400,000 and are refused, leaving no
        // shapes.
        const bool within = groups * 4 * longName.size() < (size_t(64) << 20);
        EXPECT_EQ(within, load(obj, {{"model/m.mtl", mtl}}).empty());
        EXPECT_EQ(within ? size_t(groups) : 0u, shapes.shapes.size());
    }
}

TEST_F(ObjLoaderTest, LibrariesThatCannotBeReadLeaveDefaults)
{
    struct Case
    {
        const char* name;
        std::string library;
    };
    // The second library is written for real below, so a default material there shows that the
    // path was refused, not that the file was absent.
    const Case cases[] = {
        {"missing", "missing.mtl"},
        {"leaving the readable folders", "../../x.mtl"},
        {"absolute", "/etc/passwd"},
        {"a folder", "folder.mtl"},
    };
    std::filesystem::create_directories(folder.path() + "model/folder.mtl");
    // Beside the search path's folder, where "../../x.mtl" from the model's folder leads.
    testing::writeBytes(folder.path() + "../x.mtl", "newmtl red\nKd 1 0 0\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A library that gives nothing does not fail the model: the error text stays empty and the
        // shape keeps its triangles with a default material.
        ASSERT_EQ("", load("mtllib " + c.library + "\n" + kSquare + "usemtl red\nf 1 2 3\n"));
        ASSERT_EQ(1u, shapes.shapes.size());
        EXPECT_EQ("", shapes.shapes[0].material.name);
        EXPECT_EQ(0.0f, shapes.shapes[0].material.diffuse[0]);
    }

    // Called directly, LoadMtl does report the file it could not open, in the same text for a
    // missing file and for a folder.
    ObjLoader::MaterialMap materials;
    EXPECT_EQ("Cannot open file [" + folder.path() + "model/missing.mtl]\n",
              ObjLoader::LoadMtl(materials, "missing.mtl", (folder.path() + "model/").c_str()));
    EXPECT_TRUE(materials.empty());
    EXPECT_EQ("Cannot open file [" + folder.path() + "model/folder.mtl]\n",
              ObjLoader::LoadMtl(materials, "folder.mtl", (folder.path() + "model/").c_str()));
    EXPECT_TRUE(materials.empty());
}

// A caller cannot tell a missing model by the error text; it has to look for empty shapes.
TEST_F(ObjLoaderTest, AMissingModelGivesNoShapesAndNoError)
{
    EXPECT_EQ("", ObjLoader::LoadObj(shapes, (folder.path() + "none.obj").c_str()));
    EXPECT_TRUE(shapes.shapes.empty());
}

// A plain TEST, as trim needs neither a Director nor files. Leading spaces stay, which the texture
// name " tex.png" above depends on.
TEST(ObjLoaderTrimTest, DropsTrailingLineEndsOnly)
{
    EXPECT_EQ("a b", ObjLoader::trim("a b\r\n"));
    EXPECT_EQ(" a", ObjLoader::trim(" a"));
    EXPECT_EQ("", ObjLoader::trim("\r\n\n"));
}

} // namespace
} // namespace tesmo::test
