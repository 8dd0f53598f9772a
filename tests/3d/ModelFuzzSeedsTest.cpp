// The seed files of the model fuzz targets, built with the test-side writer so that each is known
// to load. Run with TESMO_MODEL_FUZZ_SEEDS=fuzz/corpus to write them.

#include "3d/ObjLoader.h"
#include "3d/Sprite3D.h"
#include "ModelFixtures.h"
#include "ModelTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tesmo::test
{
namespace
{

// The target picks the loader that checks the bytes and names the corpus subfolder; the name
// becomes the file name there.
struct Seed
{
    std::string target;
    std::string name;
    std::string bytes;
};

std::vector<Seed> seeds()
{
    TestModel plain = skinnedQuad();
    plain.hasSkin = false;
    plain.hasAnimation = false;
    // The quad names its corners from the front, while the last face counts back from the four
    // positions read so far: -1 -2 -3 means 4, 3, 2.
    const std::string obj = "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                            "vn 0 0 1\ng a\nusemtl skin\nf 1/1/1 2/2/1 3/3/1 4/1/1\no b\nf -1 -2 -3\n";
    const std::string mtl = "newmtl skin\nKa 0 0 0\nKd 1 1 1\nd 1\nTr 0.5\nNs 2\nillum 1\nmap_Kd skin.png\n";
    // The textured seed carries model and library in one string, split at the "#MTL" line.
    return {
        {"C3bBundle", "skinned", c3b(skinnedQuad())},
        {"C3bBundle", "plain", c3b(plain)},
        {"C3tBundle", "skinned", c3t(skinnedQuad())},
        {"C3tBundle", "plain", c3t(plain)},
        {"ObjModel", "textured-with-library", obj + "\n#MTL\n" + mtl},
        {"ObjModel", "crlf", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n"},
    };
}

using ModelFuzzSeedsTest = ModelTest;

TEST_F(ModelFuzzSeedsTest, EverySeedLoads)
{
    writeTexture("skin.png");
    const char* corpus = std::getenv("TESMO_MODEL_FUZZ_SEEDS");
    for (const Seed& seed : seeds())
    {
        SCOPED_TRACE(seed.target + "/" + seed.name);
        if (seed.target == "ObjModel")
        {
            // The mark is six bytes long, so the library starts at split + 6. A seed without the
            // mark gets an empty library, and substr(0, npos) then keeps the whole text as the
            // model.
            const size_t split = seed.bytes.find("\n#MTL\n");
            write("model.mtl", split == std::string::npos ? "" : seed.bytes.substr(split + 6));
            ObjLoader::shapes_t shapes;
            const std::string path = write("model.obj", seed.bytes.substr(0, split));
            // An empty text alone does not prove a load, since a missing model gives one too;
            // hence the check for shapes.
            EXPECT_EQ("", ObjLoader::LoadObj(shapes, path.c_str(), folder.path().c_str()));
            EXPECT_FALSE(shapes.shapes.empty());
        }
        else
        {
            const std::string ending = seed.target == "C3bBundle" ? ".c3b" : ".c3t";
            EXPECT_NE(nullptr, Sprite3D::create(write(seed.name + ending, seed.bytes)));
        }
        if (corpus != nullptr)
        {
            const std::filesystem::path folderPath = std::filesystem::path(corpus) / seed.target;
            std::filesystem::create_directories(folderPath);
            // Binary mode keeps the line ends of the "crlf" seed and the bytes of the bundles as
            // they are.
            std::ofstream(folderPath / seed.name, std::ios::binary) << seed.bytes;
        }
    }
}

} // namespace
} // namespace tesmo::test
