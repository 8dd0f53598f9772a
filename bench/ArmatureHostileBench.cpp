// Armature exports shaped to cost more than their size, each read at two sizes: the time of the
// larger over the smaller stays near the ratio of their sizes (4), where a quadratic reader or
// builder gives 16.

#include "BenchDirector.h"
#include "ShownArmatures.h"

#include "core/EventDispatcher.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayData.h"
#include "editor-support/studio/armature/DisplayManager.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <string>
#include <vector>

namespace
{

constexpr int kSmall = 5000;
constexpr int kLarge = 20000;

std::string boneName(int bone)
{
    return "b" + std::to_string(bone);
}

// Registers an armature of n bones listed deepest first, each the parent of the next.
void registerBoneChain(const std::string& name, int n)
{
    auto* data = studio::ArmatureData::create();
    data->name = name;
    for (int i = n; i-- > 0;)
    {
        auto* bone = studio::BoneData::create();
        bone->name = boneName(i);
        bone->parentName = i > 0 ? boneName(i - 1) : "";
        data->addBoneData(bone);
    }
    studio::ArmatureDataManager::getInstance()->addArmatureData(name, data);
}

void readJson(const std::string& text)
{
    studio::DataInfo dataInfo;
    dataInfo.filename = "hostile.json";
    studio::DataReaderHelper::addDataFromJsonCache(text, &dataInfo);
}

void readXml(const std::string& text)
{
    studio::DataInfo dataInfo;
    dataInfo.filename = "hostile.xml";
    studio::DataReaderHelper::addDataFromCache(text, &dataInfo);
}

// Each iteration reads the text afresh into an empty registry.
template<class Read>
void readEach(benchmark::State& state, const std::string& text, Read read)
{
    for (auto _ : state)
    {
        read(text);
        state.PauseTiming();
        studio::ArmatureDataManager::destroyInstance();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(text.size());
}

// An armature object of n junk members and n bones.
void BM_ArmatureJsonJunkMembersAndBones(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::string text = "{\"armature_data\":[{";
    for (int i = 0; i < n; ++i)
        text += "\"j" + std::to_string(i) + "\":0,";
    text += "\"name\":\"a\",\"bone_data\":[";
    for (int i = 0; i < n; ++i)
        text += std::string(i > 0 ? "," : "") + "{\"name\":\"" + boneName(i) + "\"}";
    text += "]}]}";
    readEach(state, text, readJson);
}
BENCHMARK(BM_ArmatureJsonJunkMembersAndBones)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// n bones each the parent of the next, and one movement with a track per bone.
void BM_ArmatureXmlChainedBones(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::string text = "<s><armatures><armature name=\"a\">";
    for (int i = 0; i < n; ++i)
        text += "<b name=\"" + boneName(i) + "\"" + (i > 0 ? " parent=\"" + boneName(i - 1) + "\"" : "") + "/>";
    text += "</armature></armatures><animations><animation name=\"a\"><mov name=\"m\">";
    for (int i = 0; i < n; ++i)
        text += "<b name=\"" + boneName(i) + "\"><f x=\"1\" dr=\"1\"/></b>";
    text += "</mov></animation></animations></s>";
    readEach(state, text, readXml);
}
BENCHMARK(BM_ArmatureXmlChainedBones)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// n / 4 bones and n / 4 empty animations, each naming the armature.
void BM_ArmatureXmlBonesTimesEmptyAnimations(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)) / 4;
    std::string text = "<s><armatures><armature name=\"a\">";
    for (int i = 0; i < n; ++i)
        text += "<b name=\"" + boneName(i) + "\"" + (i > 0 ? " parent=\"" + boneName(i - 1) + "\"" : "") + "/>";
    text += "</armature></armatures><animations>";
    for (int i = 0; i < n; ++i)
        text += "<animation name=\"a\"/>";
    text += "</animations></s>";
    readEach(state, text, readXml);
}
BENCHMARK(BM_ArmatureXmlBonesTimesEmptyAnimations)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// An armature built from n bones listed deepest first, each the parent of the next.
void BM_ArmatureBoneChainBuild(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        registerBoneChain("chain", n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(studio::Armature::create("chain"));
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        state.PauseTiming();
        studio::ArmatureDataManager::destroyInstance();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArmatureBoneChainBuild)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// n bones chained by hand, each added below the last, then freed.
void BM_ArmatureBoneChainByHand(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        studio::Bone* top = studio::Bone::create("top");
        top->retain();
        studio::Bone* below = top;
        for (int i = 0; i < n; ++i)
        {
            studio::Bone* next = studio::Bone::create("n");
            below->addChildBone(next);
            below = next;
        }
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        top->release();
    }
}
BENCHMARK(BM_ArmatureBoneChainByHand)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// An armature of n bones each below the last joins a running scene in which one of them listens
// for touches, then leaves it: every bone entering marks the bones below it.
void BM_ArmatureBoneChainJoinsScene(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    registerBoneChain("joining", n);
    studio::Armature* armature = studio::Armature::create("joining");
    armature->retain();
    // Running without being the Director's scene, so later benchmarks find none.
    tesmo::Scene* scene = tesmo::Scene::create();
    scene->retain();
    scene->onEnter();
    auto* listener = tesmo::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](tesmo::Touch*, tesmo::Event*) { return false; };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, armature->getBone(boneName(n - 1)));
    for (auto _ : state)
    {
        scene->addChild(armature);
        armature->removeFromParent();
    }
    scene->onExit();
    scene->release();
    armature->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    studio::ArmatureDataManager::destroyInstance();
}
BENCHMARK(BM_ArmatureBoneChainJoinsScene)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// Armatures of eight bones each showing the next level's armature, levels deep: 8^levels
// armatures asked for, at most ArmatureNesting::kMaxBuilt built.
void BM_ArmatureShownOnEveryBone(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(0));
    tesmo::bench::registerShownOnEveryBone("fan", levels, 8);
    size_t heldBytes = 0;
    int built = 0;
    for (auto _ : state)
    {
        const size_t before = tesmo::bench::heapBytesHeld();
        studio::Armature* armature = studio::Armature::create("fan0");
        state.PauseTiming();
        heldBytes = std::max(heldBytes, tesmo::bench::heapBytesHeld() - before);
        built = 0;
        tesmo::bench::forEachArmatureShown(armature, [&built](studio::Armature*) { ++built; });
        state.ResumeTiming();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["armatures"] = built;
    state.counters["heap_kb_held"] = static_cast<double>(heldBytes / 1024);
    studio::ArmatureDataManager::destroyInstance();
}
BENCHMARK(BM_ArmatureShownOnEveryBone)->ArgName("levels")->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond);

} // namespace
