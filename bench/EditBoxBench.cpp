/*
 * Times a key change in an edit box together with the main loop pass that follows it. The box sits
 * in a shown scene with its keyboard open, and the input goes straight to the GL view's insertText
 * and deleteBackward, the way typed text arrives.
 */
#include "BenchDirector.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "extensions/EditBox.h"
#include "extensions/Scale9Sprite.h"
#include "platform/EditBoxTextFieldRegistry.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/EditBoxImplIOS.h"
#include "platform/ios/GLView.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using namespace tesmo;

// A keystroke into a box holding 100 characters, and the frame that shows it: the keystrokes
// alternate between typing one character and deleting it, so the text stays at 100.
void BM_EditBoxKeystrokeToDrawnFrame(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    Director* director = Director::getInstance();
    auto* eaglView = static_cast<CCEAGLView*>(director->getOpenGLView()->getEAGLView());
    Scene* scene = Scene::create();
    extension::EditBox* box = extension::EditBox::create(Size(600, 60), extension::Scale9Sprite::create());
    box->setPosition(Vec2(320, 480));
    box->setText(std::string(100, 'a').c_str());
    scene->addChild(box);
    tesmo::bench::showScene(scene);
    box->getEditBoxImpl()->openKeyboard();
    // One pass before the timing, so that opening the keyboard and the first drawing of the scene
    // are not counted.
    director->mainLoop();
    bool typing = true;
    for (auto _ : state)
    {
        if (typing)
            eaglView->insertText("b");
        else
            eaglView->deleteBackward();
        typing = !typing;
        director->mainLoop();
    }
    // With an even number of iterations each typed character has been deleted again and this reads
    // 100; after an odd number it reads 101.
    state.counters["characters"] = static_cast<double>(std::string(box->getText()).size());
    box->getEditBoxImpl()->closeKeyboard();
    // An empty scene takes the place of the one with the box, so later benchmarks do not draw it.
    director->replaceScene(Scene::create());
    director->mainLoop();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_EditBoxKeystrokeToDrawnFrame)->Unit(benchmark::kMicrosecond);

} // namespace
