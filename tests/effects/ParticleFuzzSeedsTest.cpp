// The seed lists of the ParticleSystem fuzz target, built here so that each is known to load. Run
// with TESMO_PARTICLE_FUZZ_SEEDS=fuzz/corpus/ParticleSystem to write them.

#include "effects/ParticleFixtures.h"
#include "renderer/Texture2D.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

using ParticleFuzzSeedsTest = SpriteResources;

// Three lists that differ in how the image is packed and how particles move: gzip, zlib with a
// name and some motion, and radius mode. The first of each pair becomes the seed's file name. The
// images are one or two pixels wide, which keeps the seeds small.
std::vector<std::pair<std::string, ValueMap>> seedLists()
{
    ValueMap gzipList = stillList(20, 0.5f);
    gzipList["textureImageData"] = Value(embeddedPng(2, 2, {255, 128, 0, 255}, true));
    ValueMap zlibList = stillList(20, 0.5f);
    zlibList["configName"] = Value("seed");
    zlibList["textureImageData"] = Value(embeddedPng(2, 2, {0, 128, 255, 128}, false));
    zlibList["speed"] = Value(40.0f);
    zlibList["angleVariance"] = Value(360.0f);
    ValueMap radiusList = stillList(20, 0.5f);
    radiusList["emitterType"] = Value(1);
    radiusList["maxRadius"] = Value(30.0f);
    radiusList["minRadius"] = Value(5.0f);
    radiusList["rotatePerSecond"] = Value(90.0f);
    radiusList["yCoordFlipped"] = Value(-1);
    radiusList["textureImageData"] = Value(embeddedPng(1, 1, {255, 255, 255, 255}, true));
    return {{"gzip-image", gzipList}, {"zlib-image-named", zlibList}, {"radius-mode", radiusList}};
}

TEST_F(ParticleFuzzSeedsTest, EverySeedLoadsWithItsImageAndStaysSmall)
{
    // Null when the variable is not set; the test then checks the seeds and writes nothing.
    const char* corpus = std::getenv("TESMO_PARTICLE_FUZZ_SEEDS");
    for (auto& [name, list] : seedLists())
    {
        const std::string path = writePlist(name + ".plist", list);
        // Reads the property list back as written, so the size checked is that of the very bytes
        // that go into the corpus.
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_LE(text.size(), 4096u) << name;
        ParticleSystemQuad* system = ParticleSystemQuad::create(list);
        // Ends the test at a list that does not load, before that seed is written.
        ASSERT_NE(nullptr, system) << name;
        EXPECT_NE(nullptr, system->getTexture()) << name;
        if (corpus != nullptr)
            std::ofstream(std::string(corpus) + "/" + name, std::ios::binary) << text;
    }
}

} // namespace
} // namespace tesmo::test
