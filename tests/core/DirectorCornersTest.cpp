// The screen's corners and centre map exactly between the view, the scene and a touch, at the
// client's own sizes and at odd ones: the Director's perspective is no excuse for half a point.

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerTouchAllAtOnce.h"
#include "core/Touch.h"
#include "platform/ios/GLView.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace director_corners
{
namespace
{

constexpr float kTolerance = 0.01f;

// A frame pixel on the surface (origin at the top left, as touches come in), the design point of
// the view it falls on (origin at the top left) and the scene point under it (origin at the
// bottom left), each worked out by hand from the frame, design size and policy.
struct Corner
{
    const char* where;
    Vec2 pixel;
    Vec2 view;
    Vec2 scene;
};

struct Screen
{
    const char* name;
    Size frame;
    Size design;
    ResolutionPolicy policy;
    Director::Projection projection;
    std::vector<Corner> corners;
};

const std::vector<Screen>& screens()
{
    static const std::vector<Screen> table = {
        // The client's own window and design.
        {"640x960 portrait",
         Size(640, 960),
         Size(640, 960),
         ResolutionPolicy::SHOW_ALL,
         Director::Projection::_3D,
         {{"top left", Vec2(0, 0), Vec2(0, 0), Vec2(0, 960)},
          {"top right", Vec2(640, 0), Vec2(640, 0), Vec2(640, 960)},
          {"bottom left", Vec2(0, 960), Vec2(0, 960), Vec2(0, 0)},
          {"bottom right", Vec2(640, 960), Vec2(640, 960), Vec2(640, 0)},
          {"centre", Vec2(320, 480), Vec2(320, 480), Vec2(320, 480)},
          {"a point off the axes", Vec2(100, 200), Vec2(100, 200), Vec2(100, 760)}}},
        {"960x640 landscape",
         Size(960, 640),
         Size(960, 640),
         ResolutionPolicy::SHOW_ALL,
         Director::Projection::_3D,
         {{"top left", Vec2(0, 0), Vec2(0, 0), Vec2(0, 640)},
          {"top right", Vec2(960, 0), Vec2(960, 0), Vec2(960, 640)},
          {"bottom left", Vec2(0, 640), Vec2(0, 640), Vec2(0, 0)},
          {"bottom right", Vec2(960, 640), Vec2(960, 640), Vec2(960, 0)},
          {"centre", Vec2(480, 320), Vec2(480, 320), Vec2(480, 320)}}},
        // The client's design for a taller screen: 640 wide, as tall as the ratio makes it.
        {"640x1136 with its own design",
         Size(640, 1136),
         Size(640, 1136),
         ResolutionPolicy::SHOW_ALL,
         Director::Projection::_3D,
         {{"top left", Vec2(0, 0), Vec2(0, 0), Vec2(0, 1136)},
          {"bottom right", Vec2(640, 1136), Vec2(640, 1136), Vec2(640, 0)},
          {"centre", Vec2(320, 568), Vec2(320, 568), Vec2(320, 568)}}},
        // Scale min(641/640, 963/960) = 641/640: the design shows 641 x 961.5 pixels, 0.75 down.
        {"641x963 frame over the 640x960 design",
         Size(641, 963),
         Size(640, 960),
         ResolutionPolicy::SHOW_ALL,
         Director::Projection::_3D,
         {{"top left", Vec2(0, 0.75f), Vec2(0, 0), Vec2(0, 960)},
          {"top right", Vec2(641, 0.75f), Vec2(640, 0), Vec2(640, 960)},
          {"bottom left", Vec2(0, 962.25f), Vec2(0, 960), Vec2(0, 0)},
          {"bottom right", Vec2(641, 962.25f), Vec2(640, 960), Vec2(640, 0)},
          {"centre", Vec2(320.5f, 481.5f), Vec2(320, 480), Vec2(320, 480)}}},
        // Scale min(1.6, 0.8) = 0.8: the design shows 512 x 768 pixels, 256 from the left.
        {"1024x768 frame over the 640x960 design",
         Size(1024, 768),
         Size(640, 960),
         ResolutionPolicy::SHOW_ALL,
         Director::Projection::_3D,
         {{"top left", Vec2(256, 0), Vec2(0, 0), Vec2(0, 960)},
          {"bottom right", Vec2(768, 768), Vec2(640, 960), Vec2(640, 0)},
          {"centre", Vec2(512, 384), Vec2(320, 480), Vec2(320, 480)},
          {"a point off the axes", Vec2(336, 576), Vec2(100, 720), Vec2(100, 240)}}},
        {"333x517 odd frame as its design",
         Size(333, 517),
         Size(333, 517),
         ResolutionPolicy::EXACT_FIT,
         Director::Projection::_3D,
         {{"top left", Vec2(0, 0), Vec2(0, 0), Vec2(0, 517)},
          {"top right", Vec2(333, 0), Vec2(333, 0), Vec2(333, 517)},
          {"bottom left", Vec2(0, 517), Vec2(0, 517), Vec2(0, 0)},
          {"bottom right", Vec2(333, 517), Vec2(333, 517), Vec2(333, 0)},
          {"centre", Vec2(166.5f, 258.5f), Vec2(166.5f, 258.5f), Vec2(166.5f, 258.5f)}}},
        // Large enough that a single-precision inverse strays past a hundredth of a point.
        {"4000x3000",
         Size(4000, 3000),
         Size(4000, 3000),
         ResolutionPolicy::SHOW_ALL,
         Director::Projection::_3D,
         {{"top left", Vec2(0, 0), Vec2(0, 0), Vec2(0, 3000)},
          {"bottom right", Vec2(4000, 3000), Vec2(4000, 3000), Vec2(4000, 0)},
          {"centre", Vec2(2000, 1500), Vec2(2000, 1500), Vec2(2000, 1500)}}},
        {"2048x1536 in two dimensions",
         Size(2048, 1536),
         Size(2048, 1536),
         ResolutionPolicy::SHOW_ALL,
         Director::Projection::_2D,
         {{"top left", Vec2(0, 0), Vec2(0, 0), Vec2(0, 1536)},
          {"bottom right", Vec2(2048, 1536), Vec2(2048, 1536), Vec2(2048, 0)},
          {"centre", Vec2(1024, 768), Vec2(1024, 768), Vec2(1024, 768)}}},
    };
    return table;
}

void expectNear(const Vec2& expected, const Vec2& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, kTolerance) << what;
}

class DirectorCornersTest : public HeadlessView
{
protected:
    void TearDown() override
    {
        liftTouches(1, 1);
        HeadlessView::TearDown();
    }

    // The location of a touch that begins at the frame pixel, as a listener hears it.
    Vec2 touchAt(const Vec2& pixel)
    {
        Vec2 heard(-1, -1);
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [&heard](const std::vector<Touch*>& touches, Event*)
        {
            if (!touches.empty())
                heard = touches.front()->getLocation();
        };
        EventDispatcher* dispatcher = director->getEventDispatcher();
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        const intptr_t id = 1;
        view->handleTouchesBegin(1, &id, &pixel.x, &pixel.y);
        view->handleTouchesCancel(1, &id, &pixel.x, &pixel.y);
        dispatcher->removeEventListener(listener);
        return heard;
    }
};

TEST_F(DirectorCornersTest, CornersAndCentreMapExactlyBetweenViewSceneAndTouch)
{
    for (const Screen& screen : screens())
    {
        SCOPED_TRACE(screen.name);
        ASSERT_NE(attachView(screen.frame.width, screen.frame.height), nullptr);
        view->setDesignResolutionSize(screen.design.width, screen.design.height, screen.policy);
        director->setProjection(screen.projection);
        for (const Corner& corner : screen.corners)
        {
            SCOPED_TRACE(corner.where);
            expectNear(corner.scene, director->convertToGL(corner.view), "convertToGL");
            expectNear(corner.view, director->convertToUI(corner.scene), "convertToUI");
            expectNear(corner.scene, touchAt(corner.pixel), "a touch's location");
        }
    }
}

} // namespace
} // namespace director_corners
} // namespace tesmo::test
