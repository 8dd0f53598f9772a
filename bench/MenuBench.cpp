// Menus and text fields: a touch beginning and ending on a menu of 100 items, found by the hit
// test in node space (time per touch); a grid layout of 1,000 items (time per layout); and a
// keystroke into a system-font field of 100 characters until the next frame is drawn (time per
// keystroke, with the text renders it caused).

#include "BenchDirector.h"

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "core/Value.h"
#include "platform/ios/GLView.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Menu.h"
#include "sprites-text-menus/MenuItem.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/TextFieldTTF.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{

using namespace tesmo;

// Shows the node as the running scene and lets the switch happen.
void showAlone(Node* root)
{
    Scene* scene = Scene::create();
    scene->addChild(root);
    tesmo::bench::showScene(scene);
}

void BM_MenuTapOf100Items(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    // Ten rows of ten 50 x 40 items; the tap lands on the first child, so the hit test walks
    // every item before it.
    Menu* menu = Menu::create();
    int activations = 0;
    for (int i = 0; i < 100; ++i)
    {
        MenuItem* item = MenuItem::create([&activations](Ref*) { ++activations; });
        item->setContentSize(Size(50, 40));
        item->setPosition(static_cast<float>(i % 10) * 60 - 270, static_cast<float>(i / 10) * 50 - 225);
        menu->addChild(item);
    }
    showAlone(menu);
    GLView* view = Director::getInstance()->getOpenGLView();
    const Vec2 target = menu->convertToWorldSpace(menu->getChildren().at(0)->getPosition());
    const intptr_t id = 1;
    float x = target.x;
    float y = view->getFrameSize().height - target.y;
    for (auto _ : state)
    {
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    }
    if (activations != static_cast<int>(state.iterations()))
        state.SkipWithError("a tap missed its item");
    showAlone(Node::create());
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_MenuTapOf100Items)->Unit(benchmark::kMicrosecond);

void BM_AlignItemsInColumnsOf1000(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    Menu* menu = Menu::create();
    menu->retain();
    for (int i = 0; i < 1000; ++i)
    {
        MenuItem* item = MenuItem::create();
        item->setContentSize(Size(20 + static_cast<float>(i % 7), 10 + static_cast<float>(i % 5)));
        menu->addChild(item);
    }
    ValueVector rows(100, Value(10));
    for (auto _ : state)
    {
        menu->alignItemsInColumnsWithArray(rows);
        benchmark::DoNotOptimize(menu->getChildren().at(999)->getPosition());
    }
    menu->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_AlignItemsInColumnsOf1000)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeIntoSystemFontField(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("name", "DejaVu Sans", 20);
    field->setPosition(320, 480);
    field->setString(std::string(100, 'x'));
    showAlone(field);
    field->attachWithIME();
    Director* director = Director::getInstance();
    long long renders = 0;
    // Held until the next keystroke, so a new texture cannot take its address.
    Texture2D* shown = nullptr;
    bool typing = true;
    for (auto _ : state)
    {
        // Typing and deleting in turn keeps the text at 100 or 101 characters.
        if (typing)
            field->insertText("y", 1);
        else
            field->deleteBackward();
        typing = !typing;
        director->mainLoop();
        const Sprite* sprite = field->getTextSprite();
        Texture2D* texture = sprite != nullptr ? sprite->getTexture() : nullptr;
        if (texture != shown)
        {
            ++renders;
            if (texture != nullptr)
                texture->retain();
            if (shown != nullptr)
                shown->release();
            shown = texture;
        }
    }
    if (shown != nullptr)
        shown->release();
    state.counters["renders_per_keystroke"] =
        benchmark::Counter(static_cast<double>(renders) / static_cast<double>(state.iterations()));
    field->detachWithIME();
    showAlone(Node::create());
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_KeystrokeIntoSystemFontField)->Unit(benchmark::kMicrosecond);

} // namespace
