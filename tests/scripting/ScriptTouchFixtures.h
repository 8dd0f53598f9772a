#pragma once

// Fixtures of the tests whose scripts hear engine call-backs: a surface-less view that feeds
// platform touches in, and a binding fixture whose scripts log what they hear.

#include "scripting/BindingTestSupport.h"

#include "core/EventDispatcher.h"
#include "core/Scene.h"
#include "platform/GLViewProtocol.h"

#include <cstdint>

namespace tesmo::test
{

// A view without a surface: only the gate through which platform touches enter the engine.
class ScriptTouchGate : public GLViewProtocol
{
public:
    explicit ScriptTouchGate(intptr_t touchId = 7) : _touchId(touchId)
    {
        setFrameSize(480, 320);
        setDesignResolutionSize(480, 320, ResolutionPolicy::EXACT_FIT);
    }
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}

    // x and y in view coordinates (y down).
    void touch(void (GLViewProtocol::*phase)(int, const intptr_t[], const float[], const float[]), float x,
               float y)
    {
        (this->*phase)(1, &_touchId, &x, &y);
    }

private:
    intptr_t _touchId;
};

// Scripts call note(entry) to log and logged() to read the log back; errors land in the log too.
class LoggingBindingTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // Attaching a GL view switches the Director's dispatcher on; these tests have none.
        director->getEventDispatcher()->setEnabled(true);
        run(kScriptLogPrelude);
    }
};

// A logging binding test whose scripts find a running scene in `scene` and the Director in
// `director`.
class RunningSceneBindingTest : public LoggingBindingTest
{
protected:
    void SetUp() override
    {
        LoggingBindingTest::SetUp();
        run("scene = cc.Scene:create() director = cc.Director:getInstance() director:runWithScene(scene)");
        // The first frame only starts the clock; the second runs the scene.
        director->mainLoop();
        director->mainLoop();
        ASSERT_TRUE(director->getRunningScene() != nullptr && director->getRunningScene()->isRunning());
    }
};

} // namespace tesmo::test
