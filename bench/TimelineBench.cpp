// Node-tree timelines: 100 nodes with six timelines each (position, scale, rotation, colour,
// visibility, event) of 60 key frames, looping, per timeline per step, with the allocations of a
// steady step; the node-tree reader building a 500-node file with its animation, and the cache
// cloning a cached animation; and the reader on hostile files at two sizes each, whose cost
// grows with the size: a file naming itself in many spellings, a chain of files each naming the
// next many times, and a file whose node and animation put many children, junk members,
// timelines and nodes of one tag together.
#include "AllocationCounter.h"

#include "core/Node.h"
#include "core/PoolManager.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "editor-support/studio/timeline/ColorFrame.h"
#include "editor-support/studio/timeline/EventFrame.h"
#include "editor-support/studio/timeline/NodeReader.h"
#include "editor-support/studio/timeline/PositionFrame.h"
#include "editor-support/studio/timeline/RotationFrame.h"
#include "editor-support/studio/timeline/ScaleFrame.h"
#include "editor-support/studio/timeline/VisibleFrame.h"
#include "platform/FileUtils.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace timeline = studio::timeline;

// Key i sits on frame i * 2, so a timeline's 60 keys cover frames 0 to 118 and the duration of 60
// * 2 = 120 frames runs just past the last key.
constexpr int kNodes = 100;
constexpr int kKeyFrames = 60;
constexpr int kFramesApart = 2;
constexpr int kTimelinesPerNode = 6;

// Builds one timeline of kKeyFrames keys for the given tag. The caller names Kind explicitly,
// which lets a lambda convert to the std::function parameter. The callback gets the key's ordinal,
// 0 to 59, not its frame index, and runs before the frame joins the timeline.
template<class Kind>
timeline::Timeline* timelineOf(int actionTag, const std::function<void(Kind*, int)>& set)
{
    timeline::Timeline* line = timeline::Timeline::create();
    line->setActionTag(actionTag);
    for (int i = 0; i < kKeyFrames; ++i)
    {
        Kind* frame = Kind::create();
        frame->setFrameIndex(static_cast<unsigned int>(i * kFramesApart));
        set(frame, i);
        line->addFrame(frame);
    }
    return line;
}

void BM_TimelineStep(benchmark::State& state)
{
    tesmo::Node* root = tesmo::Node::create();
    // The benchmark holds its own reference on the root, and on the action below, because the pool
    // is cleared before the measured loop. The two release calls at the end balance these.
    root->retain();
    timeline::ActionTimeline* action = timeline::ActionTimeline::create();
    action->retain();
    action->setDuration(kKeyFrames * kFramesApart);
    for (int tag = 1; tag <= kNodes; ++tag)
    {
        tesmo::Node* node = tesmo::Node::create();
        // The number stored here is the one given to the six timelines below, which ties them to
        // this node.
        node->setUserObject(timeline::ActionTimelineData::create(tag));
        root->addChild(node);
        action->addTimeline(timelineOf<timeline::PositionFrame>(
            tag, [](auto* f, int i) { f->setPosition(tesmo::Vec2(static_cast<float>(i), 2.0f * static_cast<float>(i))); }));
        action->addTimeline(timelineOf<timeline::ScaleFrame>(tag, [](auto* f, int i) { f->setScale(1.0f + 0.01f * static_cast<float>(i)); }));
        action->addTimeline(timelineOf<timeline::RotationFrame>(tag, [](auto* f, int i) { f->setRotation(6.0f * static_cast<float>(i)); }));
        // The largest red value is 59 * 4 = 236, so the cast to uint8_t does not wrap.
        action->addTimeline(timelineOf<timeline::ColorFrame>(
            tag, [](auto* f, int i) { f->setColor(tesmo::Color3B(static_cast<uint8_t>(i * 4), 100, 200)); }));
        action->addTimeline(timelineOf<timeline::VisibleFrame>(tag, [](auto* f, int i) { f->setVisible(i % 2 == 0); }));
        action->addTimeline(timelineOf<timeline::EventFrame>(tag, [](auto* f, int) { f->setEvent("step"); }));
    }
    size_t events = 0;
    // The callback holds a reference to the local counter, so the action must be stepped only
    // while this function runs; it is stopped and released before the counter goes out of scope.
    action->setFrameEventCallFunc([&events](timeline::Frame*) { ++events; });
    action->startWithTarget(root);
    action->gotoFrameAndPlay(0, true);
    // Drains what the setup left in the pool before counting starts, so that building the tree is
    // kept apart from the steady steps.
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    size_t allocations = 0;
    for (auto _ : state)
    {
        // The count is read right around the step and only the difference is added, so allocations
        // made elsewhere, such as by the benchmark library, stay out of the figure.
        const size_t before = tesmo::bench::allocationCount();
        action->step(1.0f / 60.0f);
        allocations += tesmo::bench::allocationCount() - before;
    }
    const auto steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["events_per_step"] = static_cast<double>(events) / steps;
    // The rate is 600 timelines times the iterations over the elapsed time, and kInvert turns it
    // into time per timeline per step. A step of 60 microseconds shows as 100 nanoseconds.
    state.counters["per_timeline"] =
        benchmark::Counter(double(kNodes * kTimelinesPerNode),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    action->stop();
    action->release();
    root->release();
}
BENCHMARK(BM_TimelineStep);

// A folder of its own holding a file of a root and 499 nodes below it in rows of ten, each with
// an action tag, and an animation of a position timeline per node.
const std::string& fiveHundredNodeFile()
{
    // The static's initializer runs once per process, so both benchmarks using this file share one
    // folder and one search path entry.
    static const std::string name = []
    {
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char folder[] = "/tmp/timeline-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            std::abort();
        tesmo::FileUtils::getInstance()->addSearchPath(folder);
        std::string rows;
        std::string timelines;
        int tag = 1;
        // Tags 1 to 499: rows of a node and nine children below it.
        while (tag < 500)
        {
            // Takes the row's own tag before its children take theirs. The first 49 rows use ten
            // tags each, up to 490; the last has node 491 and only eight children, 492 to 499,
            // because the inner loop also stops at 500.
            const int rowTag = tag++;
            std::string children;
            for (int column = 0; column < 9 && tag < 500; ++column, ++tag)
                children += std::string(children.empty() ? "" : ",") +
                            R"({"classname":"Node","options":{"visible":true,"x":3,"y":4,"actionTag":)" +
                            std::to_string(tag) + "}}";
            rows += std::string(rows.empty() ? "" : ",") +
                    R"({"classname":"Node","options":{"visible":true,"scaleX":2,"actionTag":)" + std::to_string(rowTag) +
                    R"(},"children":[)" + children + "]}";
        }
        // The loop above leaves tag at 500, so this writes timelines for tags 1 to 499; the root
        // carries no tag and gets none.
        for (int t = 1; t < tag; ++t)
            timelines += std::string(timelines.empty() ? "" : ",") +
                         R"({"frameType":"PositionFrame","actionTag":)" + std::to_string(t) +
                         R"(,"frames":[{"frameIndex":0,"x":1,"y":2,"tween":true},{"frameIndex":30,"x":5,"y":6}]})";
        const std::string text = R"({"nodeTree":{"classname":"Node","options":{"visible":true},"children":[)" + rows +
                                 R"(]},"action":{"duration":30,"timelines":[)" + timelines + "]}}";
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before anyone reads it.
        std::ofstream(std::string(folder) + "/tree.json") << text;
        return std::string("tree.json");
    }();
    return name;
}

void BM_NodeReaderCreateNode(benchmark::State& state)
{
    const std::string& file = fiveHundredNodeFile();
    for (auto _ : state)
    {
        // Without this, later iterations could find the animation in the cache and would no longer
        // measure reading it.
        timeline::ActionTimelineCache::getInstance()->removeAction(file);
        benchmark::DoNotOptimize(timeline::NodeReader::getInstance()->createNode(file));
        // Clearing inside the loop keeps trees from piling up across iterations, and puts the cost
        // of freeing them into the measured time.
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // A fixed number: the root plus 499 tagged nodes. It has to change together with the file
    // builder.
    state.counters["nodes"] = 500;
}
BENCHMARK(BM_NodeReaderCreateNode)->Unit(benchmark::kMicrosecond);

void BM_ActionTimelineCacheCreateAction(benchmark::State& state)
{
    const std::string& file = fiveHundredNodeFile();
    // Loaded before the loop, so that the iterations measure cloning and not parsing.
    timeline::ActionTimelineCache::getInstance()->loadAnimationActionWithFile(file);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(timeline::ActionTimelineCache::getInstance()->createAction(file));
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["timelines"] = 499;
}
BENCHMARK(BM_ActionTimelineCacheCreateAction)->Unit(benchmark::kMicrosecond);

// A folder of its own, searched by the file utilities, holding the given files.
std::string hostileFolder(const std::vector<std::pair<std::string, std::string>>& files)
{
    char folder[] = "/tmp/timeline-hostile-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    // Folders stay on the search path after the call, and the library may run a benchmark function
    // several times. File names therefore carry the size, so that a name found in an earlier
    // folder still has the same text.
    tesmo::FileUtils::getInstance()->addSearchPath(folder);
    for (const auto& [name, text] : files)
    {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    return folder;
}

std::string subGraphNamed(const std::string& fileName)
{
    // The name goes into the JSON unescaped, so it must hold no quotes or backslashes.
    return R"({"classname":"SubGraph","options":{"fileName":")" + fileName + R"("}})";
}

std::string nodeTreeOf(const std::string& children, const std::string& action = "{}")
{
    return R"({"nodeTree":{"classname":"Node","options":{},"children":[)" + children + R"(]},"action":)" + action +
           "}";
}

// Reads the file once per iteration (its animation dropped first), reporting the file's bytes.
void readHostile(benchmark::State& state, const std::string& file, size_t bytes)
{
    for (auto _ : state)
    {
        timeline::ActionTimelineCache::getInstance()->removeAction(file);
        benchmark::DoNotOptimize(timeline::NodeReader::getInstance()->createNode(file));
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// "selfK/b.json" names itself K times, each spelling a distinct run of "./" and "s/../".
void BM_NodeReaderSelfSpellings(benchmark::State& state)
{
    const auto spellings = static_cast<size_t>(state.range(0));
    const std::string folder = "self" + std::to_string(spellings) + "/";
    // Finds the smallest bit count, at least 1, that gives every spelling its own pattern: 10 for
    // 1024 and 12 for 4096.
    size_t bits = 1;
    while ((size_t{1} << bits) < spellings)
        ++bits;
    std::string children;
    for (size_t i = 0; i < spellings; ++i)
    {
        std::string spelling = folder;
        // Each bit of i picks one piece, lowest bit first. For i = 5 the path starts
        // "s/.././s/../" and goes on with "./" for the zero bits. Both pieces lead back to the
        // same folder, so all spellings reach one file.
        for (size_t bit = 0; bit < bits; ++bit)
            spelling += ((i >> bit) & 1) != 0 ? "s/../" : "./";
        children += (i == 0 ? "" : ",") + subGraphNamed(spelling + "b.json");
    }
    const std::string text = nodeTreeOf(children);
    // The empty file "s/keep" makes the folder "s" exist, which the file system needs to resolve
    // "s/../".
    hostileFolder({{folder + "b.json", text}, {folder + "s/keep", ""}});
    readHostile(state, folder + "b.json", text.size());
}
// The second size has four times the references, so a cost linear in the file grows about fourfold
// and a quadratic one about sixteenfold.
BENCHMARK(BM_NodeReaderSelfSpellings)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// A chain of 20 files in "fanW/", each naming the next W times.
void BM_NodeReaderFanOut(benchmark::State& state)
{
    const auto width = static_cast<size_t>(state.range(0));
    const std::string folder = "fan" + std::to_string(width) + "/";
    constexpr int kFiles = 20;
    std::vector<std::pair<std::string, std::string>> files;
    size_t bytes = 0;
    for (int i = 0; i < kFiles; ++i)
    {
        std::string children;
        // The number of paths multiplies at each level: with a width of 64, f2 is reached by 64 *
        // 64 = 4096 of them. The last file, f19, names f20.json, which is not written, so the
        // chain ends in a name without a file.
        for (size_t j = 0; j < width; ++j)
            children += (j == 0 ? "" : ",") + subGraphNamed(folder + "f" + std::to_string(i + 1) + ".json");
        files.emplace_back(folder + "f" + std::to_string(i) + ".json", nodeTreeOf(children));
        bytes += files.back().second.size();
    }
    hostileFolder(files);
    readHostile(state, folder + "f0.json", bytes);
}
BENCHMARK(BM_NodeReaderFanOut)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// One node with N junk members and N children, and N timelines of one tag that every child
// carries.
void BM_NodeReaderCrowdedFile(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    std::string junk;
    std::string children;
    std::string timelines;
    for (size_t i = 0; i < count; ++i)
    {
        // Each member ends in a comma, which is valid because "children" always follows the junk
        // in the node object.
        junk += "\"j" + std::to_string(i) + "\":0,";
        // Every child shares tag 1 with every timeline, so 5000 of each make 25 million possible
        // pairs.
        children += std::string(i == 0 ? "" : ",") + R"({"classname":"Node","options":{"actionTag":1}})";
        timelines += std::string(i == 0 ? "" : ",") +
                     R"({"frameType":"RotationFrame","actionTag":1,"frames":[{"frameIndex":0,"rotation":1}]})";
    }
    const std::string text = R"({"nodeTree":{"classname":"Node","options":{},)" + junk + R"("children":[)" + children +
                             R"(]},"action":{"duration":10,"timelines":[)" + timelines + "]}}";
    const std::string file = "crowded" + std::to_string(count) + ".json";
    hostileFolder({{file, text}});
    size_t runs = 0;
    for (auto _ : state)
    {
        timeline::ActionTimelineCache::getInstance()->removeAction(file);
        tesmo::Node* root = timeline::NodeReader::getInstance()->createNode(file);
        timeline::ActionTimeline* action = timeline::ActionTimelineCache::getInstance()->createAction(file);
        // Starting the animation on the tree is part of the measurement here, which is why this
        // loop does not use readHostile.
        action->startWithTarget(root);
        runs += action->getTimelines().size();
        // Neither the root nor the action is retained, so they must not be used after this call.
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    benchmark::DoNotOptimize(runs);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_NodeReaderCrowdedFile)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
