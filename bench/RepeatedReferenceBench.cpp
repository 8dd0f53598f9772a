// Files whose cost came from naming one thing many times, or from a look-up repeated per
// element, each read at two sizes: the time of the larger over the smaller stays near the ratio
// of their sizes (4), where a reader that reads again or searches again gives 16. An animation
// list naming one failing sheet n times; a skeleton of n bones under one root; n reads of keys a
// legacy settings file of n entries does not hold, and n reads migrating each of them; a binary
// layout of n texts sharing one pooled 100 KB string (bounded: it grows no further once the
// budget is spent).

#include "BenchDirector.h"

#include "3d/Bundle3D.h"
#include "3d/SkinData.h"
#include "core/PoolManager.h"
#include "editor-support/studio/GUIReader.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "platform/linux/PreferencesStore.h"
#include "sprites-text-menus/AnimationCache.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "support/CsbOfJson.h"
#include "ui/Widget.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace tesmo;

// A folder of this program's own in the writable folder, a search path, written afresh.
const std::string& benchFolder()
{
    static const std::string folder = []
    {
        const std::filesystem::path path =
            std::filesystem::path(FileUtils::getInstance()->getWritablePath()) / "tesmo-repeated-bench";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        FileUtils::getInstance()->addSearchPath(path.string());
        return path.string() + "/";
    }();
    return folder;
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A plist dictionary of the given inner XML.
std::string plistOf(const std::string& dictionary)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictionary +
           "</dict></plist>\n";
}

void BM_AnimationListNamingAFailingSheetAgain(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    // The sheet's texture is missing, so the sheet is never recorded as loaded.
    std::string frames;
    for (int i = 0; i < 2000; ++i)
        frames += "<key>f" + std::to_string(i) + "</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>"
                  "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                  "<key>sourceSize</key><string>{8,8}</string></dict>";
    writeText(benchFolder() + "failing.plist",
              plistOf("<key>frames</key><dict>" + frames +
                      "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                      "<key>textureFileName</key><string>missing.png</string></dict>"));
    std::string sheets;
    for (int i = 0; i < n; ++i)
        sheets += "<string>failing.plist</string>";
    const std::string list = "list" + std::to_string(n) + ".plist";
    writeText(benchFolder() + list, plistOf("<key>animations</key><dict/><key>properties</key><dict>"
                                            "<key>format</key><integer>2</integer><key>spritesheets</key><array>" +
                                            sheets + "</array></dict>"));
    for (auto _ : state)
        AnimationCache::getInstance()->addAnimationsWithFile(list);
}
BENCHMARK(BM_AnimationListNamingAFailingSheetAgain)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_SkeletonOfManyBonesUnderOneRoot(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::string children;
    for (int i = 0; i < n; ++i)
        children += std::string(i > 0 ? "," : "") + "{\"id\":\"bone" + std::to_string(i) + "\"}";
    const std::string name = "skeleton" + std::to_string(n) + ".c3t";
    writeText(benchFolder() + name, "{\"skin\":[{\"bones\":[]},{\"id\":\"root\",\"children\":[" + children + "]}]}");
    for (auto _ : state)
    {
        Bundle3D::destroyInstance();
        Bundle3D* bundle = Bundle3D::getInstance();
        SkinData skin;
        if (!bundle->load(benchFolder() + name) || !bundle->loadSkinData("", &skin))
        {
            state.SkipWithError("the skeleton does not load");
            return;
        }
        benchmark::DoNotOptimize(skin.nodeBoneNames.data());
    }
}
BENCHMARK(BM_SkeletonOfManyBonesUnderOneRoot)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

// The legacy path is fixed by the first getInstance of the process; it must lie in a folder of
// this program's own, never the user's.
bool defaultsInScratchFolder()
{
    static const bool ready = []
    {
        const std::string scratch = benchFolder() + "home";
        ::setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
        UserDefault::getInstance();
        return UserDefault::getLegacyXMLFilePath().rfind(scratch, 0) == 0;
    }();
    return ready;
}

// Runs readKeys(defaults, n) over a fresh legacy file of n entries in each iteration, then flushes.
template<typename ReadKeys>
void readLegacyFileOfEntries(benchmark::State& state, ReadKeys readKeys)
{
    if (!defaultsInScratchFolder())
    {
        state.SkipWithError("the defaults do not lie in a scratch folder");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::string entries;
    for (int i = 0; i < n; ++i)
        entries += "<key" + std::to_string(i) + ">" + std::to_string(i) + "</key" + std::to_string(i) + ">\n";
    const std::string& path = UserDefault::getLegacyXMLFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    for (auto _ : state)
    {
        state.PauseTiming();
        UserDefault::destroyInstance();
        PreferencesStore::closeStandard();
        std::filesystem::remove(PreferencesStore::standardPath());
        writeText(path, "<?xml version=\"1.0\"?>\n<userDefaultRoot>\n" + entries + "</userDefaultRoot>\n");
        UserDefault* defaults = UserDefault::getInstance();
        state.ResumeTiming();
        readKeys(defaults, n);
        defaults->flush();
    }
    std::remove(path.c_str());
}

void BM_ReadsOfKeysALegacyFileDoesNotHold(benchmark::State& state)
{
    readLegacyFileOfEntries(state, [](UserDefault* defaults, int n) {
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(defaults->getIntegerForKey(("absent" + std::to_string(i)).c_str(), 0));
    });
}
BENCHMARK(BM_ReadsOfKeysALegacyFileDoesNotHold)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_MigratingEveryKeyOfALegacyFile(benchmark::State& state)
{
    readLegacyFileOfEntries(state, [](UserDefault* defaults, int n) {
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(defaults->getIntegerForKey(("key" + std::to_string(i)).c_str(), 0));
    });
}
BENCHMARK(BM_MigratingEveryKeyOfALegacyFile)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_BinaryLayoutOfTextsSharingOnePooledString(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const std::string pooled(100 * 1000, 'w');
    std::string texts;
    for (int i = 0; i < n; ++i)
        texts += std::string(i > 0 ? "," : "") + R"({"classname": "Label", "options": {"text": ")" + pooled +
                 R"("}, "children": []})";
    const std::string json = R"({"version": "1.2.0.0", "designWidth": 480, "designHeight": 320, "widgetTree": )"
                             R"({"classname": "Panel", "options": {}, "children": [)" +
                             texts + "]}}";
    const std::vector<unsigned char> file = test::csbFileOfJson(json);
    const std::string name = "texts" + std::to_string(n) + ".csb";
    writeText(benchFolder() + name, std::string(file.begin(), file.end()));
    for (auto _ : state)
    {
        ui::Widget* root = studio::GUIReader::getInstance()->widgetFromBinaryFile(name.c_str());
        if (root == nullptr)
        {
            state.SkipWithError("the layout does not load");
            return;
        }
        // Measuring lays each text out, as its first draw would.
        for (Node* child : root->getChildren())
            benchmark::DoNotOptimize(child->getContentSize());
        state.PauseTiming();
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_BinaryLayoutOfTextsSharingOnePooledString)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
