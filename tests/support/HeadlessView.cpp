/*
 * Runs the Director on an offscreen view with a clock that moves only when it is read, so frame
 * times do not depend on the machine's speed. TearDown ends the Director after each test.
 */
#include "support/HeadlessView.h"

#include "core/Director.h"

#include <GLES2/gl2.h>

#include <vector>

namespace tesmo::test
{

void HeadlessView::SetUp()
{
    director = Director::getInstance();
    // Every pass has time to draw, however fast the passes follow each other.
    useSteppedClock(clockStep);
    attachView(kWidth, kHeight);
}

void HeadlessView::TearDown()
{
    // The error is read while the view still has its context, before the Director ends.
    if (view != nullptr && view->isOpenGLReady())
    {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the test left a GL error behind";
    }
    Director* current = Director::getInstance();
    current->end();
    current->mainLoop();
    view = nullptr;
}

GLView* HeadlessView::attachView(float width, float height)
{
    GLView* created = GLView::createWithRect("Tesmo tests", Rect(0.0f, 0.0f, width, height));
    EXPECT_NE(created, nullptr);
    // EXPECT does not stop the function, so failure returns here, with the view member unchanged.
    if (created == nullptr || !created->isOpenGLReady())
    {
        ADD_FAILURE() << "no offscreen GL surface of " << width << "x" << height;
        return nullptr;
    }
    director->setOpenGLView(created);
    view = created;
    return created;
}

void HeadlessView::useSteppedClock(long long step)
{
    clockStep = step;
    director->setClock(
        [this](timeval* now)
        {
            now->tv_sec = static_cast<time_t>(clockMicroseconds / 1000000);
            now->tv_usec = static_cast<suseconds_t>(clockMicroseconds % 1000000);
            // With a step of 16667, successive readings lie 16667 microseconds apart. Setting a
            // new step continues from the time reached.
            clockMicroseconds += clockStep;
            return true;
        });
}

void HeadlessView::liftTouches(intptr_t firstId, intptr_t lastId)
{
    std::vector<intptr_t> ids;
    // Both ends count: 3 to 5 cancels three touches.
    for (intptr_t id = firstId; id <= lastId; ++id)
        ids.push_back(id);
    std::vector<float> zeros(ids.size(), 0.0f);
    view->handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), zeros.data(), zeros.data());
}

} // namespace tesmo::test
