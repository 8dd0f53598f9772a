// Formatting a long rich text: one run cut into rows at the widget's width, or many short runs of
// the system font (a chat log). The work should grow with the length alone; items per second is
// characters or runs, so it stays flat when it does.
#include "BenchDirector.h"

#include "core/PoolManager.h"
#include "sprites-text-menus/Label.h"
#include "platform/linux/FontLocator.h"
#include "ui/RichElementText.h"
#include "ui/RichText.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// Short lines of the system font, one element each, against as many labels of the same texts made
// and placed in one node (state.range(1) = 1): the rich text should cost about what its labels do.
void BM_RichTextFormatShortRuns(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL");
        return;
    }
    const auto runs = static_cast<int>(state.range(0));
    const bool labelsAlone = state.range(1) == 1;
    auto* richText = tesmo::ui::RichText::create();
    richText->retain();
    richText->ignoreContentAdaptWithSize(false);
    richText->setContentSize(tesmo::Size(300, 960));
    std::vector<tesmo::ui::RichElementText*> elements;
    for (int i = 0; i < runs; ++i)
    {
        elements.push_back(tesmo::ui::RichElementText::create(i, tesmo::Color3B::WHITE, 255,
                                                              "line " + std::to_string(i) + "\n", "", 16));
        elements.back()->retain();
        richText->pushBackElement(elements.back());
    }
    tesmo::Node* labels = nullptr;
    for (auto _ : state)
    {
        if (labelsAlone)
        {
            // The labels made before go here as the rich text's go when it formats again.
            if (labels != nullptr)
                labels->release();
            labels = tesmo::Node::create();
            labels->retain();
            // Placed by their sizes, as the rich text places its own: a system font label renders
            // its text to know its size.
            float y = 0.0f;
            for (const tesmo::ui::RichElementText* element : elements)
            {
                tesmo::Label* label = tesmo::Label::createWithSystemFont(element->getText(), "", 16);
                y -= label->getContentSize().height;
                label->setPosition(tesmo::Vec2(0.0f, y));
                labels->addChild(label);
            }
            benchmark::DoNotOptimize(labels->getChildrenCount());
        }
        else
        {
            // Removing and adding the last run back marks the text for a new formatting.
            richText->removeElement(elements.back());
            richText->pushBackElement(elements.back());
            richText->formatText();
            benchmark::DoNotOptimize(richText->getRealSize());
        }
        state.PauseTiming();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * runs);
    if (labels != nullptr)
        labels->release();
    for (tesmo::ui::RichElementText* element : elements)
        element->release();
    richText->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_RichTextFormatShortRuns)
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Args({500, 1})
    ->Args({2000, 1})
    ->ArgNames({"runs", "labels"})
    ->Unit(benchmark::kMillisecond);

} // namespace
