// Formatting a long rich text: one run cut into rows at the widget's width. The work should grow
// with the length alone; items per second is characters, so it stays flat when it does.
#include "BenchDirector.h"

#include "core/PoolManager.h"
#include "platform/linux/FontLocator.h"
#include "ui/RichElementText.h"
#include "ui/RichText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using tesmo::bench::directorWithView;

// Characters alternate between runs of CJK ideographs and ASCII words.
std::string mixedText(size_t characters)
{
    static const char* const kIdeographs[] = {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xE5\xAD\x97", "\xE7\xAC\xA6"};
    std::string text;
    for (size_t i = 0; i < characters; ++i)
    {
        if ((i / 6) % 2 == 0)
            text += kIdeographs[i % 4];
        else
            text += static_cast<char>(i % 6 == 5 ? ' ' : 'a' + static_cast<char>(i % 26));
    }
    return text;
}

void BM_RichTextFormatMixedText(benchmark::State& state)
{
    const std::string font = tesmo::platform::FontLocator::findFamily("DejaVu Sans");
    if (!directorWithView() || font.empty())
    {
        state.SkipWithError("no GL or no DejaVu Sans");
        return;
    }
    auto* richText = tesmo::ui::RichText::create();
    richText->retain();
    richText->ignoreContentAdaptWithSize(false);
    richText->setContentSize(tesmo::Size(300, 960));
    auto* element = tesmo::ui::RichElementText::create(0, tesmo::Color3B::WHITE, 255,
                                                       mixedText(static_cast<size_t>(state.range(0))), font, 20);
    element->retain();
    richText->pushBackElement(element);
    for (auto _ : state)
    {
        // Removing and adding the run back marks the text for a new formatting.
        richText->removeElement(0);
        richText->pushBackElement(element);
        richText->formatText();
        benchmark::DoNotOptimize(richText->getRealSize());
        state.PauseTiming();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    element->release();
    richText->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_RichTextFormatMixedText)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
