// A drag along a slider: touch moves sent through the GL view to a slider whose ball took the
// touch, each setting the percentage and reporting it (moves per second), alone and with the
// frame that shows the new percentage drawn after each move.

#include "BenchDirector.h"

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "platform/ios/GLView.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "ui/Slider.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

using namespace tesmo;

// Sprite frames of one white texture: the bar and progress bar (400 x 10) and the ball (20 x 20).
void addSliderFrames()
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The benchmark functions can run more than once in a process, so the frames are added only
    // the first time. The ball is added last, so finding it means the bar is there too.
    if (cache->getSpriteFrameByName("bench-slider-ball") != nullptr)
        return;
    // Four bytes for each RGBA8888 pixel: 400 * 32 * 4 = 51,200 bytes, all 0xFF.
    std::vector<unsigned char> pixels(static_cast<size_t>(400 * 32 * 4), 0xFF);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 400,
                          32, Size(400, 32));
    texture->autorelease();
    cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 400, 10)), "bench-slider-bar");
    // The ball's rectangle starts at row 10, right below the bar, and ends at row 30, inside the
    // 32 rows of the texture.
    cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 10, 20, 20)), "bench-slider-ball");
}

struct DragTarget
{
    // Plain pointers without a retain: they hold only while the scene made by startDrag is
    // running, so endDrag has to be the last use.
    ui::Slider* slider = nullptr;
    GLView* view = nullptr;
    float left = 0;
    // Touch y counts from the top of the frame, node y from the bottom.
    float viewY = 0;
};

// A 400-wide slider at 50 % in a running scene, its ball held by touch 1.
DragTarget startDrag(int& reports)
{
    addSliderFrames();
    using Kind = ui::Widget::TextureResType;
    ui::Slider* slider = ui::Slider::create();
    slider->loadBarTexture("bench-slider-bar", Kind::PLIST);
    slider->loadProgressBarTexture("bench-slider-bar", Kind::PLIST);
    slider->loadSlidBallTextures("bench-slider-ball", "bench-slider-ball", "bench-slider-ball", Kind::PLIST);
    // With the anchor at zero the position is the lower left corner, so the bar covers x 100 to
    // 500 and y 400 to 410.
    slider->setAnchorPoint(Vec2::ZERO);
    slider->setPosition(Vec2(100, 400));
    slider->setPercent(50);
    // Attached after setPercent, so setting the start value cannot add to the count. The lambda
    // keeps a reference to the caller's counter, which must outlive the slider.
    slider->addEventListener([&reports](Ref*, ui::Slider::EventType) { ++reports; });
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    scene->addChild(slider);
    tesmo::bench::showScene(scene);

    DragTarget target{slider, director->getOpenGLView(), 100, 0};
    // 405 is the middle of the bar, 400 + 10 / 2, turned into a distance from the top.
    target.viewY = target.view->getFrameSize().height - 405;
    const intptr_t id = 1;
    // The ball's centre at 50 %: 100 + 400 * 0.5 = 300. A touch elsewhere on the view would not
    // take hold of the ball.
    float x = 300;
    target.view->handleTouchesBegin(1, &id, &x, &target.viewY);
    return target;
}

void endDrag(DragTarget& target)
{
    const intptr_t id = 1;
    float x = 300;
    target.view->handleTouchesEnd(1, &id, &x, &target.viewY);
    Director* director = Director::getInstance();
    // The slider's listener still points at the caller's counter, so the scene is replaced and the
    // pool emptied here, before the caller returns.
    director->replaceScene(Scene::create());
    director->mainLoop();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_SliderDragMoves(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    int reports = 0;
    DragTarget target = startDrag(reports);
    const intptr_t id = 1;
    int step = 0;
    for (auto _ : state)
    {
        // x runs from 100 to 499 and then jumps back to 100, so two moves in a row never have the
        // same position and each one changes the percentage.
        float x = target.left + static_cast<float>(step++ % 400);
        target.view->handleTouchesMove(1, &id, &x, &target.viewY);
    }
    benchmark::DoNotOptimize(target.slider->getPercent());
    // One report for each move plus one for the touch that took the ball. The test stands before
    // endDrag, so nothing reported on release is counted.
    if (reports != static_cast<int>(state.iterations()) + 1)
        state.SkipWithError("a move was not reported");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    endDrag(target);
}
BENCHMARK(BM_SliderDragMoves)->Unit(benchmark::kMicrosecond);

void BM_SliderDragMoveAndFrame(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    int reports = 0;
    DragTarget target = startDrag(reports);
    Director* director = Director::getInstance();
    const intptr_t id = 1;
    int step = 0;
    for (auto _ : state)
    {
        float x = target.left + static_cast<float>(step++ % 400);
        target.view->handleTouchesMove(1, &id, &x, &target.viewY);
        director->mainLoop();
        // Waits for GL to finish the frame, so that its drawing is timed in the iteration that
        // caused it.
        glFinish();
    }
    if (reports != static_cast<int>(state.iterations()) + 1)
        state.SkipWithError("a move was not reported");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    endDrag(target);
}
BENCHMARK(BM_SliderDragMoveAndFrame)->Unit(benchmark::kMicrosecond);

} // namespace
