// Builder documents: loading a document of about 2,000 nodes of 12 properties each, with five
// sequences of four keyframes per animated property, three levels deep (no images), with the
// allocations it takes; documents fanning out to nested documents, naming a large one many times
// and nested roots with many extra properties; and starting a sequence over 500 animated properties, then its frames.
#include "AllocationCounter.h"
#include "BenchDirector.h"

#include "actions/ActionManager.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "editor-support/builder/CCBAnimationManager.h"
#include "editor-support/builder/CCBReader.h"
#include "editor-support/builder/NodeLoaderLibrary.h"
#include "platform/FileUtils.h"
#include "support/CcbiWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace tesmo::test;

constexpr int kSequences = 5;

// Makes one node whose property values vary with the index, with position and rotation tracks for
// sequences 0 to animatedSequences - 1. Passing 0 gives a node without animation.
CcbiNode benchNode(int index, int animatedSequences)
{
    CcbiNode node;
    node.className = "CCNode";
    node.properties = {{ccbi::Position, "position", ccbi::position(float(index % 640), float(index % 960))},
                       {ccbi::Size, "contentSize", ccbi::size(32, 32)},
                       {ccbi::Point, "anchorPoint", ccbi::point(0.5f, 0.5f)},
                       {ccbi::ScaleLock, "scale", ccbi::scaleLock(1, 1)},
                       {ccbi::Degrees, "rotation", ccbi::real(float(index % 360))},
                       {ccbi::FloatXY, "skew", ccbi::pair(0, 0)},
                       {ccbi::Integer, "tag", ccbi::integer(index)},
                       {ccbi::Check, "visible", ccbi::check(true)},
                       {ccbi::Check, "ignoreAnchorPointForPosition", ccbi::check(false)},
                       {ccbi::Float, "speed", ccbi::real(1.5f)},
                       {ccbi::Integer, "level", ccbi::integer(index % 7)},
                       {ccbi::String, "label", ccbi::text("node")}};
    for (int sequence = 0; sequence < animatedSequences; ++sequence)
    {
        std::vector<CcbiKeyframe> moves;
        std::vector<CcbiKeyframe> turns;
        for (int key = 0; key < 4; ++key)
        {
            // Keys sit at 0, 0.25, 0.5 and 0.75. The x value runs 0, 10, 20, 30 while y is ten
            // times the sequence number, so the sequences differ. The last field goes 1, 2, 3, 1
            // here and stays 1 for the turns.
            moves.push_back(
                {0.25f * float(key), ccbi::pair(float(key * 10), float(sequence * 10)), 1 + key % 3});
            turns.push_back({0.25f * float(key), ccbi::real(float(key * 45)), 1});
        }
        node.animated[sequence] = {{"position", ccbi::Position, moves}, {"rotation", ccbi::Degrees, turns}};
    }
    return node;
}

// Builds a tree three levels below the root with fanOut children per inner node: 1 + f + f² + f³
// nodes. animatedEvery is used as a divisor, so it must not be zero; 1 animates every node.
CcbiDocument benchDocument(int fanOut, int animatedEvery)
{
    CcbiDocument document;
    // The names S0 to S4 are what the sequence benchmarks below ask the animation manager for.
    for (int sequence = 0; sequence < kSequences; ++sequence)
        document.sequences.emplace_back(1.0f, "S" + std::to_string(sequence), sequence);
    int index = 0;
    // Called once per node: with animatedEvery 4, calls 0, 4, 8 and so on return kSequences and
    // the others 0.
    auto animated = [&] { return index++ % animatedEvery == 0 ? kSequences : 0; };
    document.root = benchNode(index, animated());
    for (int a = 0; a < fanOut; ++a)
    {
        CcbiNode first = benchNode(index, animated());
        for (int b = 0; b < fanOut; ++b)
        {
            CcbiNode second = benchNode(index, animated());
            for (int c = 0; c < fanOut; ++c)
                second.children.push_back(benchNode(index, animated()));
            first.children.push_back(std::move(second));
        }
        document.root.children.push_back(std::move(first));
    }
    return document;
}

std::shared_ptr<tesmo::Data> dataOf(const std::vector<uint8_t>& bytes)
{
    auto data = std::make_shared<tesmo::Data>();
    data->copy(bytes.data(), static_cast<int32_t>(bytes.size()));
    return data;
}

// Hands the reader back through the reference, autoreleased, so a caller must take what it needs
// from it before clearing the pool.
tesmo::Node* readDocument(const std::shared_ptr<tesmo::Data>& data, builder::CCBReader*& reader)
{
    reader = new builder::CCBReader(builder::NodeLoaderLibrary::getInstance());
    reader->autorelease();
    return reader->readNodeGraphFromData(data, nullptr, tesmo::Size(640, 960));
}

// 1 + 12 + 144 + 1,728 = 1,885 nodes, every fourth animated in all five sequences.
void BM_CcbiLoadDocument(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    // Built and encoded before the loop, so the timing covers reading and not the writer.
    const auto data = dataOf(benchDocument(12, 4).encode());
    size_t allocations = 0;
    for (auto _ : state)
    {
        builder::CCBReader* reader = nullptr;
        const size_t before = tesmo::bench::allocationCount();
        tesmo::Node* root = readDocument(data, reader);
        // Overwritten on each pass, so the counter reports the last iteration alone. It is taken
        // before the pool is cleared, which leaves the clearing out of the allocations but not out
        // of the time.
        allocations = tesmo::bench::allocationCount() - before;
        benchmark::DoNotOptimize(root);
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["nodes"] = 1885;
    state.counters["bytes"] = double(data->getSize());
    state.counters["allocations"] = double(allocations);
}
BENCHMARK(BM_CcbiLoadDocument)->Unit(benchmark::kMillisecond);

// A folder of documents first on the search path while alive.
class DocumentFolder
{
public:
    // The old search paths are stored in the initialiser list, before the body adds this folder,
    // so the destructor can put back a list without it.
    explicit DocumentFolder(const std::string& name)
        : _path(std::filesystem::temp_directory_path() / ("tesmo-bench-" + name))
        , _searchPaths(tesmo::FileUtils::getInstance()->getSearchPaths())
    {
        std::filesystem::create_directories(_path);
        tesmo::FileUtils::getInstance()->addSearchPath(_path.string());
    }
    ~DocumentFolder()
    {
        // The list is restored before the folder is deleted, so that FileUtils is not left with a
        // search path that no longer exists.
        tesmo::FileUtils::getInstance()->setSearchPaths(_searchPaths);
        std::filesystem::remove_all(_path);
    }
    void write(const std::string& name, const CcbiDocument& document) const
    {
        writeCcbiFile((_path / name).string(), document.encode());
    }

private:
    std::filesystem::path _path;
    std::vector<std::string> _searchPaths;
};

// A node that stands for another document. The name is given without the .ccbi ending that the
// files on disk carry.
CcbiNode holderOf(const std::string& name)
{
    CcbiNode holder;
    holder.className = "CCBFile";
    holder.properties = {{ccbi::CCBFile, "ccbFile", ccbi::text(name)}};
    return holder;
}

// Reads the document with a new reader on each iteration, so no state held in a reader carries
// over to the next. Releasing the reader and clearing the pool stay inside the timed loop, so the
// cost of tearing down is part of the result.
void readFileRepeatedly(benchmark::State& state, const char* name)
{
    for (auto _ : state)
    {
        auto* reader = new builder::CCBReader(builder::NodeLoaderLibrary::getInstance());
        benchmark::DoNotOptimize(reader->readNodeGraphFromFile(name));
        reader->release();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// Reports the count and the time for one unit. The rate is the count times the iterations over the
// time, and kInvert turns it round: 2,000 properties at 1 ms per iteration show as 0.5 µs per
// property.
void perUnit(benchmark::State& state, const char* unit, double count)
{
    state.counters[unit] = count;
    state.counters[std::string("per ") + unit] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Documents that each name the next level twice: 2^levels - 2 nested reads below level 0, up to
// the bound on nested reads, past which the read stops.
void BM_CcbiNestedFanOut(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    const int levels = int(state.range(0));
    // The argument is part of the folder name, so the sizes do not share files. The folder must
    // outlive the reads, as its destructor deletes the documents.
    const DocumentFolder folder("fan-out-" + std::to_string(levels));
    CcbiDocument last;
    folder.write("level" + std::to_string(levels) + ".ccbi", last);
    // The number of files grows by one with each level, while the reads of the deepest document
    // double, because both holders in a document name the same next file.
    for (int level = levels - 1; level >= 0; --level)
    {
        const CcbiNode holder = holderOf("level" + std::to_string(level + 1));
        CcbiDocument document;
        document.root.children = {holder, holder};
        folder.write("level" + std::to_string(level) + ".ccbi", document);
    }
    readFileRepeatedly(state, "level0");
    perUnit(state, "nested reads",
            double(std::min<int64_t>((int64_t(1) << levels) - 2, builder::CCBReadContext::kMaxNestedReads + 1)));
}
BENCHMARK(BM_CcbiNestedFanOut)->ArgName("levels")->Arg(8)->Arg(11)->Arg(13)->Arg(18)->Unit(benchmark::kMillisecond);

// A document naming a document of 1,101 nodes n times: the nodes built grow with n up to the
// bound on the nodes of one read, past which the read stops.
void BM_CcbiLargeDocumentNamedManyTimes(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    const int holders = int(state.range(0));
    const DocumentFolder folder("named-" + std::to_string(holders));
    CcbiDocument large;
    // With its root the document has 1,101 nodes, the figure used for the count below.
    large.root.children.assign(1100, CcbiNode{});
    folder.write("large.ccbi", large);
    CcbiDocument top;
    top.root.children.assign(size_t(holders), holderOf("large"));
    folder.write("top.ccbi", top);
    readFileRepeatedly(state, "top");
    // Counts 1,101 nodes per holder plus the top root: 17,617 for 16 holders and 70,465 for 64,
    // cut to one past kMaxNodes where that is smaller.
    perUnit(state, "nodes", double(std::min<size_t>(size_t(holders) * 1101 + 1, builder::CCBReadContext::kMaxNodes + 1)));
}
BENCHMARK(BM_CcbiLargeDocumentNamedManyTimes)->ArgName("holders")->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// A nested root declaring n extra properties under a holder that sets n of them.
void BM_CcbiNestedExtraProperties(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    const int count = int(state.range(0));
    const DocumentFolder folder("extra-properties-" + std::to_string(count));
    CcbiDocument nested;
    CcbiNode holder = holderOf("nested");
    for (int i = 0; i < count; ++i)
    {
        nested.root.extraProperties.push_back({ccbi::Float, "p" + std::to_string(i), ccbi::real(1.5f)});
        // The holder sets the properties in the reverse of the order they are declared in: with
        // 2,000, it begins with p1999 while the nested root begins with p0. A search through the
        // declarations from the front would thus go furthest for the first one, and its cost would
        // show in the time per property at 16,000.
        holder.extraProperties.push_back({ccbi::Float, "p" + std::to_string(count - 1 - i), ccbi::real(2.5f)});
    }
    folder.write("nested.ccbi", nested);
    CcbiDocument outer;
    outer.root.children = {holder};
    folder.write("outer.ccbi", outer);
    readFileRepeatedly(state, "outer");
    perUnit(state, "properties", double(count));
}
BENCHMARK(BM_CcbiNestedExtraProperties)->ArgName("properties")->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

// 250 animated nodes of two properties each: 500 animated properties.
struct RunningDocument
{
    tesmo::Node* root = nullptr;
    builder::CCBAnimationManager* manager = nullptr;

    // Loads the document and keeps it running for the object's lifetime. The root is retained
    // before the pool is cleared, or the clearing could free it. The manager is a borrowed pointer
    // that the destructor does not release.
    RunningDocument()
    {
        const auto data = dataOf(benchDocument(6, 1).encode());
        builder::CCBReader* reader = nullptr;
        root = readDocument(data, reader);
        root->retain();
        // The root is in no scene, so it is entered by hand; the destructor pairs this with
        // onExit.
        root->onEnter();
        manager = reader->getAnimationManager();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~RunningDocument()
    {
        // The release comes last, since it may free the root that the two calls before it still
        // use.
        root->onExit();
        root->cleanup();
        root->release();
    }
};

void BM_CcbiStartSequence(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    RunningDocument document;
    int sequence = 0;
    for (auto _ : state)
    {
        // Going round S0 to S4 makes each start name another sequence than the one before.
        // Building the name is timed too.
        document.manager->runAnimationsForSequenceNamed(("S" + std::to_string(sequence)).c_str());
        sequence = (sequence + 1) % kSequences;
    }
    // A fan-out of 6 with every node animated gives 259 nodes of two properties, 518 in all.
    state.counters["animatedProperties"] = 2 * (1 + 6 + 36 + 216);
    // Cleared once after the loop, so whatever the starts autorelease is held until here and
    // freeing it is not timed.
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_CcbiStartSequence)->Unit(benchmark::kMicrosecond);

// Times the action manager's update by itself, with no drawing, while a sequence runs.
void BM_CcbiSequenceFrame(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    RunningDocument document;
    tesmo::ActionManager* actions = tesmo::Director::getInstance()->getActionManager();
    float elapsed = 0.0f;
    for (auto _ : state)
    {
        // Despite its name, elapsed counts down the time left before a restart. Starting at 0
        // makes the first iteration start the sequence; from 0.9, steps of 1/60 last about 54
        // frames, so S0 is started again before its length of 1.0 has passed.
        if (elapsed <= 0.0f)
        {
            state.PauseTiming();
            document.manager->runAnimationsForSequenceNamed("S0");
            // A step of zero takes the new actions' first update out of the timed part.
            actions->update(0.0f);
            elapsed = 0.9f;
            state.ResumeTiming();
        }
        actions->update(1.0f / 60.0f);
        elapsed -= 1.0f / 60.0f;
    }
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_CcbiSequenceFrame)->Unit(benchmark::kMicrosecond);

} // namespace
