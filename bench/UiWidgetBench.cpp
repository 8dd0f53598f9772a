/*
 * Times the widget layer: visiting a tree that does not change, running layout passes, drawing
 * clipped layouts and refitting chains of percent-sized panels. Each benchmark builds its tree
 * once, retains the root, repeats one operation and releases the root at the end. Those that draw
 * need a GL view and go through uiFrame; the others only make sure that the Director exists. The
 * counting subclasses add to two global counters, which BM_WidgetTreeVisit clears after its first
 * frame and reports per frame.
 */
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/LayerColor.h"
#include "core/PoolManager.h"
#include "renderer/Renderer.h"
#include "ui/Layout.h"
#include "ui/RelativeLayoutParameter.h"
#include "ui/VBox.h"

#include "BenchDirector.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

using tesmo::bench::directorWithView;

// Raised by CountingLayout and CountingWidget; global because the overrides have no access to the
// benchmark's state.
size_t g_layoutPasses = 0;
size_t g_adaptChecks = 0;

// A layout that counts the passes of its layout manager.
class CountingLayout : public tesmo::ui::Layout
{
public:
    // The result is autoreleased: the caller must retain it or add it to a parent before the pool
    // is next cleared.
    static CountingLayout* create(Type type)
    {
        auto* layout = new CountingLayout();
        layout->init();
        layout->setLayoutType(type);
        layout->autorelease();
        return layout;
    }
    tesmo::ui::LayoutManager* createLayoutManager() override
    {
        // Only counts the request; the manager still comes from Layout, so the layout behaves as
        // it would without counting.
        ++g_layoutPasses;
        return Layout::createLayoutManager();
    }
};

// A widget that counts how often a visit asks it to fit its renderers (a plain widget has none to fit).
class CountingWidget : public tesmo::ui::Widget
{
public:
    static CountingWidget* create()
    {
        auto* widget = new CountingWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }

protected:
    void adaptRenderers() override { ++g_adaptChecks; }
};

// Draws root once, timing the visit that queues the commands and the render that issues them. No
// main loop runs here to empty the autorelease pool, so it is cleared by hand, untimed. The caller
// must therefore hold its own reference to root, or the first call would free it.
void uiFrame(benchmark::State& state, tesmo::Node* root)
{
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    root->visit(renderer, tesmo::Mat4::IDENTITY, 0);
    renderer->render();
    state.PauseTiming();
    glFinish();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    state.ResumeTiming();
}

// 1,000 widgets: 10 columns of 10 rows of 10 widgets, laid out once, then visited still.
void BM_WidgetTreeVisit(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    using Type = tesmo::ui::Layout::Type;
    CountingLayout* root = CountingLayout::create(Type::HORIZONTAL);
    root->setContentSize(tesmo::Size(640, 960));
    root->retain();
    for (int column = 0; column < 10; ++column)
    {
        // The tree has 1 + 10 + 100 = 111 layouts above the 1,000 widgets. Sizes fit exactly or
        // with room to spare: 10 columns of 64 make 640, 10 rows of 96 make 960, and 10 widgets of
        // 6 take 60 of a row's 64.
        CountingLayout* columnLayout = CountingLayout::create(Type::VERTICAL);
        columnLayout->setContentSize(tesmo::Size(64, 960));
        root->addChild(columnLayout);
        for (int row = 0; row < 10; ++row)
        {
            CountingLayout* rowLayout = CountingLayout::create(Type::HORIZONTAL);
            rowLayout->setContentSize(tesmo::Size(64, 96));
            columnLayout->addChild(rowLayout);
            for (int i = 0; i < 10; ++i)
            {
                CountingWidget* widget = CountingWidget::create();
                widget->setContentSize(tesmo::Size(6, 9));
                rowLayout->addChild(widget);
            }
        }
    }
    // The first frame lays everything out; the timed ones find nothing to do.
    root->visit(tesmo::Director::getInstance()->getRenderer(), tesmo::Mat4::IDENTITY, 0);
    tesmo::Director::getInstance()->getRenderer()->render();
    // Cleared only after the first frame, whose layout passes would otherwise be spread over the
    // timed frames.
    g_layoutPasses = 0;
    g_adaptChecks = 0;
    size_t frames = 0;
    for (auto _ : state)
    {
        uiFrame(state, root);
        ++frames;
    }
    // Stays 0 when no frame ran, which avoids a division by zero. If all 111 layouts ran a pass in
    // every frame, layout_passes would read 111.
    const double perFrame = frames > 0 ? 1.0 / static_cast<double>(frames) : 0.0;
    state.counters["layout_passes"] = static_cast<double>(g_layoutPasses) * perFrame;
    state.counters["adapt_checks"] = static_cast<double>(g_adaptChecks) * perFrame;
    root->release();
}
BENCHMARK(BM_WidgetTreeVisit)->Unit(benchmark::kMicrosecond);

// One layout pass of a column of 1,000 children.
void BM_ColumnLayoutPass(benchmark::State& state)
{
    // Called for its effect alone: the shared Director exists before the first widget is made.
    tesmo::Director::getInstance();
    tesmo::ui::VBox* box = tesmo::ui::VBox::create(tesmo::Size(100, 10000));
    // 1,000 children of height 10 fill the height of 10,000 exactly.
    box->retain();
    for (int i = 0; i < 1000; ++i)
    {
        tesmo::ui::Widget* widget = tesmo::ui::Widget::create();
        widget->setContentSize(tesmo::Size(10, 10));
        box->addChild(widget);
    }
    for (auto _ : state)
    {
        // Nothing changes between iterations, so each one has to ask for the layout again before
        // doLayout.
        box->requestDoLayout();
        box->doLayout();
    }
    box->release();
}
BENCHMARK(BM_ColumnLayoutPass)->Unit(benchmark::kMicrosecond);

// A chain of range(0) relative children, each placed against the one after it.
void BM_ReversedRelativeChain(benchmark::State& state)
{
    tesmo::Director::getInstance();
    using Align = tesmo::ui::RelativeLayoutParameter::RelativeAlign;
    tesmo::ui::Layout* layout = tesmo::ui::Layout::create();
    // Must come before the children are added: the unchecked cast below relies on each child
    // getting a relative parameter from its parent.
    layout->setLayoutType(tesmo::ui::Layout::Type::RELATIVE);
    layout->setContentSize(tesmo::Size(1000, 1000));
    layout->retain();
    const auto chainLength = static_cast<int>(state.range(0));
    for (int i = 0; i < chainLength; ++i)
    {
        tesmo::ui::Widget* widget = tesmo::ui::Widget::create();
        widget->setContentSize(tesmo::Size(5, 5));
        layout->addChild(widget);
        auto* parameter = static_cast<tesmo::ui::RelativeLayoutParameter*>(widget->getLayoutParameter());
        parameter->setRelativeName(std::to_string(i));
        // With a chain of 3, "0" refers to "1", "1" refers to "2", and "2" is pinned to the
        // parent's right edge. Children are added in the order 0, 1, 2, so each one but the last
        // names a sibling added after it, the awkward order for a pass that goes from first to
        // last.
        if (i + 1 < chainLength)
        {
            parameter->setRelativeToWidgetName(std::to_string(i + 1));
            parameter->setAlign(Align::LOCATION_LEFT_OF_CENTER);
        }
        else
        {
            parameter->setAlign(Align::PARENT_RIGHT_CENTER_VERTICAL);
        }
    }
    for (auto _ : state)
    {
        layout->requestDoLayout();
        layout->doLayout();
    }
    layout->release();
}
BENCHMARK(BM_ReversedRelativeChain)->Arg(100)->Arg(1000)->ArgName("chain")->Unit(benchmark::kMicrosecond);

// range(0) clipped layouts side by side, each over a colour layer; range(1) 0 stencil, 1 scissor.
void BM_ClippedLayouts(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    const auto type = state.range(1) == 0 ? tesmo::ui::Layout::ClippingType::STENCIL
                                          : tesmo::ui::Layout::ClippingType::SCISSOR;
    tesmo::Node* root = tesmo::Node::create();
    root->retain();
    for (int i = 0; i < count; ++i)
    {
        tesmo::ui::Layout* layout = tesmo::ui::Layout::create();
        layout->setContentSize(tesmo::Size(60, 60));
        // Ten to a row, 64 apart, which leaves gaps of 4 between the 60-wide layouts. Layout 23 is
        // in column 3 of row 2, at (192, 128).
        layout->setPosition(tesmo::Vec2(static_cast<float>(i % 10) * 64, static_cast<float>(i / 10) * 64));
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        // The layer is 100 x 100 and the layout 60 x 60, so the clip really has something to cut
        // off.
        layout->addChild(tesmo::LayerColor::create(tesmo::Color4B(255, 0, 0, 255), 100, 100));
        root->addChild(layout);
    }
    for (auto _ : state)
        uiFrame(state, root);
    state.SetLabel(state.range(1) == 0 ? "stencil" : "scissor");
    root->release();
}
BENCHMARK(BM_ClippedLayouts)
    ->ArgsProduct({{1, 10, 50}, {0, 1}})
    ->ArgNames({"layouts", "scissor"})
    ->Unit(benchmark::kMicrosecond);

// A chain of range(0) panels, each sized and placed by percent of the one above: resizing the top
// one refits them all (time per resize; linear in the depth), and the chain entering a running
// scene fits each once (time per entry).
tesmo::ui::Layout* percentPanelChain(int depth)
{
    tesmo::ui::Layout* root = tesmo::ui::Layout::create();
    root->ignoreContentAdaptWithSize(false);
    root->setContentSize(tesmo::Size(640, 960));
    tesmo::ui::Widget* parent = root;
    for (int level = 0; level < depth; ++level)
    {
        tesmo::ui::Layout* panel = tesmo::ui::Layout::create();
        panel->ignoreContentAdaptWithSize(false);
        panel->setSizeType(tesmo::ui::Widget::SizeType::PERCENT);
        // Each panel is 1% lower than its parent, so sizes differ at every level yet stay above
        // zero: 960 shrinks to about 351 after 100 levels and to about 0.04 after 1,000.
        panel->setSizePercent(tesmo::Vec2(1.0f, 0.99f));
        panel->setPositionType(tesmo::ui::Widget::PositionType::PERCENT);
        panel->setPositionPercent(tesmo::Vec2(0.5f, 0.5f));
        parent->addChild(panel);
        // The next panel goes inside this one, which makes a chain and not a row of siblings.
        parent = panel;
    }
    return root;
}

void BM_NestedPanelsResize(benchmark::State& state)
{
    tesmo::Director::getInstance();
    tesmo::ui::Layout* root = percentPanelChain(static_cast<int>(state.range(0)));
    root->retain();
    bool wide = false;
    for (auto _ : state)
    {
        // The root starts at 640 x 960 and wide at false, so the first resize halves it and the
        // next restores it. Every iteration thus sets a size different from the current one and
        // has the chain to refit.
        root->setContentSize(wide ? tesmo::Size(640, 960) : tesmo::Size(320, 480));
        wide = !wide;
    }
    root->release();
    // The pool still holds the references from create, so clearing it lets the panels go before
    // the next run builds its own.
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_NestedPanelsResize)->Arg(100)->Arg(1000)->ArgName("depth")->Unit(benchmark::kMicrosecond);

void BM_NestedPanelsEnter(benchmark::State& state)
{
    tesmo::Director::getInstance();
    tesmo::Node* stage = tesmo::Node::create();
    stage->setContentSize(tesmo::Size(640, 960));
    stage->retain();
    // Entered by hand, the stage counts as running without a scene in the Director, so adding the
    // chain makes the chain enter as well.
    stage->onEnter();
    tesmo::ui::Layout* root = percentPanelChain(static_cast<int>(state.range(0)));
    root->retain();
    for (auto _ : state)
    {
        stage->addChild(root);
        state.PauseTiming();
        // Takes the chain off untimed, ready for the next entry. The retain above keeps it alive
        // while it has no parent.
        stage->removeChild(root, false);
        state.ResumeTiming();
    }
    // Balances the onEnter above before the stage is released.
    stage->onExit();
    stage->release();
    root->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_NestedPanelsEnter)->Arg(100)->Arg(1000)->ArgName("depth")->Unit(benchmark::kMicrosecond);

} // namespace
