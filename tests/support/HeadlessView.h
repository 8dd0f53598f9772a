#pragma once

#include "core/Director.h"
#include "platform/ios/GLView.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <sys/time.h>

namespace tesmo::test
{

// Fixture for tests that draw through the Director: each test gets a new Director
// with a GLView of kWidth x kHeight points on its own offscreen surface (content
// scale 1, so points are pixels) and a stepped clock. TearDown fails on a pending GL error and then
// ends the Director, which ends and releases the view.
class HeadlessView : public ::testing::Test
{
public:
    static constexpr float kWidth = 640.0f;
    static constexpr float kHeight = 960.0f;

protected:
    void SetUp() override;
    void TearDown() override;

    // A new view of width x height points, given to the Director in place of the
    // current one; null (with a failure) when no surface can be had.
    GLView* attachView(float width, float height);

    // From now on every clock reading of the Director is `step` microseconds after
    // the one before (clockStep from the start of each test).
    void useSteppedClock(long long step);
    // Touch slots live for the process: cancels every touch with an id in [firstId, lastId] that a
    // test may have left down.
    void liftTouches(intptr_t firstId, intptr_t lastId);
    // Runs one pass of the frame loop.
    void pass() { director->mainLoop(); }

    Director* director = nullptr;
    GLView* view = nullptr;
    long long clockMicroseconds = 1000000;
    long long clockStep = 16667;
};

} // namespace tesmo::test
