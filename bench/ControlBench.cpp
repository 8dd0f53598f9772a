/*
 * Measures slider controls in a running scene: a frame in which nothing changes, a tap sent
 * through the event dispatcher, and a change of value. ControlScene builds the grid and replaces
 * it with an empty scene when destroyed. Its sliders add their layouts to one static total, so the
 * benchmarks that report layouts zero it after building the scene and before their loop. A
 * ControlScene needs directorWithView() to have succeeded.
 */
#include "BenchDirector.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventTouch.h"
#include "core/Layer.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "extensions/ControlSlider.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace tesmo;
using extension::ControlEventType;
using extension::ControlSlider;

constexpr int kControls = 200;

// A slider that counts its layouts.
class CountingSlider : public ControlSlider
{
public:
    static CountingSlider* make(Texture2D* texture)
    {
        auto* slider = new CountingSlider();
        if (!slider->initWithSprites(Sprite::createWithTexture(texture, Rect(0, 0, 60, 8)),
                                     Sprite::createWithTexture(texture, Rect(0, 0, 60, 8)),
                                     Sprite::createWithTexture(texture, Rect(0, 0, 8, 8))))
        {
            // Deleted directly, because the slider has not been handed to the autorelease pool
            // yet.
            delete slider;
            return nullptr;
        }
        slider->autorelease();
        return slider;
    }
    void needsLayout() override
    {
        ++layouts;
        ControlSlider::needsLayout();
    }
    static inline long long layouts = 0;
};

// One opaque white 64 x 8 texture, made on first use and kept for the rest of the program. The 60
// x 8 and 8 x 8 sprite rectangles fit inside it.
Texture2D* controlTexture()
{
    static Texture2D* texture = []
    {
        const std::vector<unsigned char> pixels(64 * 8 * 4, 0xFF);
        auto* made = new Texture2D();
        made->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 64, 8,
                           Size(64, 8));
        return made;
    }();
    return texture;
}

// kControls sliders in one layer of a running scene, laid out in a grid.
class ControlScene
{
public:
    ControlScene()
    {
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        for (int i = 0; i < kControls; ++i)
        {
            CountingSlider* slider = CountingSlider::make(controlTexture());
            // A slider that could not be made is skipped, so the list can be shorter than
            // kControls.
            if (slider == nullptr)
                continue;
            // Eight columns 75 apart and rows 36 apart: slider 199 is in column 7, row 24, at
            // (565, 904).
            slider->setPosition(Vec2(static_cast<float>(40 + (i % 8) * 75), static_cast<float>(40 + (i / 8) * 36)));
            layer->addChild(slider);
            sliders.push_back(slider);
        }
        tesmo::bench::showScene(scene);
        // Cleared after the Director has taken the scene; earlier, the autoreleased scene and
        // sliders would be freed.
        PoolManager::getInstance()->getCurrentPool()->clear();
        // The list holds the address of a member, so a ControlScene must not be copied or moved.
        touches.push_back(&touch);
        event.setTouches(touches);
    }

    ~ControlScene()
    {
        // The passes let the switch to the empty scene happen, so that the next benchmark does not
        // run with these sliders.
        Director::getInstance()->replaceScene(Scene::create());
        Director::getInstance()->mainLoop();
        Director::getInstance()->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // One touch down and up at a point in the view (GL coordinates).
    void tap(float x, float y)
    {
        // setTouchInfo gets y measured from the top of the 960-high view: a tap at y 40 is passed
        // as 920.
        touch.setTouchInfo(1, x, 960.0f - y);
        EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        event.setEventCode(EventTouch::EventCode::BEGAN);
        dispatcher->dispatchEvent(&event);
        event.setEventCode(EventTouch::EventCode::ENDED);
        dispatcher->dispatchEvent(&event);
    }

    std::vector<ControlSlider*> sliders;
    Touch touch;
    std::vector<Touch*> touches;
    EventTouch event;
};

// A frame in which no control changes: no layout, and the allocations per frame.
void BM_ControlsSteadyFrame(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    ControlScene controls;
    CountingSlider::layouts = 0;
    const size_t before = bench::allocationCount();
    for (auto _ : state)
        Director::getInstance()->mainLoop();
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(bench::allocationCount() - before) / frames;
    state.counters["layouts_per_frame"] = static_cast<double>(CountingSlider::layouts) / frames;
}
BENCHMARK(BM_ControlsSteadyFrame)->Unit(benchmark::kMicrosecond);

// A tap dispatched over the 200 controls, landing on none (every listener asked) or on one.
void BM_ControlsTouchDispatch(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    ControlScene controls;
    const bool onAControl = state.range(0) != 0;
    // The grid's last centres are at x 565 and y 904, so (630, 950) lies beyond them but still
    // inside the view.
    const Vec2 where = onAControl ? controls.sliders.front()->getPosition() : Vec2(630, 950);
    for (auto _ : state)
        controls.tap(where.x, where.y);
    state.SetLabel(onAControl ? "on a slider" : "on none");
}
BENCHMARK(BM_ControlsTouchDispatch)->Arg(0)->Arg(1)->ArgName("hit")->Unit(benchmark::kMicrosecond);

// One slider move: one layout and one value-changed event.
void BM_SliderMove(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    ControlScene controls;
    ControlSlider* slider = controls.sliders.front();
    long long events = 0;
    struct Listener : Ref
    {
        long long* count = nullptr;
        void changed(Ref*, ControlEventType) { ++*count; }
    } listener;
    listener.count = &events;
    slider->addTargetWithActionForControlEvents(&listener, extension::controlHandler(&Listener::changed),
                                                ControlEventType::VALUE_CHANGED);
    CountingSlider::layouts = 0;
    float value = 0.0f;
    for (auto _ : state)
    {
        // Climbs by 0.01 until it passes 0.9, then returns to 0, so each call sets another value
        // than the call before.
        value = value > 0.9f ? 0.0f : value + 0.01f;
        slider->setValue(value);
    }
    const double moves = static_cast<double>(state.iterations());
    state.counters["layouts_per_move"] = static_cast<double>(CountingSlider::layouts) / moves;
    state.counters["events_per_move"] = static_cast<double>(events) / moves;
    // The listener is declared after controls and so destroyed first; left registered, it would be
    // a dead target on a slider that still exists.
    slider->removeTargetWithActionForControlEvents(&listener, nullptr, ControlEventType::VALUE_CHANGED);
}
BENCHMARK(BM_SliderMove)->Unit(benchmark::kNanosecond);

} // namespace
