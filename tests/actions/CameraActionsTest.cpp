/*
 * Checks camera actions that change a node's transform by moving an eye around a centre. The first
 * group works on numbers: the spherical position derived from an eye, the look-at matrix handed to
 * the node, copies and reverses, and starting values taken from the current camera. The second
 * group renders a two-coloured sprite and reads pixels back to see the effect of half a turn. An
 * orbit acts on its node after startWithTarget; updates then move the eye along the orbit.
 */
#include "actions/ActionCamera.h"
#include "actions/OrbitCamera.h"
#include "actions/ReverseTime.h"

#include "core/math/Mat4.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "support/HeadlessGL.h"

#include "actions/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace tesmo::test
{
namespace
{

using CameraActionsTest = NodeActionTest;

// Stands for a number left out when an orbit is created; the start is expected to fill it from the
// current eye.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

void expectMatrixNear(const Mat4& actual, const Mat4& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "element " << i;
}

TEST_F(CameraActionsTest, DefaultCameraSitsOnTheAxisAtRadiusOne)
{
    OrbitCamera* orbit = OrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Preset to values the results cannot have, so an output that is not written fails the checks.
    float radius = -1.0f;
    float zenith = -1.0f;
    float azimuth = -1.0f;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    // The default eye sits FLT_EPSILON along +z and radii are counted in that unit, so the radius
    // is 1 and both angles are 0.
    EXPECT_EQ(radius, 1.0f);
    EXPECT_EQ(zenith, 0.0f);
    EXPECT_EQ(azimuth, 0.0f);

    // An eye behind and to the left: the azimuth is measured round from +x.
    orbit->setEye(-1.0f, 1.0f, 0.0f);
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_NEAR(zenith, 3.1415927f / 2.0f, 1e-6f);
    EXPECT_NEAR(azimuth, 3.0f * 3.1415927f / 4.0f, 1e-6f);
    // The radius is about 11.9 million, where neighbouring floats are 1 apart, so a tolerance of 1
    // allows a single rounding step.
    EXPECT_NEAR(radius, std::sqrt(2.0f) / FLT_EPSILON, 1.0f);
}

// The eye's distance from the centre (in units of FLT_EPSILON, as the camera keeps it), its angle from
// +z and its angle round from +x, worked out by hand for eyes around a centre off the origin.
TEST_F(CameraActionsTest, TheSphericalPositionOfEyesAroundTheCentre)
{
    const float pi = 3.1415927f;
    // Offsets are relative to the centre. For (3, -4, 0) the distance is 5, z = 0 gives a zenith
    // of pi / 2, and the azimuth is asin(-4 / 5), negative because the eye lies below +x.
    const struct
    {
        const char* name;
        Vec3 offset;
        float radius;
        float zenith;
        float azimuth;
    } cases[] = {
        {"on +y at distance one", {0.0f, 1.0f, 0.0f}, 1.0f / FLT_EPSILON, pi / 2.0f, pi / 2.0f},
        {"on -x at distance one", {-1.0f, 0.0f, 0.0f}, 1.0f / FLT_EPSILON, pi / 2.0f, pi},
        {"3 along +x and 4 along -y", {3.0f, -4.0f, 0.0f}, 5.0f / FLT_EPSILON, pi / 2.0f, std::asin(-0.8f)},
        {"on +z at distance two", {0.0f, 0.0f, 2.0f}, 2.0f / FLT_EPSILON, 0.0f, 0.0f},
        {"at the centre: taken as one epsilon away", {0.0f, 0.0f, 0.0f}, 1.0f, pi / 2.0f, 0.0f},
    };
    OrbitCamera* orbit = OrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    const Vec3 centre(1.0f, 2.0f, 3.0f);
    orbit->setCenter(centre);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Adding the centre makes an action that measures from the origin fail: offset (0, 1, 0)
        // becomes the eye (1, 3, 3).
        orbit->setEye(centre + c.offset);
        float radius = 0.0f;
        float zenith = 0.0f;
        float azimuth = 0.0f;
        orbit->sphericalRadius(&radius, &zenith, &azimuth);
        // The radii range from 1 to tens of millions, so the tolerance grows with the expected
        // value.
        EXPECT_NEAR(radius, c.radius, c.radius * 1e-6f);
        EXPECT_NEAR(zenith, c.zenith, 1e-6f);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-6f);
    }
}

TEST_F(CameraActionsTest, AnchorAtTheOriginGetsTheLookAtMatrixItself)
{
    // With the anchor at the origin no shift to and from the anchor is needed, so the node's
    // transform should be the bare look-at matrix; the size is non-zero so that any other anchor
    // would matter.
    node->setAnchorPoint(Vec2(0.0f, 0.0f));
    node->setContentSize(Size(100.0f, 50.0f));
    ActionCamera* camera = new ActionCamera();
    camera->autorelease();
    camera->startWithTarget(node);
    const Vec3 eye(3.0f, 4.0f, 5.0f);
    // After a start the setter reaches the node at once: no update follows before the transform is
    // read.
    camera->setEye(eye);
    Mat4 lookAt;
    Mat4::createLookAt(eye, Vec3(0, 0, 0), Vec3(0, 1, 0), &lookAt);
    Mat4 plain;
    Mat4 withCamera = node->getNodeToParentTransform();
    // Rules out a pass in which the camera never arrived and the transform is still the identity.
    EXPECT_NE(withCamera, plain);
    expectMatrixNear(withCamera, lookAt);
}

TEST_F(CameraActionsTest, CopiesReversesAndSetters)
{
    ActionCamera* camera = new ActionCamera();
    camera->autorelease();
    EXPECT_EQ(camera->getDuration(), 0.0f);
    EXPECT_EQ(camera->getEye().z, FLT_EPSILON);
    EXPECT_EQ(camera->getUp().y, 1.0f);
    // Before a start the setters only store.
    camera->setEye(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(node->getNodeToParentTransform(), Mat4());
    ActionCamera* copy = camera->clone();
    // The copy begins with the default eye and not with the (1, 2, 3) stored above.
    EXPECT_EQ(copy->getEye().x, 0.0f);
    EXPECT_EQ(copy->getEye().z, FLT_EPSILON);

    OrbitCamera* orbit = OrbitCamera::create(2.0f, 1.0f, 2.0f, 10.0f, 20.0f, 30.0f, 40.0f);
    OrbitCamera* orbitCopy = orbit->clone();
    EXPECT_EQ(orbitCopy->getDuration(), 2.0f);
    ActionInterval* reversed = orbit->reverse();
    ASSERT_NE(dynamic_cast<ReverseTime*>(reversed), nullptr);
    EXPECT_EQ(reversed->getDuration(), 2.0f);

    // Eyes compared after the same update show the copy holds the same orbit.
    orbit->startWithTarget(node);
    orbit->update(0.5f);
    const Vec3 eye = orbit->getEye();
    orbitCopy->startWithTarget(node);
    orbitCopy->update(0.5f);
    // Exact comparison is right here, since both orbits compute the same numbers: halfway, the
    // angles are 10 + 20 / 2 = 20 and 30 + 40 / 2 = 50 degrees.
    EXPECT_EQ(orbitCopy->getEye().x, eye.x);
    EXPECT_EQ(orbitCopy->getEye().y, eye.y);
    EXPECT_EQ(orbitCopy->getEye().z, eye.z);
}

TEST_F(CameraActionsTest, NumbersMissingAtCreationComeFromTheCameraAtStart)
{
    OrbitCamera* orbit = OrbitCamera::create(1.0f, kNaN, 0.0f, kNaN, 90.0f, kNaN, 0.0f);
    // Must come before the start, which reads it: radius 2, zenith 0 and azimuth 0 replace the
    // three missing numbers.
    orbit->setEye(0.0f, 0.0f, 2.0f * FLT_EPSILON);
    orbit->startWithTarget(node);
    orbit->update(0.0f);
    EXPECT_NEAR(orbit->getEye().z, 2.0f * FLT_EPSILON, 1e-12f);
    EXPECT_NEAR(orbit->getEye().x, 0.0f, 1e-12f);
    orbit->update(1.0f);
    // The 90 degree turn carries the eye from +z to +x at the same distance of two epsilons.
    EXPECT_NEAR(orbit->getEye().x, 2.0f * FLT_EPSILON, 1e-12f);
    EXPECT_NEAR(orbit->getEye().z, 0.0f, 1e-12f);
    EXPECT_FALSE(std::isnan(orbit->getEye().y));
}

TEST_F(CameraActionsTest, UpdatesOnlyOnTheNodeItStartedOn)
{
    OrbitCamera* orbit = OrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 180.0f, 0.0f, 0.0f);
    orbit->setTarget(node);
    orbit->update(0.5f);
    // A started orbit would be a quarter turn round by now, with its eye on +x; x = 0 shows the
    // update was ignored.
    EXPECT_EQ(orbit->getEye().x, 0.0f);
    EXPECT_EQ(node->getNodeToParentTransform(), Mat4());
}

// A sprite, red on its left half and blue on its right, 200 by 100 pixels around (320, 480).
class OrbitCameraPixelsTest : public SpriteResources
{
protected:
    void SetUp() override
    {
        SpriteResources::SetUp();
        writePngPixels("halves.png", {255, 0, 0, 255, 0, 0, 255, 255}, 2, 1);
        sprite = Sprite::create("halves.png");
        ASSERT_NE(sprite, nullptr);
        sprite->getTexture()->setAliasTexParameters();
        sprite->setScale(100.0f);
        sprite->setPosition(320, 480);
        show(sprite);
    }

    // The colours at the middle of the left and the right half.
    std::pair<Rgba, Rgba> halves()
    {
        // A frame has to be drawn first, or the pixels read would show the previous state. The two
        // points are the centres of the halves, which span x from 220 to 320 and from 320 to 420.
        pass();
        return {HeadlessGL::readPixel(270, 480), HeadlessGL::readPixel(370, 480)};
    }

    Sprite* sprite = nullptr;
};

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kNothing{0, 0, 0, 255};

TEST_F(OrbitCameraPixelsTest, HalfATurnShowsTheNodeEdgeOnThenMirrored)
{
    OrbitCamera* orbit = OrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 180.0f, 0.0f, 0.0f);
    // Each call of halves runs a pass that empties the autorelease pool, so the orbit needs a
    // reference of its own to last through the test.
    orbit->retain();
    orbit->startWithTarget(sprite);
    orbit->update(0.0f);
    EXPECT_EQ(halves(), std::make_pair(kRed, kBlue));
    // A quarter turn: the flat sprite is seen from its edge and covers no pixels, so both points
    // show the background.
    orbit->update(0.5f);
    EXPECT_EQ(halves(), std::make_pair(kNothing, kNothing));
    orbit->update(1.0f);
    EXPECT_EQ(halves(), std::make_pair(kBlue, kRed));

    // The reverse plays the turn back, and the last turn stays on the node.
    ActionInterval* reversed = orbit->reverse();
    reversed->retain();
    reversed->startWithTarget(sprite);
    // The start of the reverse is the end of the orbit, so the mirrored picture must come up
    // again.
    reversed->update(0.0f);
    EXPECT_EQ(halves(), std::make_pair(kBlue, kRed));
    reversed->update(1.0f);
    // Stopping does not reset the camera by itself; the picture read afterwards is the one left by
    // the last update.
    reversed->stop();
    EXPECT_EQ(halves(), std::make_pair(kRed, kBlue));
    reversed->release();
    orbit->release();
}

} // namespace
} // namespace tesmo::test
