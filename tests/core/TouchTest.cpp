/*
 * Checks how a touch keeps its start, current and previous positions as new reports arrive, first
 * in raw view coordinates and then through the director's conversion to GL coordinates. The second
 * test gives the director a window size and a projection before it reads any converted point, and
 * ends the director afterwards.
 */
#include "core/Touch.h"

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::Touch;
using tesmo::Vec2;

void expectPoint(const Vec2& actual, float x, float y)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

TEST(TouchTest, FirstInfoCapturesTheStartAndLaterOnesKeepIt)
{
    Touch touch;
    EXPECT_EQ(touch.getID(), 0);

    touch.setTouchInfo(3, 100.0f, 200.0f);
    EXPECT_EQ(touch.getID(), 3);
    expectPoint(touch.getStartLocationInView(), 100.0f, 200.0f);
    expectPoint(touch.getLocationInView(), 100.0f, 200.0f);
    // Nothing came before the first report, so the previous point still reads (0, 0) and not the
    // start.
    expectPoint(touch.getPreviousLocationInView(), 0.0f, 0.0f);

    touch.setTouchInfo(3, 110.0f, 190.0f);
    expectPoint(touch.getStartLocationInView(), 100.0f, 200.0f);
    expectPoint(touch.getLocationInView(), 110.0f, 190.0f);
    expectPoint(touch.getPreviousLocationInView(), 100.0f, 200.0f);
}

void expectNear(const Vec2& actual, float x, float y, float tolerance)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

TEST(TouchTest, GLLocationsFollowTheDirectorsConversion)
{
    tesmo::Director* director = tesmo::Director::getInstance();
    director->setWinSize(tesmo::Size(640.0f, 960.0f));
    director->setProjection(tesmo::Director::Projection::DEFAULT);

    Touch touch;
    touch.setTouchInfo(0, 100.0f, 200.0f);
    touch.setTouchInfo(0, 110.0f, 190.0f);

    expectPoint(touch.getStartLocationInView(), 100.0f, 200.0f);
    expectPoint(touch.getPreviousLocationInView(), 100.0f, 200.0f);
    // The 3D conversion unprojects through a float inverse, which costs a fraction of a point.
    expectNear(touch.getStartLocation(), 100.0f, 760.0f, 0.5f);
    expectNear(touch.getPreviousLocation(), 100.0f, 760.0f, 0.5f);
    // The window is 960 high and y is flipped: 960 - 190 = 770 here, and 960 - 200 = 760 for the
    // two points above.
    expectNear(touch.getLocation(), 110.0f, 770.0f, 0.5f);
    // The difference of the GL conversions: y grows upwards.
    expectNear(touch.getDelta(), 10.0f, 10.0f, 0.05f);

    // The director comes from getInstance() and would outlast this test, so it is ended, given one
    // more loop and the current pool is emptied.
    director->end();
    director->mainLoop();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
