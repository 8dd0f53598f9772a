/*
 * Times two sides of skinned 3D models: playing them and reading them from disk. The playing
 * benchmark builds its skin and animations in memory, steps two blended actions per sprite and
 * asks for the matrix palette. The loading benchmarks share one folder of generated model files,
 * written on first use, and read the same grid as C3B, C3T and OBJ down to a RenderMeshData. A
 * model that fails to load ends its benchmark with an error, so a broken reader cannot pass for a
 * fast one.
 */
#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Bundle3D.h"
#include "3d/MeshSkin.h"
#include "3d/ObjLoader.h"
#include "3d/RenderMeshData.h"
#include "3d/Sprite3D.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "platform/FileUtils.h"

#include "../tests/3d/ModelFixtures.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace tesmo;

constexpr int kSprites = 100;
// Used by the skin, the animations and the grid model alike; the bone names "bone0" to "bone59"
// tie them together, so all the loops must build the names the same way.
constexpr int kBones = 60;
// Must be at least 2, since the key times are divided by kKeys - 1.
constexpr int kKeys = 10;

// A skinned sprite without a mesh: stepping and the palette need only its skin.
class SkinOnlySprite : public Sprite3D
{
public:
    // The sprite has to hold its own reference to the skin, because the benchmark releases its
    // reference right after this constructor.
    explicit SkinOnlySprite(MeshSkin* skin) { setSkin(skin); }
};

// Offers a public constructor, so the benchmark can create a skin with new and fill it through
// initFromSkinData from data in memory.
class BenchSkin : public MeshSkin
{
public:
    BenchSkin() = default;
};

// As with BenchSkin, a public constructor for an object that is filled by init without any file.
class BenchAnimation : public Animation3D
{
public:
    BenchAnimation() = default;
};

// A chain of bones: bone i is the child of bone i - 1.
SkinData chainSkin()
{
    SkinData data;
    for (int i = 0; i < kBones; ++i)
    {
        data.skinBoneNames.push_back("bone" + std::to_string(i));
        Mat4 pose;
        Mat4::createTranslation(0.0f, 1.0f, 0.0f, &pose);
        data.skinBoneOriginMatrices.push_back(pose);
        data.inverseBindPoseMatrices.push_back(Mat4());
        // Bone 0 is the root and has no parent to be listed under; the entry for bone 3, for
        // example, holds just 4.
        if (i > 0)
            data.boneChild[i - 1].push_back(i);
    }
    data.rootBoneIndex = 0;
    return data;
}

// Every bone swings and stretches over kKeys keys; phase tells two animations apart.
Animation3DData swing(float phase)
{
    Animation3DData data;
    data._totalTime = 2.0f;
    for (int b = 0; b < kBones; ++b)
    {
        const std::string name = "bone" + std::to_string(b);
        for (int k = 0; k < kKeys; ++k)
        {
            // Key times are fractions of the whole length, not seconds: key 0 is at 0, key 9 at 1,
            // and _totalTime stretches that to 2 seconds.
            const float time = float(k) / float(kKeys - 1);
            const float angle = std::sin(time * 6.28f + phase) * 0.3f;
            // A turn about z by the angle, written as sine and cosine of its half, which keeps the
            // quaternion at unit length. With phase 0 the first key has angle 0 and so gives (0,
            // 0, 0, 1); with phase 1 it has sin(1) * 0.3, about 0.25 radians.
            data._rotationKeys[name].push_back({time, Quaternion(0, 0, std::sin(angle / 2), std::cos(angle / 2))});
            data._translationKeys[name].push_back({time, Vec3(0, 1.0f + 0.1f * time, 0)});
            data._scaleKeys[name].push_back({time, Vec3(1, 1, 1)});
        }
    }
    return data;
}

// Per frame, for 100 skinned sprites of 60 bones each under two blended Animate3D actions: the
// two action steps and the palette. Reported per sprite; "allocations" counts operator new calls
// of the last measured frame.
void BM_SkinnedSpriteFrame(benchmark::State& state)
{
    Director::getInstance();
    const SkinData skinData = chainSkin();
    auto* walk = new BenchAnimation();
    walk->init(swing(0.0f));
    auto* wave = new BenchAnimation();
    wave->init(swing(1.0f));

    std::vector<SkinOnlySprite*> sprites;
    std::vector<Animate3D*> actions;
    for (int i = 0; i < kSprites; ++i)
    {
        auto* skin = new BenchSkin();
        skin->initFromSkinData(skinData);
        auto* sprite = new SkinOnlySprite(skin);
        // Gives up the reference from new, so the skin goes away together with its sprite.
        skin->release();
        sprites.push_back(sprite);
        // Both actions of a sprite are pushed one after the other, so sprite i owns the entries 2
        // * i and 2 * i + 1; sprite 3 has 6 and 7. The frame lambda relies on this order.
        for (Animation3D* animation : {static_cast<Animation3D*>(walk), static_cast<Animation3D*>(wave)})
        {
            Animate3D* action = Animate3D::create(animation);
            // create returns an autoreleased object, and the benchmark keeps its own reference
            // until the cleanup after the loop.
            action->retain();
            // The weights of the two actions add up to 1.
            action->setWeight(animation == walk ? 0.7f : 0.3f);
            action->startWithTarget(sprite);
            action->step(0.0f);
            actions.push_back(action);
        }
    }
    const auto frame = [&]
    {
        for (size_t i = 0; i < sprites.size(); ++i)
        {
            // Loop the actions rather than letting them end, so every frame does the same work.
            for (size_t a = 2 * i; a < 2 * i + 2; ++a)
            {
                if (actions[a]->isDone())
                    actions[a]->startWithTarget(sprites[i]);
                // At 60 steps a second an animation of 2 seconds lasts about 120 frames before it
                // is started again.
                actions[a]->step(1.0f / 60.0f);
            }
            // The palette is asked for in every frame and its result kept alive, so the compiler
            // cannot drop the work.
            benchmark::DoNotOptimize(sprites[i]->getSkin()->getMatrixPalette());
        }
    };
    // One frame ahead of the measurement, so that one-time set-up counts neither as time nor as
    // allocations.
    frame();
    size_t allocations = 0;
    for (auto _ : state)
    {
        const size_t before = bench::allocationCount();
        frame();
        // Overwritten in every iteration, so the value of the last one is what gets reported. The
        // counter is process-wide in effect here: anything allocated between the two readings
        // would be included.
        allocations = bench::allocationCount() - before;
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    // An inverted rate, that is, time divided by the count: 500 iterations stand for 50,000 sprite
    // steps, and the total time is divided by that.
    state.counters["per_sprite"] = benchmark::Counter(static_cast<double>(state.iterations() * kSprites),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The actions go first, while the sprites they were started on still exist, then the sprites,
    // then the animations the actions played.
    for (Animate3D* action : actions)
        action->release();
    for (SkinOnlySprite* sprite : sprites)
        sprite->release();
    walk->release();
    wave->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_SkinnedSpriteFrame)->Unit(benchmark::kMicrosecond);

// A grid of (cells + 1)^2 skinned vertices with the 60-bone chain and its animation.
test::TestModel gridModel(int cells)
{
    test::TestModel model;
    // The second number of each pair is a count of floats: 3 + 3 + 2 + 4 + 4 = 16, the number of
    // values pushed for each vertex below. Changing one means changing the other.
    model.attribs = {{0, 3}, {3, 3}, {2, 2}, {4, 4}, {5, 4}};
    for (int y = 0; y <= cells; ++y)
    {
        for (int x = 0; x <= cells; ++x)
        {
            // Integer division spreads the bones over the rows, and each vertex follows one bone
            // with full weight. With 31 cells row 0 gets bone 0, row 1 gets 60 / 32 = 1 and row 31
            // gets 1860 / 32 = 58.
            const float bone = float((y * kBones) / (cells + 1));
            model.vertices.insert(model.vertices.end(), {float(x), float(y), 0, 0, 0, 1, float(x) / float(cells),
                                                         float(y) / float(cells), 1, 0, 0, 0, bone, 0, 0, 0});
        }
    }
    for (int y = 0; y < cells; ++y)
    {
        for (int x = 0; x < cells; ++x)
        {
            // Indices are 16 bits wide, so the grid can have at most 255 cells a side, whose last
            // vertex is 65,535. The 31 used here give 1024 vertices.
            const auto corner = static_cast<uint16_t>(y * (cells + 1) + x);
            const auto above = static_cast<uint16_t>(corner + cells + 1);
            // Two triangles that share the diagonal and turn the same way; the first cell of a
            // 31-cell grid gives 0, 1, 32 and 32, 1, 33.
            model.indices.insert(model.indices.end(), {corner, static_cast<uint16_t>(corner + 1), above, above,
                                                       static_cast<uint16_t>(corner + 1),
                                                       static_cast<uint16_t>(above + 1)});
        }
    }
    model.hasSkin = true;
    model.rootName = "bone0";
    for (int i = 0; i < kBones; ++i)
    {
        model.skinBones.push_back({"bone" + std::to_string(i), Mat4()});
        // Each link names a bone and then its parent; the root has no link.
        if (i > 0)
            model.links.push_back({"bone" + std::to_string(i), "bone" + std::to_string(i - 1), Mat4()});
    }
    model.texture = "grid.png";
    model.hasAnimation = true;
    model.length = 2.0f;
    for (int b = 0; b < kBones; ++b)
    {
        test::ModelBoneAnimation animation{"bone" + std::to_string(b), {}};
        // The keys of a bone differ only in their time. That is enough for loading, where the
        // number of keys matters and not the motion.
        for (int k = 0; k < kKeys; ++k)
            animation.keys.push_back({float(k) / float(kKeys - 1), {0, 0, 0, 1}, {1, 1, 1}, {0, 1, 0}});
        model.boneAnimations.push_back(animation);
    }
    return model;
}

// The positions and texture coordinates are written in pairs, so vertex i of one list belongs to
// number i of the other, and a face can use the same number for both. All corners share the single
// normal.
std::string gridObj(int cells)
{
    std::string obj = "mtllib grid.mtl\nusemtl grid\n";
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            obj += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\nvt " +
                   std::to_string(float(x) / float(cells)) + " " + std::to_string(float(y) / float(cells)) + "\n";
    obj += "vn 0 0 1\n";
    for (int y = 0; y < cells; ++y)
    {
        for (int x = 0; x < cells; ++x)
        {
            // OBJ counts from 1, hence the extra 1.
            const int corner = y * (cells + 1) + x + 1;
            const int above = corner + cells + 1;
            const auto c = [](int i) { return std::to_string(i) + "/" + std::to_string(i) + "/1"; };
            // Writes a cell as one face of four corners in order around it, which leaves the split
            // into triangles to the loader. The first cell of a 31-cell grid becomes "f 1/1/1
            // 2/2/1 34/34/1 33/33/1".
            obj += "f " + c(corner) + " " + c(corner + 1) + " " + c(above + 1) + " " + c(above) + "\n";
        }
    }
    return obj;
}

// Writes the models on the first call and hands out the same folder afterwards. An empty string
// means the folder could not be made, and callers test for it before they add a file name. The
// path ends in a slash, so a name can follow directly.
const std::string& modelFolder()
{
    static const std::string folder = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-bench-models-XXXXXX").string();
        // mkdtemp replaces the X characters inside the string itself, so the path is taken from
        // the pattern only after the call.
        if (::mkdtemp(pattern.data()) == nullptr)
            return std::string();
        const std::string path = pattern + "/";
        const test::TestModel model = gridModel(31);
        // Each stream is a temporary that closes at the end of its statement, so the file is
        // complete before a benchmark opens it.
        std::ofstream(path + "grid.c3b", std::ios::binary) << test::c3b(model);
        std::ofstream(path + "grid.c3t", std::ios::binary) << test::c3t(model);
        std::ofstream(path + "grid.obj", std::ios::binary) << gridObj(31);
        std::ofstream(path + "grid.mtl", std::ios::binary) << "newmtl grid\nmap_Kd grid.png\n";
        FileUtils::getInstance()->addSearchPath(path);
        return path;
    }();
    return folder;
}

// Reading one model of 1024 vertices, 60 bones and 60 × 10 key frames, caches bypassed: the
// bundle afresh with its four records and the mesh check.
void loadBundle(benchmark::State& state, const char* name)
{
    Director::getInstance();
    if (modelFolder().empty())
    {
        state.SkipWithError("no folder for the models");
        return;
    }
    const std::string path = modelFolder() + name;
    for (auto _ : state)
    {
        // Drops the bundle of the previous iteration with whatever it held, so each iteration
        // reads and parses the file again.
        Bundle3D::destroyInstance();
        Bundle3D* bundle = Bundle3D::getInstance();
        MeshData mesh;
        SkinData skin;
        MaterialData material;
        Animation3DData animation;
        RenderMeshData renderData;
        // The chain stops at the first failure, and its order matters: the file must be open
        // before its records are read, and the mesh must be read before renderData can use its
        // arrays.
        const bool loaded = bundle->load(path) && bundle->loadMeshData("", &mesh) &&
                            bundle->loadSkinData("", &skin) && bundle->loadMaterialData("", &material) &&
                            bundle->loadAnimationData("", &animation) &&
                            renderData.init(mesh.vertex, mesh.vertexSizeInFloat, mesh.indices, mesh.numIndex,
                                            mesh.attribs);
        if (!loaded)
        {
            state.SkipWithError("the model does not load");
            return;
        }
        benchmark::DoNotOptimize(renderData.getVertices().data());
    }
}

void BM_LoadC3b(benchmark::State& state)
{
    loadBundle(state, "grid.c3b");
}
BENCHMARK(BM_LoadC3b)->Unit(benchmark::kMicrosecond);

void BM_LoadC3t(benchmark::State& state)
{
    loadBundle(state, "grid.c3t");
}
BENCHMARK(BM_LoadC3t)->Unit(benchmark::kMicrosecond);

// The same grid as an OBJ model with its library: the loader and the mesh layout.
void BM_LoadObj(benchmark::State& state)
{
    Director::getInstance();
    if (modelFolder().empty())
    {
        state.SkipWithError("no folder for the models");
        return;
    }
    const std::string path = modelFolder() + "grid.obj";
    for (auto _ : state)
    {
        ObjLoader::shapes_t shapes;
        RenderMeshData renderData;
        std::vector<uint16_t> indices;
        // LoadObj returns a message, and an empty one means success. A model without shapes counts
        // as a failure as well.
        const bool loaded = ObjLoader::LoadObj(shapes, path.c_str(), modelFolder().c_str()).empty() &&
                            !shapes.shapes.empty();
        if (loaded)
        {
            // The positions, normals and texture coordinates are kept once for all shapes, so the
            // index lists of the shapes can simply be joined.
            for (const ObjLoader::shape_t& shape : shapes.shapes)
                indices.insert(indices.end(), shape.mesh.indices.begin(), shape.mesh.indices.end());
        }
        if (!loaded || !renderData.init(shapes.positions, shapes.normals, shapes.texcoords, indices))
        {
            state.SkipWithError("the model does not load");
            return;
        }
        benchmark::DoNotOptimize(renderData.getVertices().data());
    }
}
BENCHMARK(BM_LoadObj)->Unit(benchmark::kMicrosecond);

} // namespace
