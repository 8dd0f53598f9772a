// UI layouts: a 500-widget layout of the current format over three sprite sheets, in JSON and in
// binary form, read into a ready widget tree, and read and drawn until the end of its first frame.
#include "BenchDirector.h"

#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "core/Value.h"
#include "editor-support/studio/GUIReader.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/linux/PropertyList.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "support/CsbOfJson.h"
#include "ui/Widget.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace tesmo;

// The sheet number and the frame number together form a frame's name, and layoutJson() and
// layoutFiles() must spell it alike, or the widgets would name frames that no sheet holds.
constexpr int kSheets = 3;
constexpr int kFramesPerSheet = 16;
// A root panel holding 10 panels of 49 widgets each: 500 widgets.
constexpr int kPanels = 10;
// The 500 counts the panels too: 10 * (49 + 1). The root comes on top of that.
constexpr int kWidgetsPerPanel = 49;

// The path goes into the JSON text unescaped, so it must hold no quote or backslash.
std::string resource(const std::string& path, int type)
{
    return R"({"path": ")" + path + R"(", "plistFile": "", "resourceType": )" + std::to_string(type) + "}";
}

// Yields bare members without braces, so that a caller can append its own starting with a comma
// before widget() closes the object. The index sets the place on a grid of 20 columns, 30 apart,
// with rows 20 apart: index 47 gives x = 7 * 30 = 210, y = 2 * 20 = 40 and actiontag 1047.
std::string common(const std::string& name, int index)
{
    return R"("name": ")" + name + R"(", "tag": )" + std::to_string(index) + R"(, "actiontag": )" +
           std::to_string(1000 + index) + R"(, "x": )" + std::to_string(index % 20 * 30) + R"(, "y": )" +
           std::to_string(index / 20 * 20) + R"(, "width": 28, "height": 18, "ignoreSize": false, "scaleX": 1,
           "scaleY": 1, "colorR": 255, "colorG": 255, "colorB": 255, "opacity": 255, "anchorPointX": 0.5,
           "anchorPointY": 0.5, "visible": true, "ZOrder": 0)";
}

// The children must come already joined by commas; the empty default leaves an empty array, which
// makes a leaf.
std::string widget(const std::string& className, const std::string& options, const std::string& children = "")
{
    return R"({"classname": ")" + className + R"(", "options": {)" + options + R"(}, "children": [)" + children +
           "]}";
}

// Builds the text from the inside out: the leaves of a panel are joined, wrapped in the panel, and
// the panels are wrapped in the root. One index runs through leaves and panels alike, so tags are
// unique: the first panel's leaves take 1 to 49, the panel itself 50, the next leaf 51, and the
// root keeps 0.
std::string layoutJson()
{
    int index = 0;
    std::string panels;
    for (int p = 0; p < kPanels; ++p)
    {
        std::string leaves;
        for (int w = 0; w < kWidgetsPerPanel; ++w)
        {
            ++index;
            // Neighbouring widgets draw from different sheets: index 20 gives f2-4.png, index 21
            // gives f0-5.png.
            const std::string frame = "f" + std::to_string(index % kSheets) + "-" +
                                      std::to_string(index % kFramesPerSheet) + ".png";
            const std::string name = "w" + std::to_string(index);
            if (!leaves.empty())
                leaves += ",";
            // The 49 leaves of a panel come out as 17 images, 16 buttons and 16 texts.
            switch (w % 3)
            {
            case 0:
                leaves += widget("ImageView", common(name, index) + R"(, "fileNameData": )" + resource(frame, 1));
                break;
            case 1:
                leaves += widget("Button", common(name, index) + R"(, "normalData": )" + resource(frame, 1) +
                                               R"(, "pressedData": )" + resource(frame, 1) + R"(, "text": "go")");
                break;
            default:
                leaves += widget("Text", common(name, index) + R"(, "text": "label", "fontSize": 12)");
                break;
            }
        }
        if (!panels.empty())
            panels += ",";
        panels += widget("Panel", common("p" + std::to_string(p), ++index) + R"(, "colorType": 0)", leaves);
    }
    std::string textures;
    for (int s = 0; s < kSheets; ++s)
        textures += (s > 0 ? ", \"" : "\"") + std::string("sheet") + std::to_string(s) + ".plist\"";
    return R"({"version": "1.2.0.0", "designWidth": 640, "designHeight": 960, "textures": [)" + textures +
           R"(], "widgetTree": )" + widget("Panel", common("root", 0) + R"(, "width": 640, "height": 960)", panels) +
           "}";
}

// The layout in both forms with its sheets, written once into a folder of the writable path
// (a search path); the names of the two layout files.
const std::pair<std::string, std::string>& layoutFiles()
{
    // The initializer runs once per process, on the first call, so that call bears all the writing
    // and later ones just return the names.
    static const std::pair<std::string, std::string> files = []
    {
        const std::filesystem::path folder =
            std::filesystem::path(FileUtils::getInstance()->getWritablePath()) / "tesmo-gui-layout-bench";
        std::filesystem::create_directories(folder / "ui");
        for (int s = 0; s < kSheets; ++s)
        {
            // Every byte, alpha included, gets the sheet's own value: 0x40, 0x80 and 0xC0. A
            // fourth sheet would wrap round to 0.
            std::vector<unsigned char> pixels(64 * 64 * 4, static_cast<unsigned char>(0x40 * (s + 1)));
            auto* image = new Image();
            image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 64, 64, 8, false);
            image->saveToFile((folder / "ui" / ("sheet" + std::to_string(s) + ".png")).string(), false);
            image->release();
            ValueMap frames;
            // The 16 frames tile the 64 x 64 picture in four rows of four: frame 6 lies in column
            // 2, row 1, so its rectangle is {{32,16},{16,16}}. Changing the number of frames or
            // the picture's size means changing this arithmetic too.
            for (int f = 0; f < kFramesPerSheet; ++f)
                frames["f" + std::to_string(s) + "-" + std::to_string(f) + ".png"] = Value(ValueMap{
                    {"frame", Value("{{" + std::to_string(f % 4 * 16) + "," + std::to_string(f / 4 * 16) + "},{16,16}}")},
                    {"offset", Value("{0,0}")},
                    {"rotated", Value(false)},
                    {"sourceSize", Value("{16,16}")}});
            const ValueMap sheet{
                {"frames", Value(frames)},
                {"metadata", Value(ValueMap{{"format", Value(2)},
                                            {"textureFileName", Value("sheet" + std::to_string(s) + ".png")}})}};
            PropertyList::writeFile(sheet, (folder / "ui" / ("sheet" + std::to_string(s) + ".plist")).string());
        }
        // Both files come from this one string, so the two benchmark arguments compare the same
        // tree.
        const std::string json = layoutJson();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it.
        std::ofstream(folder / "ui" / "big.json", std::ios::binary) << json;
        const std::vector<unsigned char> csb = test::csbFileOfJson(json);
        std::ofstream(folder / "ui" / "big.csb", std::ios::binary)
            .write(reinterpret_cast<const char*>(csb.data()), static_cast<std::streamsize>(csb.size()));
        // The returned names are relative to this folder and resolve through the search path.
        FileUtils::getInstance()->addSearchPath(folder.string());
        return std::pair<std::string, std::string>("ui/big.json", "ui/big.csb");
    }();
    return files;
}

// The first call also writes the files, through layoutFiles(), so each benchmark makes one read
// before its loop. Callers neither retain nor release the returned tree; they clear the current
// pool instead.
ui::Widget* readLayout(bool binary)
{
    studio::GUIReader* reader = studio::GUIReader::getInstance();
    return binary ? reader->widgetFromBinaryFile(layoutFiles().second.c_str())
                  : reader->widgetFromJsonFile(layoutFiles().first.c_str());
}

// Reading the file into a ready tree (sheets already cached after the first read).
void BM_GuiLayoutRead(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const bool binary = state.range(0) != 0;
    // The files are written, and the sheets cached, before the clock runs.
    PoolManager::getInstance()->getCurrentPool()->clear();
    readLayout(binary);
    PoolManager::getInstance()->getCurrentPool()->clear();
    for (auto _ : state)
    {
        ui::Widget* root = readLayout(binary);
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        // A root without its 10 panels counts as a failed load, so that a reader giving up early
        // cannot pass for a fast one. The check runs with the clock stopped.
        if (root == nullptr || root->getChildrenCount() != kPanels)
            state.SkipWithError("the layout did not load");
        // Clearing the pool each round keeps the trees from piling up, and their teardown stays
        // out of the timing.
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
}
// Argument 0 reads the JSON form and 1 the binary one. Wall time is used so that waiting on the
// file counts as well.
BENCHMARK(BM_GuiLayoutRead)->Arg(0)->Arg(1)->ArgName("binary")->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the file and showing the tree until the end of its first drawn frame.
void BM_GuiLayoutFirstFrame(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const bool binary = state.range(0) != 0;
    // This first read gets the writing of the files and the loading of the sheets done before the
    // loop.
    readLayout(binary);
    PoolManager::getInstance()->getCurrentPool()->clear();
    for (auto _ : state)
    {
        ui::Widget* root = readLayout(binary);
        Scene* scene = Scene::create();
        scene->addChild(root);
        // The pass that switches to the scene draws it.
        Director* director = Director::getInstance();
        // A scene may or may not be running already, depending on what ran earlier in the process;
        // from the second round on, the new scene replaces the one before. The clock is never
        // paused here, so whatever the switch costs is part of the result.
        if (director->getRunningScene() == nullptr)
            director->runWithScene(scene);
        else
            director->replaceScene(scene);
        director->mainLoop();
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_GuiLayoutFirstFrame)->Arg(0)->Arg(1)->ArgName("binary")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
