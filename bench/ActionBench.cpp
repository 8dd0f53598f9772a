// The concrete actions under the action manager: many nodes each running a composite (and
// sprites running frame animations), per running action per frame, and how a steady frame
// allocates; and the life of short sequences with a function call, made from C++ and from Lua.

#include "actions/ActionManager.h"
#include "actions/Animate.h"
#include "actions/CallFunc.h"
#include "actions/DelayTime.h"
#include "actions/FadeTo.h"
#include "actions/JumpBy.h"
#include "actions/MoveBy.h"
#include "actions/Repeat.h"
#include "actions/RepeatForever.h"
#include "actions/RotateBy.h"
#include "actions/ScaleBy.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "core/ScriptEngineManager.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "sprites-text-menus/Animation.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"

#include "AllocationCounter.h"
#include "BenchSurface.h"
#include "RunningNodes.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using tesmo::bench::kFrame;
using tesmo::bench::measureFrames;
using tesmo::bench::RunningNodes;

// Sets both how many nodes SequenceLives keeps and the divisor of per_action, since each node gets
// one sequence per iteration.
constexpr int kSequencesPerFrame = 1000;

// SequenceLives calls this itself, as its loop steps a manager by hand and nothing there drains
// the autorelease pool between frames.
void clearPool()
{
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Moves and turns forever: a part switch every half second and a restart every second, on
// some node in every frame.
void BM_ActionsRepeatForeverSequence(benchmark::State& state)
{
    RunningNodes nodes(
        [](int i)
        {
            // Spreads the durations over 0.50 to 0.56 s so the nodes do not all switch parts in
            // the same frame. Node 9 gets 9 % 7 = 2, so 0.52 s a part and 1.04 s a round.
            const float duration = 0.5f + static_cast<float>(i % 7) * 0.01f;
            return tesmo::RepeatForever::create(
                tesmo::Sequence::create(tesmo::MoveBy::create(duration, tesmo::Vec2(10.0f, 0.0f)),
                                        tesmo::RotateBy::create(duration, 90.0f), nullptr));
        });
    measureFrames(state, nodes);
}
BENCHMARK(BM_ActionsRepeatForeverSequence)->Unit(benchmark::kMicrosecond);

// A repeated spawn of a fade, a scale and jumps, restarting every second.
void BM_ActionsRepeatedSpawn(benchmark::State& state)
{
    RunningNodes nodes(
        [](int i)
        {
            const float duration = 1.0f + static_cast<float>(i % 5) * 0.01f;
            // The modulo keeps the target opacity within uint8_t: node 300 fades to 44.
            auto* spawn = tesmo::Spawn::create(tesmo::FadeTo::create(duration, static_cast<uint8_t>(i % 256)),
                                               tesmo::ScaleBy::create(duration * 0.5f, 1.01f),
                                               tesmo::JumpBy::create(duration, tesmo::Vec2(5.0f, 0.0f), 10.0f, 2),
                                               nullptr);
            // At a second or more a round, a million rounds last over eleven days, so no action
            // ends while frames are being measured.
            return tesmo::Repeat::create(spawn, 1000000);
        });
    measureFrames(state, nodes);
}
BENCHMARK(BM_ActionsRepeatedSpawn)->Unit(benchmark::kMicrosecond);

// Four one-pixel frames of one texture, 0.1 s each, that leave the last frame shown.
tesmo::Animation* fourFrames()
{
    // Made on the first call and kept for the rest of the program, so later calls build new frames
    // over the same texture.
    static tesmo::Texture2D* texture = []
    {
        // Four pixels of four bytes each, 16 bytes in all, every one opaque white.
        const std::vector<unsigned char> pixels(4 * 4, 0xFF);
        auto* made = new tesmo::Texture2D();
        made->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), tesmo::Texture2D::PixelFormat::RGBA8888,
                           4, 1, tesmo::Size(4, 1));
        return made;
    }();
    tesmo::Vector<tesmo::SpriteFrame*> frames;
    // Each rectangle is one pixel wide and starts at its column, so the four frames cover the 4 x
    // 1 texture without overlap.
    for (int column = 0; column < 4; ++column)
        frames.pushBack(tesmo::SpriteFrame::createWithTexture(texture, tesmo::Rect(static_cast<float>(column), 0, 1, 1)));
    return tesmo::Animation::createWithSpriteFrames(frames, 0.1f);
}

// The repeated spawn on three nodes in four; the fourth is a sprite playing a frame animation
// over and over (a frame switch every 0.1 s, a restart every 0.4 s).
void BM_ActionsMixWithAnimate(benchmark::State& state)
{
    // Comes before fourFrames(), which creates a texture and so needs the surface. SkipWithError
    // does not leave the function, hence the return.
    if (tesmo::bench::sharedSurface() == nullptr)
    {
        state.SkipWithError("no GL surface");
        return;
    }
    tesmo::Animation* animation = fourFrames();
    // The lambda below captures the bare pointer, so this reference keeps the animation alive
    // while nodes are made and run. The inner block destroys the nodes before the matching
    // release.
    animation->retain();
    {
        RunningNodes nodes(
            [animation](int i) -> tesmo::Action*
            {
                // Must pick the same indices as the node factory below (3, 7, 11 and so on),
                // because Animate switches the frames of a sprite and a plain node has none.
                if (i % 4 == 3)
                    return tesmo::Repeat::create(tesmo::Animate::create(animation), 1000000);
                const float duration = 1.0f + static_cast<float>(i % 5) * 0.01f;
                auto* spawn = tesmo::Spawn::create(
                    tesmo::FadeTo::create(duration, static_cast<uint8_t>(i % 256)),
                    tesmo::ScaleBy::create(duration * 0.5f, 1.01f),
                    tesmo::JumpBy::create(duration, tesmo::Vec2(5.0f, 0.0f), 10.0f, 2), nullptr);
                return tesmo::Repeat::create(spawn, 1000000);
            },
            [](int i) -> tesmo::Node*
            {
                // The branches create different node types, which the declared return type brings
                // together as Node*.
                if (i % 4 == 3)
                    return tesmo::Sprite::create();
                return tesmo::Node::create();
            });
        measureFrames(state, nodes);
    }
    animation->release();
}
BENCHMARK(BM_ActionsMixWithAnimate)->Unit(benchmark::kMicrosecond);

// kSequencesPerFrame short sequences per frame, each a wait and a call: made, run to their
// end over two frames, and released with the frame's pool.
class SequenceLives
{
public:
    // Creates the Director before the first node, then takes a reference to each node, as the
    // pool's own references go with the clearPool() at the end. Clearing here also keeps the
    // setup's releases out of the first measured frame.
    SequenceLives()
    {
        tesmo::Director::getInstance();
        for (int i = 0; i < kSequencesPerFrame; ++i)
        {
            tesmo::Node* node = tesmo::Node::create();
            node->retain();
            _nodes.push_back(node);
        }
        clearPool();
    }
    ~SequenceLives()
    {
        // The actions go first, while the nodes they target still have the reference taken in the
        // constructor.
        _manager.removeAllActions();
        for (tesmo::Node* node : _nodes)
            node->release();
        clearPool();
    }

    // Every sequence has to finish within these two updates, or the count checked by
    // reportPerSequence falls short. Clearing the pool here makes the release of the sequences
    // part of the measured time.
    void runToTheEnd()
    {
        _manager.update(kFrame);
        _manager.update(kFrame);
        clearPool();
    }

    tesmo::ActionManager& manager() { return _manager; }
    const std::vector<tesmo::Node*>& nodes() const { return _nodes; }

private:
    // A manager of its own, so that an update steps these sequences and nothing else.
    tesmo::ActionManager _manager;
    // Holds one reference to each node, from the constructor to the destructor.
    std::vector<tesmo::Node*> _nodes;
};

// Call this after the measuring loop, when state.iterations() is final.
void reportPerSequence(benchmark::State& state, long calls)
{
    // The flags turn the constant into time per sequence: an iteration of 2 ms over 1000 sequences
    // shows as 2 us.
    state.counters["per_action"] = benchmark::Counter(kSequencesPerFrame, benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
    // Guards against timing sequences that never reached their call: 50 iterations must give
    // exactly 50,000 calls.
    if (calls != static_cast<long>(state.iterations()) * kSequencesPerFrame)
        state.SkipWithError("not every function was called");
}

void BM_SequenceWithCallFromCpp(benchmark::State& state)
{
    SequenceLives lives;
    // Captured by reference, so all the functions add to this one counter.
    long calls = 0;
    for (auto _ : state)
    {
        for (tesmo::Node* node : lives.nodes())
            lives.manager().addAction(tesmo::Sequence::create(tesmo::DelayTime::create(0.0f),
                                                              tesmo::CallFunc::create([&calls] { ++calls; }),
                                                              nullptr),
                                      node, false);
        lives.runToTheEnd();
    }
    reportPerSequence(state, calls);
}
BENCHMARK(BM_SequenceWithCallFromCpp)->Unit(benchmark::kMicrosecond);

// Runs the same sequences as the C++ benchmark, but builds them in a Lua function, so the
// difference between the two is the cost of the bindings and of calling back into Lua.
void BM_SequenceWithCallFromLua(benchmark::State& state)
{
    auto* engine = tesmo::LuaEngine::getInstance();
    // The inner block ends before the engine is removed, so the manager and its Lua functions go
    // while the engine is still set.
    tesmo::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    {
        SequenceLives lives;
        lua_State* L = engine->getLuaStack()->getLuaState();
        lua_newtable(L);
        for (size_t i = 0; i < lives.nodes().size(); ++i)
        {
            // Pushes the node above the table, which is why the table is at -2 in the next call;
            // lua_rawseti then pops the node.
            object_to_luaval(L, "cc.Node", lives.nodes()[i]);
            // Lua arrays start at 1, and ipairs would stop at once if index 1 were empty.
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        lua_setglobal(L, "benchNodes");
        object_to_luaval(L, "cc.ActionManager", &lives.manager());
        lua_setglobal(L, "benchManager");
        // The counter is a global so that C++ can read it after the loop. The pieces are joined
        // into one line, so each needs its trailing space.
        const char* chunk = "calls = 0 local function called() calls = calls + 1 end "
                            "function addSequences() local manager = benchManager "
                            "for _, node in ipairs(benchNodes) do manager:addAction(cc.Sequence:create("
                            "cc.DelayTime:create(0), cc.CallFunc:create(called)), node, false) end end";
        // On failure the message is on top of the stack. Once the error is set the loop below does
        // not run, so a missing addSequences is not called.
        if (luaL_dostring(L, chunk) != 0)
            state.SkipWithError(lua_tostring(L, -1));
        for (auto _ : state)
        {
            // The lookup by name is timed too, once per thousand sequences. lua_call pops the
            // function, leaving the stack level between iterations.
            lua_getglobal(L, "addSequences");
            lua_call(L, 0, 0);
            lives.runToTheEnd();
        }
        lua_getglobal(L, "calls");
        const long calls = static_cast<long>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        reportPerSequence(state, calls);
    }
    tesmo::ScriptEngineManager::getInstance()->removeScriptEngine();
}
BENCHMARK(BM_SequenceWithCallFromLua)->Unit(benchmark::kMicrosecond);

} // namespace
