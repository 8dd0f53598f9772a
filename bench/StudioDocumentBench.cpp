// Studio documents: opening a binary document of about a million nodes (the whole-document
// check, then a reader's walk over every node), compressed and not, and one whose records all name
// one late-ending text; and the typed JSON look-ups against rapidjson's own FindMember on the same
// objects.
#include "editor-support/studio/CsbLoader.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/ValueTexts.h"
#include "support/CsbWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using tesmo::test::CsbTreeNode;

// 255 arrays of 255 objects of 15 attributes below one root: 1,040,656 nodes.
constexpr int kArrays = 255;
// Each object counts as one node plus its attributes: 255 * 255 * 16 = 1,040,400, and 1 + 255 for
// the root and the arrays make the total. perNode divides by this, so it must match what
// millionNodeFile builds.
constexpr int kObjects = 255;
constexpr int kAttributes = 15;
constexpr int64_t kNodes = 1 + kArrays + int64_t(kArrays) * kObjects * (1 + kAttributes);

// Builds both forms on the first call and keeps them for the whole run, so callers get a reference
// that stays valid. Callers fetch it before their loop, which keeps the building out of the time.
const std::vector<unsigned char>& millionNodeFile(bool compressed)
{
    static const auto files = []
    {
        // The kinds are used in turn, so key 0 and key 7 share one. The value depends on the
        // object and the key but not on the array: object 10, key 3 gets 313 and the text "313.5",
        // the same in all 255 arrays.
        const char types[] = {'S', 'T', 'O', 'P', 'N', 'T', 'S'};
        std::vector<CsbTreeNode> arrays;
        for (int a = 0; a < kArrays; ++a)
        {
            std::vector<CsbTreeNode> objects;
            for (int o = 0; o < kObjects; ++o)
            {
                std::vector<CsbTreeNode> attributes;
                for (int k = 0; k < kAttributes; ++k)
                    attributes.push_back(CsbTreeNode::attribute("key" + std::to_string(k), types[k % 7],
                                                                std::to_string((o * 31 + k) % 1000) + ".5"));
                objects.push_back(CsbTreeNode::object("Frame", std::move(attributes)));
            }
            arrays.push_back(CsbTreeNode::array("frames", std::move(objects)));
        }
        const tesmo::test::CsbWriter writer(CsbTreeNode::array("root", std::move(arrays)));
        return std::pair{writer.file(false), writer.file(true)};
    }();
    return compressed ? files.second : files.first;
}

// What a reader does with every node: its kind and name, a key comparison and a conversion.
double readerWalk(const studio::CsbLoader& loader)
{
    // Uses its own stack instead of recursion, so the depth of a document does not matter to the
    // call stack. Nodes find their names, values and children through the loader, which must stay
    // alive during the walk.
    double sum = 0;
    std::vector<const studio::stExpCsbNode*> pending{loader.GetRootNode()};
    while (!pending.empty())
    {
        const studio::stExpCsbNode* node = pending.back();
        pending.pop_back();
        const int kind = node->GetType(&loader);
        // The name is compared for every node; the value is converted only on a match or for that
        // one kind. Adding up the results gives the caller something to keep, so the work is not
        // optimised away.
        if (std::strcmp(node->GetName(&loader), "key3") == 0 || kind == 6)
            sum += studio::floatFromText(node->GetValue(&loader));
        const studio::stExpCsbNode* children = node->GetChildArray(&loader);
        // Pushed from last to first, so the first child is popped next and the nodes are visited
        // in document order. A node without children pushes nothing.
        for (int i = node->GetChildNum() - 1; i >= 0; --i)
            pending.push_back(&children[i]);
    }
    return sum;
}

// The count holds for one iteration and is multiplied by the number of iterations, then inverted
// to a time: an open of 104 ms shows as about 100 ns per node.
void perNode(benchmark::State& state)
{
    state.counters["per node"] =
        benchmark::Counter(double(kNodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CsbOpen(benchmark::State& state)
{
    const std::vector<unsigned char>& file = millionNodeFile(state.range(0) != 0);
    for (auto _ : state)
    {
        // A new loader for each iteration, so its construction and destruction are part of the
        // time.
        studio::CsbLoader loader;
        benchmark::DoNotOptimize(loader.ReadCsbBuff(file.data(), file.size()));
    }
    perNode(state);
}
BENCHMARK(BM_CsbOpen)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CsbOpenAndWalk(benchmark::State& state)
{
    const std::vector<unsigned char>& file = millionNodeFile(state.range(0) != 0);
    for (auto _ : state)
    {
        studio::CsbLoader loader;
        // The walk starts at the root node, which is there only after a successful open.
        if (!loader.ReadCsbBuff(file.data(), file.size()))
            state.SkipWithError("the document did not open");
        benchmark::DoNotOptimize(readerWalk(loader));
    }
    perNode(state);
}
BENCHMARK(BM_CsbOpenAndWalk)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A hostile document: one record per 32 bytes, every one naming one text that fills half the block
// and ends with its last byte. The check must stay linear in the size.
void BM_CsbLateTerminatedTexts(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0));
    // For 1 << 20 bytes this is 32,768 records and a text of 524,288 bytes. Scanning the text
    // again for each record would touch 2^34 bytes, 16 GiB, so a check that is not linear shows at
    // once.
    const std::vector<unsigned char> file = tesmo::test::lateTerminatedCsb(int(bytes / 32), bytes / 2);
    for (auto _ : state)
    {
        studio::CsbLoader loader;
        if (!loader.ReadCsbBuff(file.data(), file.size()))
            state.SkipWithError("the document did not open");
    }
    state.counters["bytes"] = double(file.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
// The second size is eight times the first; with a linear check the time grows about eightfold and
// the bytes per second stay close.
BENCHMARK(BM_CsbLateTerminatedTexts)->ArgName("bytes")->Arg(1 << 20)->Arg(1 << 23)->Unit(benchmark::kMillisecond);

const rapidjson::Document& boneDocument()
{
    static const rapidjson::Document document = []
    {
        const std::string text = R"({"name":"arm","parent":"body","dI":0,"x":1.5,"y":-2.25,"z":3,"cX":1.0,
            "cY":1.0,"kX":0.5,"kY":0.5,"arrow_x":0,"arrow_y":0,"effect_x":0,"effect_y":0,"visible":true,
            "display_data":[{"displayType":0}],"scaleX":1.25,"scaleY":0.75,"alpha":255,"tail":"end"})";
        rapidjson::Document parsed;
        studio::parseStudioJson(parsed, text.data(), text.size());
        return parsed;
    }();
    return document;
}

// Covers keys from the front to the end of the object and one it does not have, because FindMember
// compares members one after the other. "name", "visible" and "tail" are present but not numbers,
// so the plain rapidjson loop falls back to 1 for them.
const char* const kKeys[] = {"name", "dI", "x", "y", "z", "kX", "visible", "scaleX", "alpha", "tail", "missing"};

void BM_DictionaryHelperLookUps(benchmark::State& state)
{
    const rapidjson::Value& bone = boneDocument();
    const studio::DictionaryHelper& helper = *studio::DictionaryHelper::getInstance();
    for (auto _ : state)
    {
        float sum = 0;
        // The same keys and the same default as in BM_RapidjsonFindMember, so the difference
        // between the two is the cost of the helper.
        for (const char* key : kKeys)
            sum += helper.getFloatValue_json(bone, key, 1.0f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kKeys)));
}
BENCHMARK(BM_DictionaryHelperLookUps);

void BM_RapidjsonFindMember(benchmark::State& state)
{
    const rapidjson::Value& bone = boneDocument();
    for (auto _ : state)
    {
        float sum = 0;
        for (const char* key : kKeys)
        {
            const auto found = bone.FindMember(key);
            // The end test comes first, as there is no value to look at for an absent key. Over
            // the eleven keys the sum is 263, of which 255 is "alpha" and 4 comes from defaults.
            sum += found != bone.MemberEnd() && found->value.IsNumber() ? float(found->value.GetDouble()) : 1.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kKeys)));
}
BENCHMARK(BM_RapidjsonFindMember);

} // namespace
