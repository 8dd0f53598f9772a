// The 3D grid effects, computed on the meshes they write.

#include "effects/FlipX3D.h"
#include "effects/FlipY3D.h"
#include "effects/GridTestSupport.h"
#include "effects/Lens3D.h"
#include "effects/Liquid.h"
#include "effects/PageTurn3D.h"
#include "effects/Ripple3D.h"
#include "effects/Shaky3D.h"
#include "effects/Twirl.h"
#include "effects/Waves.h"
#include "effects/Waves3D.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tesmo::test
{
namespace
{

// Drives 3D grid actions by hand and compares the vertices they write with values worked out in
// the tests. start() puts the action on a fresh NodeGrid and returns the grid it installed there;
// each test then calls update() with a chosen time, so no scheduler or frame takes part, and reads
// the deformed mesh next to the undeformed one. Order matters within a test: start() must come
// before update(), and the lens, shaking and curl tests build on earlier calls or on the seed of
// rand().
class Grid3DEffectsTest : public GridViewTest
{
protected:
    // Starts the action on a new NodeGrid and returns the grid it installed.
    Grid3D* start(Grid3DAction* action)
    {
        EXPECT_NE(nullptr, action);
        NodeGrid* node = NodeGrid::create();
        action->startWithTarget(node);
        auto* grid = dynamic_cast<Grid3D*>(node->getGrid());
        // The cast gives null for a grid of another type. A helper that returns a value can't use
        // ASSERT_NE, so the failure is recorded here and a caller that must stop checks the result
        // again.
        EXPECT_NE(nullptr, grid);
        return grid;
    }
};

// One step of each deterministic effect against its formula, on a grid of 4 x 3 cells over the
// 256 x 256 window: the undeformed vertex (i, j) lies at (64 i, 256 j / 3, 0), so a grid read
// across instead of down shows. The phase P is pi t count 2 and A the amplitude (rate 1).
struct VertexFormulaCase
{
    const char* name;
    // Called once per case inside the loop. The lambdas hold the test's cell size by reference, so
    // a case must not outlive that test.
    std::function<Grid3DAction*()> create;
    // The deformed vertex (i, j) at time t, from the undeformed one.
    std::function<Vec3(Vec3 v, int i, int j, float t)> expected;
};

float phaseOf(float t, float count)
{
    // count full turns pass while t goes from 0 to 1: t 0.3 with count 2 gives 0.6 of a turn,
    // about 3.77 radians.
    return static_cast<float>(M_PI) * t * count * 2.0f;
}

TEST_F(Grid3DEffectsTest, EachStepDeformsTheUndeformedMeshAsTheFormulaSays)
{
    const Size cells(4, 3);
    const std::vector<VertexFormulaCase> cases = {
        {"waves 3D", [&] { return Waves3D::create(1.0f, cells, 2, 12.0f); },
         [](Vec3 v, int, int, float t)
         {
             // Only z moves, and x and y enter as their sum. Vertex (1, 1) at t 0.3: 3.77 + (64 +
             // 85.33) * 0.01 is about 5.26, so z is about -10.2.
             v.z += std::sin(phaseOf(t, 2) + (v.x + v.y) * 0.01f) * 12.0f;
             return v;
         }},
        {"liquid", [&] { return Liquid::create(1.0f, cells, 2, 12.0f); },
         [](Vec3 v, int i, int j, float t)
         {
             // The outer vertices stay put, which leaves 6 of the 20 to move: i from 1 to 3 and j
             // from 1 to 2.
             if (i == 0 || j == 0 || i == 4 || j == 3)
                 return v;
             const float y = v.y;
             // Each axis is driven by its own undeformed coordinate, unlike the waves case below,
             // where the axes are crossed.
             v.x += std::sin(phaseOf(t, 2) + v.x * 0.01f) * 12.0f;
             v.y += std::sin(phaseOf(t, 2) + y * 0.01f) * 12.0f;
             return v;
         }},
        {"waves", [&] { return Waves::create(1.0f, cells, 2, 12.0f, true, true); },
         [](Vec3 v, int, int, float t)
         {
             v.x += std::sin(phaseOf(t, 2) + v.y * 0.01f) * 12.0f;
             // Reads the x that the line above has already moved, so the two lines can't be
             // swapped. Vertex (0, 0) at t 0.3: x becomes about -7.05, and y then about -6.35;
             // with the undeformed x it would be -7.05 too, far outside the tolerance.
             v.y += std::sin(phaseOf(t, 2) + v.x * 0.01f) * 12.0f;
             return v;
         }},
        {"ripple", [&] { return Ripple3D::create(1.0f, cells, Vec2(100, 90), 150.0f, 2, 12.0f); },
         [](Vec3 v, int, int, float t)
         {
             const float r = Vec2(v.x - 100.0f, v.y - 90.0f).length();
             if (r < 150.0f)
             {
                 const float d = 150.0f - r;
                 // The squared factor fades the wave to 0 at the radius, so the mesh has no step
                 // there. Halfway out, d is 75 and the factor 0.25, which leaves an amplitude of 3
                 // of the 12.
                 v.z += std::sin(phaseOf(t, 2) + d * 0.1f) * 12.0f * (d / 150.0f) * (d / 150.0f);
             }
             return v;
         }},
        {"twirl", [&] { return Twirl::create(1.0f, cells, Vec2(128, 100), 2, 1.0f); },
         [](Vec3 v, int i, int j, float t)
         {
             // Measured in cells from the grid's middle, (2, 1.5).
             const float r = Vec2(i - 2.0f, j - 1.5f).length();
             // cos(pi / 2 + P) equals -sin(P), so the mesh is flat at time 0. For the corner (0,
             // 0), r is 2.5, and at t 0.3 the angle is about 2.5 * 0.588 * 0.1 = 0.147 radians.
             const float a = r * std::cos(static_cast<float>(M_PI) / 2.0f + phaseOf(t, 2)) * 0.1f * 1.0f;
             const float dx = v.x - 128.0f;
             const float dy = v.y - 100.0f;
             // The turn goes around the given position (128, 100), while the angle grows with the
             // distance from the grid's middle, which lies at (128, 128). Keeping the two points
             // apart makes a mix-up of them show.
             return Vec3(128.0f + std::sin(a) * dy + std::cos(a) * dx, 100.0f + std::cos(a) * dy - std::sin(a) * dx,
                         v.z);
         }},
    };
    for (const VertexFormulaCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Grid3DAction* action = c.create();
        Grid3D* grid = start(action);
        ASSERT_NE(nullptr, grid);
        // A second step after the first: each starts again from the undeformed mesh.
        for (const float t : {0.3f, 0.55f, 0.55f})
        {
            // The last time comes twice on purpose: a step that added to the previous result
            // instead of the undeformed mesh would give a different answer the second time.
            action->update(t);
            for (int i = 0; i <= 4; ++i)
            {
                for (int j = 0; j <= 3; ++j)
                {
                    // A position here is a vertex index, column then row, not a point in the
                    // window.
                    const Vec2 position(static_cast<float>(i), static_cast<float>(j));
                    const Vec3 flat(64.0f * i, 256.0f * j / 3.0f, 0.0f);
                    EXPECT_NEAR(flat.x, action->getOriginalVertex(position).x, 1e-3) << i << ", " << j;
                    EXPECT_NEAR(flat.y, action->getOriginalVertex(position).y, 1e-3) << i << ", " << j;
                    EXPECT_EQ(flat.z, action->getOriginalVertex(position).z) << i << ", " << j;
                    const Vec3 expected = c.expected(flat, i, j, t);
                    const Vec3 actual = action->getVertex(position);
                    // Exact, because the action must report the very vertex stored in the grid it
                    // installed; the comparisons with the formula need a tolerance for float
                    // rounding.
                    EXPECT_EQ(grid->getVertex(position), actual);
                    EXPECT_NEAR(expected.x, actual.x, 1e-3) << "t " << t << " at " << i << ", " << j;
                    EXPECT_NEAR(expected.y, actual.y, 1e-3) << "t " << t << " at " << i << ", " << j;
                    EXPECT_NEAR(expected.z, actual.z, 1e-3) << "t " << t << " at " << i << ", " << j;
                }
            }
        }
    }
}

TEST_F(Grid3DEffectsTest, WavesDeformAlreadyAtTheStart)
{
    Waves3D* waves = Waves3D::create(1.0f, Size(4, 4), 3, 10.0f);
    Grid3D* grid = start(waves);
    waves->update(0.0f);
    const Vec3 flat = grid->getOriginalVertex(Vec2(2, 3));
    // At time 0 the phase is 0 but the share of the position remains. Vertex (2, 3) lies at (128,
    // 192), so z is sin(3.2) * 10, about -0.58, not 0.
    EXPECT_FLOAT_EQ(std::sin((flat.x + flat.y) * 0.01f) * 10.0f, grid->getVertex(Vec2(2, 3)).z);
    EXPECT_EQ(flat.x, grid->getVertex(Vec2(2, 3)).x);
}

TEST_F(Grid3DEffectsTest, LiquidNeverMovesTheBorder)
{
    Liquid* liquid = Liquid::create(1.0f, Size(3, 3), 2, 8.0f);
    Grid3D* grid = start(liquid);
    liquid->update(0.4f);
    for (int i = 0; i <= 3; ++i)
    {
        for (int j = 0; j <= 3; ++j)
        {
            const Vec2 position(i, j);
            const bool border = i == 0 || j == 0 || i == 3 || j == 3;
            if (border)
            {
                EXPECT_EQ(grid->getOriginalVertex(position), grid->getVertex(position));
            }
        }
    }
    // An inner vertex has to move, or an effect that did nothing would pass the border check.
    EXPECT_NE(grid->getOriginalVertex(Vec2(1, 1)), grid->getVertex(Vec2(1, 1)));

    // With a single cell all four vertices are on the border, so the whole mesh must stay flat.
    Liquid* single = Liquid::create(1.0f, Size(1, 1), 2, 8.0f);
    Grid3D* one = start(single);
    single->update(0.4f);
    EXPECT_EQ(one->getOriginalVertices(), one->getVertices());
}

TEST_F(Grid3DEffectsTest, WavesWithBothSwitchesOffWriteTheFlatMesh)
{
    Waves* waves = Waves::create(1.0f, Size(3, 2), 2, 8.0f, false, false);
    Grid3D* grid = start(waves);
    // Spoils one vertex first. It is flat again only if the step writes the mesh even when neither
    // axis is switched on; a step that returned early would leave (9, 9, 9).
    grid->setVertex(Vec2(1, 1), Vec3(9, 9, 9));
    waves->update(0.6f);
    EXPECT_EQ(grid->getOriginalVertices(), grid->getVertices());
}

TEST_F(Grid3DEffectsTest, FlipsExchangeTheEdges)
{
    FlipX3D* flipX = FlipX3D::create(1.0f);
    Grid3D* grid = start(flipX);
    flipX->update(0.0f);
    EXPECT_EQ(grid->getOriginalVertices(), grid->getVertices());
    flipX->update(1.0f);
    // At the end of the flip the left edge has taken the x of the right edge, and the right edge
    // has gone to 0.
    EXPECT_NEAR(grid->getOriginalVertex(Vec2(1, 1)).x, grid->getVertex(Vec2(0, 0)).x, 1e-3);
    EXPECT_NEAR(0.0f, grid->getVertex(Vec2(1, 0)).x, 1e-3);

    FlipY3D* flipY = FlipY3D::create(1.0f);
    Grid3D* gridY = start(flipY);
    flipY->update(1.0f);
    EXPECT_NEAR(gridY->getOriginalVertex(Vec2(1, 1)).y, gridY->getVertex(Vec2(0, 0)).y, 1e-3);

    // The flips accept a grid of exactly one cell, and initWithSize reports any other size by
    // returning false.
    EXPECT_FALSE(flipX->initWithSize(Size(2, 1), 1.0f));
    EXPECT_TRUE(flipX->initWithSize(Size(1, 1), 1.0f));
}

TEST_F(Grid3DEffectsTest, LensAndRippleLeaveEverythingBeyondTheRadiusFlat)
{
    const Vec2 centre(128, 128);
    // Vertices are 32 apart, so 70 falls between two rings of them: the offset (64, 0) is inside,
    // while (64, 32), about 71.6 away, is the nearest one outside.
    const float radius = 70.0f;
    Lens3D* lens = Lens3D::create(1.0f, Size(8, 8), centre, radius);
    Ripple3D* ripple = Ripple3D::create(1.0f, Size(8, 8), centre, radius, 2, 15.0f);
    lens->setConcave(true);
    for (Grid3DAction* action : {static_cast<Grid3DAction*>(lens), static_cast<Grid3DAction*>(ripple)})
    {
        Grid3D* grid = start(action);
        action->update(0.3f);
        for (int i = 0; i <= 8; ++i)
        {
            for (int j = 0; j <= 8; ++j)
            {
                const Vec3 flat = grid->getOriginalVertex(Vec2(i, j));
                if ((Vec2(flat.x, flat.y) - centre).length() >= radius)
                {
                    // Exact equality: vertices out of reach must be left as they were, not merely
                    // close.
                    EXPECT_EQ(flat, grid->getVertex(Vec2(i, j))) << i << ", " << j;
                }
            }
        }
    }
}

TEST_F(Grid3DEffectsTest, TheLensComputesOnlyAfterAMove)
{
    Lens3D* lens = Lens3D::create(1.0f, Size(8, 8), Vec2(128, 128), 100.0f);
    lens->setConcave(true);
    Grid3D* grid = start(lens);
    // The first step computes without any setPosition() call after creation; the later ones depend
    // on the position having changed.
    lens->update(0.0f);
    // The middle vertex, at (128, 128), is the centre itself; (3, 4) lies 32 away.
    const float dented = grid->getVertex(Vec2(3, 4)).z;
    EXPECT_LT(dented, 0.0f);

    lens->setLensEffect(2.0f);
    lens->setConcave(false);
    lens->update(0.5f);
    EXPECT_EQ(dented, grid->getVertex(Vec2(3, 4)).z) << "settings alone show nothing";
    lens->setPosition(Vec2(128, 128));
    lens->update(0.5f);
    EXPECT_EQ(dented, grid->getVertex(Vec2(3, 4)).z) << "the same position computes nothing";

    // A move by one unit is enough to compute again, and only now do the settings made above take
    // effect: with concave off, the dent turns into a bulge and z becomes positive.
    lens->setPosition(Vec2(128, 129));
    lens->update(0.5f);
    EXPECT_GT(grid->getVertex(Vec2(3, 4)).z, 0.0f);
    EXPECT_FLOAT_EQ(2.0f, lens->getLensEffect());
}

TEST_F(Grid3DEffectsTest, ShakingDrawsFromRandAndRangeZeroDrawsNothing)
{
    Shaky3D* shaky = Shaky3D::create(1.0f, Size(3, 2), 4, false);
    Grid3D* grid = start(shaky);
    std::srand(11);
    shaky->update(0.5f);
    const std::vector<GLfloat> first = grid->getVertices();
    // The number that follows the step's own draws. It serves below as a mark of how many the step
    // took.
    const int next = std::rand();
    std::srand(11);
    // A different time with the same seed: the offsets come from rand() alone and not from the
    // time.
    shaky->update(0.9f);
    EXPECT_EQ(first, grid->getVertices()) << "the same seed shakes the same way";

    // Two draws per vertex without z: 12 vertices, 24 draws.
    std::srand(11);
    for (int draw = 0; draw < 24; ++draw)
        std::rand();
    // Matches only if the step took exactly 24 draws; one more or one fewer would shift the
    // sequence.
    EXPECT_EQ(std::rand(), next);

    Shaky3D* still = Shaky3D::create(1.0f, Size(3, 2), 0, true);
    Grid3D* stillGrid = start(still);
    std::srand(5);
    still->update(0.5f);
    const int afterStill = std::rand();
    std::srand(5);
    EXPECT_EQ(std::rand(), afterStill) << "a range of 0 draws nothing";
    EXPECT_EQ(stillGrid->getOriginalVertices(), stillGrid->getVertices());

    Shaky3D* negative = Shaky3D::create(1.0f, Size(3, 2), -3, true);
    Grid3D* negativeGrid = start(negative);
    negative->update(0.5f);
    // With z shaken too, every float of the mesh carries an offset, so the loop can run over the
    // raw array.
    for (size_t i = 0; i < negativeGrid->getVertices().size(); ++i)
    {
        const float offset = negativeGrid->getVertices()[i] - negativeGrid->getOriginalVertices()[i];
        // These bounds are those of rand() % (2 * range) - range for a range of -3: the remainder
        // by -6 is 0 to 5, and subtracting -3 gives 3 to 8.
        EXPECT_GE(offset, 3.0f);
        EXPECT_LE(offset, 8.0f);
    }

    // INT_MIN can be neither negated nor doubled within an int, so the test asks only for finite
    // values, not for particular ones.
    Shaky3D* widest = Shaky3D::create(1.0f, Size(1, 1), INT_MIN, true);
    Grid3D* widestGrid = start(widest);
    widest->update(0.5f);
    for (GLfloat value : widestGrid->getVertices())
        EXPECT_TRUE(std::isfinite(value));
}

TEST_F(Grid3DEffectsTest, TwirlLeavesZAndTurnsAroundItsCentre)
{
    Twirl* twirl = Twirl::create(1.0f, Size(4, 4), Vec2(128, 128), 1, 5.0f);
    Grid3D* grid = start(twirl);
    // A quarter of the single twirl is where the sine peaks, so the turn is at its largest: the
    // corner, 2.83 cells from the middle, turns by about 1.41 radians.
    twirl->update(0.25f);
    // The middle vertex lies on the centre: any turn leaves it there.
    EXPECT_NEAR(128.0f, grid->getVertex(Vec2(2, 2)).x, 1e-3);
    EXPECT_NEAR(128.0f, grid->getVertex(Vec2(2, 2)).y, 1e-3);
    const Vec3 corner = grid->getVertex(Vec2(0, 0));
    // A turn keeps the distance from its centre, about 181 for this corner, whatever the angle.
    EXPECT_NEAR((Vec2(0, 0) - Vec2(128, 128)).length(), (Vec2(corner.x, corner.y) - Vec2(128, 128)).length(),
                1e-2);
    EXPECT_EQ(0.0f, corner.z);
}

TEST_F(Grid3DEffectsTest, TheCurlStartsFlatKeepsTheSpineAndEndsAtItsLimit)
{
    PageTurn3D* page = PageTurn3D::create(1.0f, Size(4, 4));
    Grid3D* grid = start(page);
    page->update(0.0f);
    for (int i = 0; i <= 4; ++i)
    {
        for (int j = 0; j <= 4; ++j)
        {
            const Vec3 flat = grid->getOriginalVertex(Vec2(i, j));
            const Vec3 curled = grid->getVertex(Vec2(i, j));
            EXPECT_NEAR(flat.x, curled.x, 1e-2);
            EXPECT_NEAR(flat.y, curled.y, 1e-2);
            // Even the flat page is lifted to a z of 0.5, so it differs from the undeformed mesh
            // in depth.
            EXPECT_EQ(0.5f, curled.z);
        }
    }
    page->update(-0.2f);
    for (GLfloat value : grid->getVertices())
        EXPECT_TRUE(std::isfinite(value)) << "an ease's time below 0";
    for (float t : {0.3f, 0.7f, 0.99f})
    {
        page->update(t);
        // Column 0 is the spine. Its x must be exactly 0 at each time, or the page would come
        // loose from it.
        for (int j = 0; j <= 4; ++j)
            EXPECT_EQ(0.0f, grid->getVertex(Vec2(0, j)).x) << "t " << t;
    }

    page->update(1.0f);
    // Comes to -381.25, the y of a point on the line x = 0 from which the distances R are
    // measured.
    const float ay = -100.0f - 0.75f * 0.75f * 500.0f;
    for (int i = 0; i <= 4; ++i)
    {
        for (int j = 0; j <= 4; ++j)
        {
            const Vec3 flat = grid->getOriginalVertex(Vec2(i, j));
            const float R = std::sqrt(flat.x * flat.x + (flat.y - ay) * (flat.y - ay));
            const Vec3 limit = grid->getVertex(Vec2(i, j));
            EXPECT_EQ(0.0f, limit.x);
            // At time 1 the page has collapsed onto the line x = 0. Vertex (0, 0) has R 381.25 and
            // stays at y 0; vertex (4, 0) has R of about 459.22 and ends at y 77.97.
            EXPECT_FLOAT_EQ(R + ay, limit.y);
            EXPECT_EQ(0.5f, limit.z);
        }
    }
}

TEST_F(Grid3DEffectsTest, CopiesStartFromTheCreationParameters)
{
    Waves3D* waves = Waves3D::create(2.0f, Size(3, 4), 5, 6.0f);
    waves->setAmplitudeRate(0.5f);
    Waves3D* copy = waves->clone();
    // The rate set after creation isn't carried over: the copy is back at 1, while amplitude,
    // duration and grid size match the arguments of create().
    EXPECT_FLOAT_EQ(1.0f, copy->getAmplitudeRate());
    EXPECT_FLOAT_EQ(6.0f, copy->getAmplitude());
    EXPECT_FLOAT_EQ(2.0f, copy->getDuration());
    EXPECT_EQ(Size(3, 4), copy->getGridSize());

    Lens3D* lens = Lens3D::create(1.0f, Size(2, 2), Vec2(5, 6), 10.0f);
    lens->setLensEffect(0.2f);
    Lens3D* lensCopy = lens->clone();
    // 0.7 is the lens effect a new lens starts with; the 0.2 set on the source stays behind.
    EXPECT_FLOAT_EQ(0.7f, lensCopy->getLensEffect());
    EXPECT_EQ(Vec2(5, 6), lensCopy->getPosition());
    EXPECT_NE(nullptr, FlipY3D::create(1.0f)->clone());
}

} // namespace
} // namespace tesmo::test
