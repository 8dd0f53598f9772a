#pragma once

// Fixture of the transition tests: a Director drawing into a window (640 x 960 points unless a
// test names another size), scenes of one colour each, and a clock stepped by hand, so that a
// pass lands at a chosen time of the transition.

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/LayerColor.h"
#include "core/Scene.h"
#include "effects/GridTestSupport.h"
#include "effects/TransitionScene.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tesmo::test
{

class TransitionViewTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        useSteppedClock(clockStep);
        attachView(viewWidth(), viewHeight());
    }

    virtual float viewWidth() const { return kWidth; }
    virtual float viewHeight() const { return kHeight; }

    // A scene covered by one colour.
    Scene* colourScene(const Pixel& colour) const
    {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(colour[0], colour[1], colour[2], colour[3]), viewWidth(),
                                           viewHeight()));
        return scene;
    }

    // Runs a red scene (in place of whatever runs), drawn once, and returns it: the outgoing
    // scene of the tests.
    Scene* runOutScene(const Pixel& colour = kRed)
    {
        Scene* scene = colourScene(colour);
        if (director->getRunningScene() == nullptr)
            director->runWithScene(scene);
        else
            director->replaceScene(scene);
        pass();
        pass();
        return scene;
    }

    // Hands the transition over and draws until its actions have taken their first step, which
    // is at time 0.
    void begin(TransitionScene* transition)
    {
        ASSERT_NE(nullptr, transition);
        director->replaceScene(transition);
        pass();
        pass();
    }

    // One pass whose frame time is `seconds`.
    void passAfter(float seconds)
    {
        clockMicroseconds += std::llround(static_cast<double>(seconds) * 1e6) - clockStep;
        pass();
    }

    // Passes until the running scene is no transition (at most `limit`).
    void runToHandOver(int limit = 10)
    {
        for (int i = 0; i < limit && dynamic_cast<TransitionScene*>(director->getRunningScene()) != nullptr; ++i)
            pass();
    }

    static Pixel pixel(int x, int y) { return HeadlessGL::readPixel(x, y); }
};

} // namespace tesmo::test
