#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/IMEDispatcher.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "ui/TextField.h"

#include "BenchDirector.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace
{

using tesmo::Director;

// A password field holding 100 characters, attached to the keyboard in a running scene; each
// iteration is one keystroke (a letter, then its deletion, so the text stays at 100 or 101
// characters) and the frame drawn after it, finished by the GL. With argument 0 no key is struck:
// the same frame without the keystroke, for comparison.
void BM_PasswordFieldKeystrokeToFrame(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    Director* director = Director::getInstance();
    tesmo::Scene* scene = tesmo::Scene::create();
    tesmo::ui::TextField* field = tesmo::ui::TextField::create("password", "DejaVu Sans", 24);
    field->setPosition(tesmo::Vec2(320, 480));
    field->setPasswordEnabled(true);
    int events = 0;
    field->addEventListener([&events](tesmo::Ref*, tesmo::ui::TextField::EventType) { ++events; });
    scene->addChild(field);
    tesmo::bench::showScene(scene);
    field->setText(std::string(100, 'k'));
    field->attachWithIME();
    director->mainLoop();
    glFinish();
    tesmo::IMEDispatcher* keyboard = tesmo::IMEDispatcher::sharedDispatcher();

    bool typeNext = true;
    events = 0;
    for (auto _ : state)
    {
        if (state.range(0) != 0)
        {
            if (typeNext)
                keyboard->dispatchInsertText("x", 1);
            else
                keyboard->dispatchDeleteBackward();
            typeNext = !typeNext;
        }
        director->mainLoop();
        glFinish();
    }
    state.counters["events_per_keystroke"] =
        static_cast<double>(events) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    field->didNotSelectSelf();
    director->replaceScene(tesmo::Scene::create());
    director->mainLoop();
    director->mainLoop();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_PasswordFieldKeystrokeToFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
