// Labels: setString on a warm DejaVu Sans label and on a bitmap-font label of 50 and 500
// characters, wrapped and centred (time per update); and frames of 1,000 static labels with and
// without a shadow (CPU time per frame, commands and allocations per frame); and a panel of 1,000
// system-font texts against one of 1,000 system-font labels, to the end of the first frame.

#include "BenchDirector.h"
#include "platform/FileUtils.h"
#include "AllocationCounter.h"

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "core/math/Rect.h"
#include "platform/Image.h"
#include "platform/ios/GLView.h"
#include "platform/linux/FontLocator.h"
#include "renderer/Renderer.h"
#include "sprites-text-menus/FontAtlasCache.h"
#include "sprites-text-menus/Label.h"
#include "ui/Layout.h"
#include "ui/Text.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using tesmo::Label;

using tesmo::bench::directorWithView;

// Prepares two fonts, a TrueType file looked up on the machine and a bitmap font generated on
// disk, and times labels that use them or a system font. The font paths are worked out on first
// use and kept for the process. The frame benchmarks visit a node tree by hand and render it,
// without the Director's loop, so the autorelease pool has to be emptied here as well. Without a
// GL view a benchmark reports an error and skips itself.
const std::string& ttfFile()
{
    static const std::string file = tesmo::platform::FontLocator::findFamily("DejaVu Sans");
    return file;
}

// A bitmap font of 10 x 10 boxes for every printable ASCII letter, written once.
const std::string& fntFile()
{
    static const std::string file = []
    {
        // The writable folder: a page file elsewhere is refused.
        const std::filesystem::path folder =
            std::filesystem::path(tesmo::FileUtils::getInstance()->getWritablePath()) / "tesmo-label-bench";
        std::filesystem::create_directories(folder);
        std::vector<unsigned char> pixels(128 * 128 * 4, 0xFF);
        auto* image = new tesmo::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 128, 128, 8, false);
        image->saveToFile((folder / "bench.png").string(), false);
        image->release();
        std::string text = "info face=\"Bench\" size=10\ncommon lineHeight=12 base=10 scaleW=128 scaleH=128 pages=1\n"
                           "page id=0 file=\"bench.png\"\nchars count=95\n";
        for (int letter = 32; letter < 127; ++letter)
        {
            const int cell = letter - 32;
            // Ten cells to a row at a stride of 12 leave two pixels between the 10-pixel boxes.
            // 'A' is 65, cell 33, so x = 36 and y = 36; the last cell, 94, ends at y = 118, inside
            // the 128-pixel page.
            text += "char id=" + std::to_string(letter) + " x=" + std::to_string((cell % 10) * 12) +
                    " y=" + std::to_string((cell / 10) * 12) +
                    " width=10 height=10 xoffset=0 yoffset=1 xadvance=10 page=0\n";
        }
        // The temporary stream closes at the end of this statement, so the file is written out
        // before its path is returned.
        std::ofstream(folder / "bench.fnt") << text;
        return (folder / "bench.fnt").string();
    }();
    return file;
}

// Words of four to eight letters, spaced, as long as asked.
std::string sentence(size_t length, int variant)
{
    std::string text;
    int word = variant;
    while (text.size() < length)
    {
        // Variant 0 starts "adgj hknqt" and variant 1 starts "hknqt": the second text is the first
        // without its opening word, filled up at the end. The length checks may cut the last word
        // short, so the result has exactly the length asked for.
        const int letters = 4 + word % 5;
        for (int i = 0; i < letters && text.size() < length; ++i)
            text += static_cast<char>('a' + (word * 7 + i * 3) % 26);
        if (text.size() < length)
            text += ' ';
        ++word;
    }
    return text;
}

void setStringBench(benchmark::State& state, bool trueType)
{
    if (!directorWithView() || (trueType && ttfFile().empty()))
    {
        state.SkipWithError("no GL or no DejaVu Sans");
        return;
    }
    const auto length = static_cast<size_t>(state.range(0));
    Label* label = trueType ? Label::createWithTTF("", ttfFile(), 20) : Label::createWithBMFont(fntFile(), "");
    if (label == nullptr)
    {
        state.SkipWithError("the label font did not load");
        return;
    }
    // This reference keeps the label alive through the loop; after the release below, clearing the
    // pool drops the one that is left.
    label->retain();
    label->setMaxLineWidth(300);
    label->setAlignment(tesmo::TextHAlignment::CENTER);
    const std::string texts[2] = {sentence(length, 0), sentence(length, 1)};
    // Warms the label with the text the loop does not set first, so each timed update brings a
    // change. Even at 50 characters this text uses every letter from a to z, so no update asks for
    // a new one.
    label->setString(texts[1]);
    label->getContentSize();
    int turn = 0;
    for (auto _ : state)
    {
        label->setString(texts[turn]);
        // Asking for the size keeps any layout that setString puts off inside the timed update.
        benchmark::DoNotOptimize(label->getContentSize());
        turn ^= 1;
    }
    label->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_LabelSetStringTrueType(benchmark::State& state)
{
    setStringBench(state, true);
}
BENCHMARK(BM_LabelSetStringTrueType)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_LabelSetStringBitmapFont(benchmark::State& state)
{
    setStringBench(state, false);
}
BENCHMARK(BM_LabelSetStringBitmapFont)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_LabelStaticFrame(benchmark::State& state)
{
    if (!directorWithView() || ttfFile().empty())
    {
        state.SkipWithError("no GL or no DejaVu Sans");
        return;
    }
    const bool shadow = state.range(0) != 0;
    tesmo::Director* director = tesmo::Director::getInstance();
    tesmo::Renderer* renderer = director->getRenderer();
    tesmo::Scene* scene = tesmo::Scene::create();
    scene->retain();
    for (int i = 0; i < 1000; ++i)
    {
        Label* label = Label::createWithTTF("Score " + std::to_string(i), ttfFile(), 16);
        if (label == nullptr)
        {
            scene->release();
            state.SkipWithError("the label font did not load");
            return;
        }
        // Ten columns and a hundred rows: label 999 stands at (560, 911).
        label->setPosition(tesmo::Vec2(static_cast<float>(20 + (i % 10) * 60), static_cast<float>(20 + (i / 10) * 9)));
        if (shadow)
            label->enableShadow();
        scene->addChild(label);
    }
    const auto frame = [&]
    {
        scene->visit(renderer, tesmo::Mat4::IDENTITY, 0);
        // Counted here because the visit has filled the queue and rendering has not yet used it
        // up.
        const ssize_t commands = renderer->getRenderQueueSize(0);
        renderer->render();
        return commands;
    };
    // Two untimed frames absorb the work that comes with a label's first drawing, so the loop
    // measures labels that no longer change.
    frame();
    frame();
    ssize_t commands = 0;
    size_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        // Only the difference around the frame is added, which leaves out allocations made
        // elsewhere in the process.
        const size_t before = tesmo::bench::allocationCount();
        commands += frame();
        allocations += tesmo::bench::allocationCount() - before;
        ++frames;
    }
    state.counters["commands_per_frame"] = static_cast<double>(commands) / static_cast<double>(frames);
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    scene->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_LabelStaticFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A panel of 1,000 system-font texts (range(0) 1) or labels (0), made and drawn until the end of
// their first frame: the time to the first screen of a text-heavy layout.
void BM_SystemFontPanelFirstFrame(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const bool texts = state.range(0) != 0;
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    for (auto _ : state)
    {
        tesmo::ui::Layout* panel = tesmo::ui::Layout::create();
        panel->setContentSize(tesmo::Size(640, 960));
        for (int i = 0; i < 1000; ++i)
        {
            const std::string text = "Score " + std::to_string(i);
            // The cast gives both branches the type Node*, as the conditional operator finds no
            // common type for Text* and Label*.
            tesmo::Node* node = texts ? static_cast<tesmo::Node*>(tesmo::ui::Text::create(text, "", 16))
                                      : Label::createWithSystemFont(text, "", 16);
            node->setPosition(tesmo::Vec2(static_cast<float>(20 + (i % 10) * 60), static_cast<float>(20 + (i / 10) * 9)));
            panel->addChild(node);
        }
        // The panel is in no scene and is not retained: the pool alone holds it until it is
        // cleared below.
        panel->visit(renderer, tesmo::Mat4::IDENTITY, 0);
        renderer->render();
        state.PauseTiming();
        // Waits, untimed, until GL has finished this pass, so that leftover drawing does not slow
        // the next one. Clearing the pool then frees the panel with its thousand children.
        glFinish();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetLabel(texts ? "texts" : "labels");
}
BENCHMARK(BM_SystemFontPanelFirstFrame)->Arg(0)->Arg(1)->ArgName("texts")->Unit(benchmark::kMillisecond);

} // namespace
