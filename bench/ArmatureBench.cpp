/*
 * Measures a crowd of skeletal armatures, once for updating alone and once for visiting and
 * rendering. The skeleton is built in memory and registered under one name, and each benchmark
 * makes its own crowd from it and frees that crowd at the end. The registered data stays in the
 * shared manager, so a later run finds it and builds nothing again. Registering creates a texture,
 * so both benchmarks first check that the director has a view. Setup happens before the measuring
 * loop and is not timed.
 */
#include "BenchDirector.h"

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/BatchNode.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/FrameData.h"
#include "editor-support/studio/armature/MovementBoneData.h"
#include "editor-support/studio/armature/MovementData.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kArmatures = 50;
constexpr int kChains = 10;
constexpr int kLevels = 3;
constexpr int kMovementFrames = 60;
// Divides kMovementFrames evenly, so the last key falls exactly on frame 60.
constexpr int kKeyEvery = 10;
constexpr int kSineInOut = 3;
// Serves for both the armature data and the animation data, and is what Armature::create is given.
const char* const kName = "bench_skeleton";

// Gives "b2_1" for chain 2, level 1. Bones, parents, tracks and sprite frames all take their names
// from here, which is how they find one another.
std::string boneName(int chain, int level)
{
    return "b" + std::to_string(chain) + "_" + std::to_string(level);
}

// 30 bones in ten chains of three, each showing its own frame of one 8-wide sheet, and one
// looping 60-frame movement with a key frame every 10 frames eased in and out.
void registerSkeleton()
{
    // The manager outlives a benchmark, so this keeps a second run from making the texture and
    // frames again.
    auto* manager = studio::ArmatureDataManager::getInstance();
    if (manager->getArmatureData(kName) != nullptr)
        return;
    const int cells = kChains * kLevels;
    // 30 cells of 8 x 8 pixels at 4 bytes each: 7,680 bytes of opaque white.
    std::vector<unsigned char> pixels(static_cast<size_t>(8 * cells * 8 * 4), 0xFF);
    auto* texture = new tesmo::Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), tesmo::Texture2D::PixelFormat::RGBA8888,
                          8 * cells, 8, tesmo::Size(8.0f * static_cast<float>(cells), 8.0f));
    // Hands the reference from new to the pool, which is not cleared until the end of makeCrowd,
    // after the sprite frames have been made from the texture.
    texture->autorelease();

    auto* armature = studio::ArmatureData::create();
    armature->name = kName;
    armature->dataVersion = 0.3f;
    auto* move = studio::MovementData::create();
    move->name = "loop";
    move->duration = kMovementFrames;
    move->loop = true;
    for (int chain = 0; chain < kChains; ++chain)
    {
        for (int level = 0; level < kLevels; ++level)
        {
            const std::string name = boneName(chain, level);
            // Numbers the cells chain by chain: chain 2, level 1 is cell 7, whose rectangle starts
            // at x = 56.
            const int cell = chain * kLevels + level;
            tesmo::SpriteFrameCache::getInstance()->addSpriteFrame(
                tesmo::SpriteFrame::createWithTexture(texture, tesmo::Rect(8.0f * static_cast<float>(cell), 0, 8, 8)),
                name + ".png");
            auto* bone = studio::BoneData::create();
            bone->name = name;
            // Levels 1 and 2 hang from the level above in the same chain, so b2_1 has the parent
            // b2_0, which was added just before it.
            bone->parentName = level > 0 ? boneName(chain, level - 1) : "";
            bone->x = level > 0 ? 10.0f : static_cast<float>(chain * 12);
            auto* display = studio::SpriteDisplayData::create();
            display->displayName = name + ".png";
            bone->addDisplayData(display);
            armature->addBoneData(bone);

            auto* track = studio::MovementBoneData::create();
            track->name = name;
            // The bound is inclusive, giving seven keys at 0, 10, and so on to 60.
            for (int frame = 0; frame <= kMovementFrames; frame += kKeyEvery)
            {
                auto* key = studio::FrameData::create();
                key->frameID = frame;
                // Alternates between 0 and 0.05 from key to key. Frames 0 and 60 both give 0 here
                // and for y, so the loop closes without a jump.
                key->skewX = key->skewY = 0.05f * static_cast<float>(frame / kKeyEvery % 2);
                key->y = static_cast<float>(frame % 20);
                key->tweenEasing = kSineInOut;
                track->addFrameData(key);
            }
            move->addMovementBoneData(track);
        }
    }
    auto* animation = studio::AnimationData::create();
    animation->name = kName;
    animation->addMovement(move);
    manager->addArmatureData(kName, armature);
    manager->addAnimationData(kName, animation);
}

// Only root carries a reference of its own. The armatures are plain pointers kept alive as its
// children, so they must not be used after root is released.
struct Crowd
{
    tesmo::Node* root = nullptr;
    std::vector<studio::Armature*> armatures;
};

// The caller must release root when done with the crowd.
Crowd makeCrowd(bool batched)
{
    registerSkeleton();
    Crowd crowd;
    crowd.root = batched ? static_cast<tesmo::Node*>(studio::BatchNode::create()) : tesmo::Node::create();
    crowd.root->retain();
    for (int i = 0; i < kArmatures; ++i)
    {
        studio::Armature* armature = studio::Armature::create(kName);
        // Five to a row, 120 apart, with rows 90 apart: armature 7 stands at (240, 90).
        armature->setPosition(static_cast<float>(i % 5 * 120), static_cast<float>(i / 5 * 90));
        armature->getAnimation()->play("loop");
        // Spread the crowd over the movement.
        for (int frame = 0; frame < i; ++frame)
            armature->update(kFrame);
        crowd.root->addChild(armature);
        crowd.armatures.push_back(armature);
    }
    // Drops the pool's references now, so they are not released during a measurement. The retain
    // above keeps root, and with it the crowd, alive.
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    return crowd;
}

// The per-frame update of 50 armatures: animations, tweens, bones and skin transforms.
void BM_ArmatureUpdate(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    Crowd crowd = makeCrowd(false);
    for (auto _ : state)
    {
        // Updates each armature directly, with no visit or render, so drawing costs stay out of
        // the figure.
        for (studio::Armature* armature : crowd.armatures)
            armature->update(kFrame);
    }
    state.SetLabel("50 armatures x 30 bones");
    crowd.root->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_ArmatureUpdate)->Unit(benchmark::kMillisecond);

// Visit and render of the crowd, standalone (0) or in one batch node (1), with the draw calls.
void BM_ArmatureVisitRender(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const bool batched = state.range(0) != 0;
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    Crowd crowd = makeCrowd(batched);
    long long drawCalls = 0;
    long long frames = 0;
    for (auto _ : state)
    {
        // Moves the poses on with the clock stopped, so each frame draws a new pose but only the
        // visit and the render are timed.
        state.PauseTiming();
        for (studio::Armature* armature : crowd.armatures)
            armature->update(kFrame);
        state.ResumeTiming();
        // The visit queues the draw commands and render() carries them out, so the batch count is
        // read only after both.
        crowd.root->visit(renderer, tesmo::Mat4::IDENTITY, 0);
        renderer->render();
        drawCalls += renderer->getDrawnBatches();
        ++frames;
    }
    // An average per frame: 600 draws over 200 frames show as 3. The test avoids dividing by zero
    // if the loop did not run.
    state.counters["draw_calls"] = frames > 0 ? static_cast<double>(drawCalls) / static_cast<double>(frames) : 0.0;
    state.SetLabel(batched ? "in one batch node" : "standalone");
    crowd.root->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_ArmatureVisitRender)->Arg(0)->Arg(1)->ArgName("batched")->Unit(benchmark::kMillisecond);

} // namespace
