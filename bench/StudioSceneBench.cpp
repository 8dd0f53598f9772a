// Studio scenes and UI actions: a scene of 2,000 game objects carrying 4,000 components read to a
// ready tree from JSON and from ".csb", the per-frame checks of 100 playing action objects of
// 10 action nodes each, and hostile objects whose lists sit beside as many junk members.
#include "BenchDirector.h"
#include "SceneReads.h"

#include "core/Director.h"
#include "core/PoolManager.h"
#include "editor-support/studio/ActionNode.h"
#include "editor-support/studio/ActionObject.h"
#include "editor-support/studio/SceneReader.h"
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "platform/FileUtils.h"
#include "support/CsbWriter.h"
#include "ui/Widget.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using tesmo::test::CsbTreeNode;

// 8 groups of 250 objects, each object with a controller and an attribute component.
constexpr int kGroups = 8;
// 8 * 250 gives the 2,000 objects. Both scene builders and the check in readScene use these
// constants, so the JSON and the binary scene stay the same size.
constexpr int kObjectsPerGroup = 250;

// Made on the first call and shared by the scene benchmarks, together with the attribute file
// their components name. The path has no slash at its end, so callers add one.
const std::string& sceneFolder()
{
    static const std::string folder = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-scene-bench-XXXXXX").string();
        // There is no benchmark state here to report an error to, and no scene could be written
        // without the folder, so the run ends.
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        // Lets the scenes and the files they refer to be found by their bare names.
        tesmo::FileUtils::getInstance()->addSearchPath(pattern + "/");
        std::ofstream(pattern + "/attributes.json") << R"({"hp": 10})";
        return pattern;
    }();
    return folder;
}

// Builds the text by hand; the test for index 0 puts commas between elements and none before the
// first.
std::string jsonScene()
{
    const std::string components = R"("components": [{"classname": "CCComController"},
        {"classname": "CCComAttribute", "fileData": {"path": "attributes.json", "resourceType": 0}}])";
    std::string groups;
    for (int g = 0; g < kGroups; ++g)
    {
        std::string objects;
        for (int o = 0; o < kObjectsPerGroup; ++o)
            objects += std::string(o == 0 ? "" : ",") + R"({"classname": "CCNode", "objecttag": )" +
                       std::to_string(o) + ", \"x\": 3, " + components + "}";
        groups += std::string(g == 0 ? "" : ",") + R"({"classname": "CCNode", "gameobjects": [)" + objects + "]}";
    }
    return R"({"classname": "CCNode", "gameobjects": [)" + groups + "]}";
}

CsbTreeNode csbText(const std::string& key, const std::string& value)
{
    return CsbTreeNode::attribute(key, 'S', value);
}

// Builds one game object with its lists at fixed places: "gameobjects" is child 12 and
// "components" child 13, however many fields are passed. Two entries come first, so at most 10
// fields fit before the lists would shift.
CsbTreeNode csbObject(std::vector<CsbTreeNode> fields, std::vector<CsbTreeNode> children,
                      std::vector<CsbTreeNode> components)
{
    std::vector<CsbTreeNode> all = {csbText("__type", "object"), csbText("classname", "CCNode")};
    for (CsbTreeNode& field : fields)
        all.push_back(std::move(field));
    // The padding is named after its position: an object with two fields has 4 entries and gets
    // "pad4" to "pad11".
    while (all.size() < 12)
        all.push_back(csbText("pad" + std::to_string(all.size()), ""));
    all.push_back(CsbTreeNode::array("gameobjects", std::move(children)));
    all.push_back(CsbTreeNode::array("components", std::move(components)));
    return CsbTreeNode::object("GameObject", std::move(all));
}

std::vector<unsigned char> csbScene()
{
    // The same two components go into every object; csbObject takes them by value, so each object
    // has its own copy to move from.
    const std::vector<CsbTreeNode> components = {
        CsbTreeNode::object("Component", {csbText("__type", "c"), csbText("classname", "CCComController")}),
        CsbTreeNode::object("Component",
                            {csbText("__type", "c"), csbText("classname", "CCComAttribute"), csbText("name", "a"),
                             CsbTreeNode::object("FileData",
                                                 {csbText("path", "attributes.json"), csbText("plistFile", ""),
                                                  csbText("resourceType", "0")},
                                                 "fileData")})};
    std::vector<CsbTreeNode> groups;
    for (int g = 0; g < kGroups; ++g)
    {
        std::vector<CsbTreeNode> objects;
        for (int o = 0; o < kObjectsPerGroup; ++o)
            objects.push_back(csbObject({csbText("objecttag", std::to_string(o)), csbText("x", "3")}, {}, components));
        // Groups have no fields and no components of their own, so only their list of objects is
        // filled.
        groups.push_back(csbObject({}, std::move(objects), {}));
    }
    std::vector<CsbTreeNode> root;
    // The root is laid out differently from the objects: its "gameobjects" list is child 11, not
    // 12, and it has no entries besides the padding and that list.
    while (root.size() < 11)
        root.push_back(csbText("pad" + std::to_string(root.size()), ""));
    root.push_back(CsbTreeNode::array("gameobjects", std::move(groups)));
    std::vector<unsigned char> bytes = tesmo::test::CsbWriter(CsbTreeNode::object("Scene", std::move(root))).file(false);
    bytes[0] = '1';
    return bytes;
}

// Both benchmarks call this, but the files are written only once, by the initialiser of the
// static. The flag itself is never needed, hence the cast to void.
void writeScenes()
{
    static const bool written = []
    {
        const std::string& folder = sceneFolder();
        std::ofstream(folder + "/bench.json") << jsonScene();
        const std::vector<unsigned char> bytes = csbScene();
        std::ofstream(folder + "/bench.csb", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return true;
    }();
    static_cast<void>(written);
}

void readScene(benchmark::State& state, const char* file)
{
    writeScenes();
    for (auto _ : state)
    {
        tesmo::Node* node = studio::SceneReader::getInstance()->createNodeWithSceneFile(file);
        // Counts only the first level, which must be the 8 groups.
        if (node == nullptr || node->getChildrenCount() != kGroups)
            state.SkipWithError("the scene did not read");
        benchmark::DoNotOptimize(node);
        // The node comes back autoreleased, so this frees the tree. It is inside the timed loop,
        // so the figure covers building and freeing; without it every iteration would leave 2,000
        // objects behind.
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["objects"] = kGroups * kObjectsPerGroup;
}

void BM_SceneJsonToReadyTree(benchmark::State& state)
{
    readScene(state, "bench.json");
}
BENCHMARK(BM_SceneJsonToReadyTree)->Unit(benchmark::kMillisecond);

void BM_SceneCsbToReadyTree(benchmark::State& state)
{
    readScene(state, "bench.csb");
}
BENCHMARK(BM_SceneCsbToReadyTree)->Unit(benchmark::kMillisecond);

// A 19 KB export of three armatures of 40 bones, each bone of one showing the next: one build of
// the first makes 40 + 40² + 40³ bones. n objects of a 3 KB scene each show it; the read counts
// every bone and display in its own node bound, so n past one costs no more.
void BM_SceneOfArmaturesShowingArmaturesOnEveryBone(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    const int objects = static_cast<int>(state.range(0));
    std::string armatures;
    for (int level = 0; level < 3; ++level)
    {
        std::string bones;
        for (int bone = 0; bone < 40; ++bone)
        {
            // Levels 0 and 1 each show the next one; the bones of level 2 have an empty display
            // list, which ends the nesting.
            const std::string shown = level < 2 ? R"({"name": "level)" + std::to_string(level + 1) +
                                                      R"(", "displayType": 1})"
                                                : std::string();
            bones += std::string(bone == 0 ? "" : ",") + R"({"name": "bone)" + std::to_string(bone) +
                     R"(", "display_data": [)" + shown + "]}";
        }
        armatures += std::string(level == 0 ? "" : ",") + R"({"name": "level)" + std::to_string(level) +
                     R"(", "bone_data": [)" + bones + "]}";
    }
    std::ofstream(sceneFolder() + "/levels.ExportJson") << R"({"armature_data": [)" + armatures + "]}";
    // The number of objects is in the name, so the cases of 16 and 64 write separate scene files.
    const std::string file = "armatures" + std::to_string(objects) + ".json";
    std::ofstream(sceneFolder() + "/" + file)
        << tesmo::bench::sceneShowingOneFile(objects, "CCArmature", "levels.ExportJson");
    tesmo::bench::measureSceneReads(state, file);
    // Drops what the reader and the armature manager kept from this run, so the next case starts
    // without the armatures already loaded.
    studio::SceneReader::destroyInstance();
    studio::ArmatureDataManager::destroyInstance();
}
// The count is fixed at one, so the library does not repeat these long reads to reach its usual
// measuring time.
BENCHMARK(BM_SceneOfArmaturesShowingArmaturesOnEveryBone)->Arg(16)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

// 100 playing action objects of 10 nodes (one widget each); one iteration is one frame's checks.
void BM_PlayingActionObjectChecks(benchmark::State& state)
{
    tesmo::ui::Widget* root = tesmo::ui::Widget::create();
    root->retain();
    std::string nodes;
    for (int tag = 0; tag < 10; ++tag)
    {
        tesmo::ui::Widget* child = tesmo::ui::Widget::create();
        // The tags 0 to 9 are the same numbers that the action nodes below carry as ActionTag, so
        // each node has a widget in the tree to match.
        child->setActionTag(tag);
        root->addChild(child);
        // The last key is 100,000 units of 0.1 away, 10,000 in time, so the actions are still
        // playing however long the benchmark runs.
        nodes += std::string(tag == 0 ? "" : ",") + R"({"ActionTag": )" + std::to_string(tag) +
                 R"(, "actionframelist": [{"frameid": 0, "positionx": 0, "positiony": 0},
                     {"frameid": 100000, "positionx": 100, "positiony": 0}]})";
    }
    // The root belongs to no scene, so it is entered by hand before anything plays on it; onExit
    // and cleanup after the loop are the counterpart.
    root->onEnter();
    const std::string text = R"({"name": "a", "unittime": 0.1, "actionnodelist": [)" + nodes + "]}";
    rapidjson::Document document;
    studio::parseStudioJson(document, text.data(), text.size());
    std::vector<studio::ActionObject*> actions;
    for (int i = 0; i < 100; ++i)
    {
        auto* action = new studio::ActionObject();
        // All 100 objects are read from the same document against the same root, so they act on
        // the same ten widgets.
        action->initWithDictionary(document, root);
        action->play();
        actions.push_back(action);
    }
    for (auto _ : state)
    {
        // One iteration makes 100 calls, over 100 * 10 = 1,000 action nodes.
        for (studio::ActionObject* action : actions)
            action->simulationActionUpdate(0.016f);
    }
    for (studio::ActionObject* action : actions)
    {
        // Stopped before the release, and before the tree is taken down, so nothing is left
        // playing on widgets that are about to go.
        action->stop();
        action->release();
    }
    root->onExit();
    root->cleanup();
    root->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_PlayingActionObjectChecks)->Unit(benchmark::kMicrosecond);

// Objects of K junk members beside K elements: an action node's key frames, a scene object's game
// objects. Each list is found once, so twice K costs about twice as much.
std::string junkMembers(int count)
{
    // Every member ends in a comma, so the result must be followed by a real member inside the
    // braces. A count of 2 gives "junk0" and "junk1", each with the value 0.
    std::string members;
    for (int i = 0; i < count; ++i)
        members += "\"junk" + std::to_string(i) + "\": 0, ";
    return members;
}

void BM_ActionNodeWithJunkMembers(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::string frames;
    // The frame ids count up from 0, which lets the loop below check the last one: 4,000 frames
    // must end at 3,999.
    for (int i = 0; i < count; ++i)
        frames += std::string(i == 0 ? "" : ",") + R"({"frameid": )" + std::to_string(i) +
                  R"(, "positionx": 1, "positiony": 2, "tweenParameter": [0.1, 0.2, 0.3, 0.4]})";
    // The junk stands in front, so a search by name passes all of it before it comes to the list.
    const std::string text = "{" + junkMembers(count) + R"("ActionTag": 1, "actionframelist": [)" + frames + "]}";
    rapidjson::Document document;
    studio::parseStudioJson(document, text.data(), text.size());
    for (auto _ : state)
    {
        auto* node = new studio::ActionNode();
        // No root widget is given, so only the reading of the key frames is measured.
        node->initWithDictionary(document, nullptr);
        if (node->getLastFrameIndex() != count - 1)
            state.SkipWithError("the frames did not read");
        // Creating the node and freeing it with its frames are both in the timed part.
        node->release();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// The second count is four times the first. If the list were searched for again with each element,
// the time would grow about sixteenfold and the items per second would fall.
BENCHMARK(BM_ActionNodeWithJunkMembers)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_SceneObjectWithJunkMembers(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::string objects;
    for (int i = 0; i < count; ++i)
        objects += std::string(i == 0 ? "" : ",") + R"({"classname": "CCNode"})";
    // A file for each count, written before the loop, so the two cases do not overwrite each other
    // and writing is not timed.
    const std::string file = "junk" + std::to_string(count) + ".json";
    std::ofstream(sceneFolder() + "/" + file)
        << "{" + junkMembers(count) + R"("classname": "CCNode", "gameobjects": [)" + objects + "]}";
    for (auto _ : state)
    {
        tesmo::Node* node = studio::SceneReader::getInstance()->createNodeWithSceneFile(file);
        // All the objects sit directly under the root, so the number of children must equal the
        // count exactly.
        if (node == nullptr || node->getChildrenCount() != static_cast<ssize_t>(count))
            state.SkipWithError("the scene did not read");
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SceneObjectWithJunkMembers)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace
