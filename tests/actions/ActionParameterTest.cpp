// The numbers that shape an ease's curve: a rate, period or control value that would put the node
// at NaN is refused, and the ease paces as its default; nests of eases cost linear time to build.

#include "actions/ActionParameter.h"
#include "actions/EaseBezierAction.h"
#include "actions/EaseElasticIn.h"
#include "actions/EaseElasticInOut.h"
#include "actions/EaseElasticOut.h"
#include "actions/EaseIn.h"
#include "actions/EaseInOut.h"
#include "actions/EaseOut.h"
#include "actions/MoveBy.h"
#include "actions/TweenFunction.h"

#include "actions/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace action_parameters
{
namespace
{

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

using ActionParameterTest = NodeActionTest;

struct EaseCase
{
    const char* name;
    std::function<ActionEase*(ActionInterval*)> make;
    // Where the node is halfway, worked out by hand from the default the ease keeps.
    float xAtHalf;
};

// Halfway through a move of 100 along x from 0:
// - a power ease keeps the rate 1 (a straight line): 50;
// - EaseIn(2) keeps its 2 when given a bad rate afterwards: 0.5^2 * 100 = 25;
// - the elastic out curve at 0.5 with the period 0.3: 2^-5 * sin((0.5 - 0.075) * 2 pi / 0.3) + 1
//   = 1/32 * sin(150 degrees + 2 pi) + 1 = 1 + 1/64, so 101.5625;
// - elastic in at 0.5, v = -0.5: -(2^-5 * sin((-0.5 - 0.075) * 2 pi / 0.3)) = -(1/32 * sin(-690
//   degrees)) = -(1/32 * 0.5), so -1.5625;
// - elastic in-out at 0.5, v = 0: 2^0 * sin(-0.075 * 2 pi / 0.3) * 0.5 + 1 = -0.5 + 1, so 50;
// - a Bezier ease keeps its control values 0: 0.
const EaseCase kCases[] = {
    {"EaseIn rate -1", [](ActionInterval* a) -> ActionEase* { return EaseIn::create(a, -1.0f); }, 50.0f},
    {"EaseIn rate NaN", [](ActionInterval* a) -> ActionEase* { return EaseIn::create(a, kNaN); }, 50.0f},
    {"EaseOut rate 0", [](ActionInterval* a) -> ActionEase* { return EaseOut::create(a, 0.0f); }, 50.0f},
    {"EaseInOut rate 1e30", [](ActionInterval* a) -> ActionEase* { return EaseInOut::create(a, 1e30f); }, 50.0f},
    {"EaseIn setRate -2",
     [](ActionInterval* a) -> ActionEase*
     {
         auto* ease = EaseIn::create(a, 2.0f);
         ease->setRate(-2.0f);
         return ease;
     },
     25.0f},
    {"EaseElasticOut period NaN", [](ActionInterval* a) -> ActionEase* { return EaseElasticOut::create(a, kNaN); },
     101.5625f},
    {"EaseElasticOut period 1e300",
     [](ActionInterval* a) -> ActionEase* { return EaseElasticOut::create(a, static_cast<float>(1e300)); },
     101.5625f},
    {"EaseElasticOut period -1", [](ActionInterval* a) -> ActionEase* { return EaseElasticOut::create(a, -1.0f); },
     101.5625f},
    {"EaseElasticIn period 1e-30", [](ActionInterval* a) -> ActionEase* { return EaseElasticIn::create(a, 1e-30f); },
     -1.5625f},
    {"EaseElasticInOut period infinity",
     [](ActionInterval* a) -> ActionEase* { return EaseElasticInOut::create(a, kInfinity); }, 50.0f},
    {"EaseElasticOut setPeriod NaN",
     [](ActionInterval* a) -> ActionEase*
     {
         auto* ease = EaseElasticOut::create(a);
         ease->setPeriod(kNaN);
         return ease;
     },
     101.5625f},
    {"EaseBezierAction NaN control value",
     [](ActionInterval* a) -> ActionEase*
     {
         auto* ease = EaseBezierAction::create(a);
         ease->setBezierParamer(0.0f, kNaN, 1.0f, 1.0f);
         return ease;
     },
     0.0f},
    {"EaseBezierAction control value 1e38",
     [](ActionInterval* a) -> ActionEase*
     {
         auto* ease = EaseBezierAction::create(a);
         ease->setBezierParamer(0.0f, 1e38f, 1e38f, 1.0f);
         return ease;
     },
     0.0f},
};

TEST_F(ActionParameterTest, ParametersThatWouldPutTheNodeAtNaNAreRefusedAndTheDefaultPaces)
{
    for (const EaseCase& current : kCases)
    {
        SCOPED_TRACE(current.name);
        node->setPosition(Vec2::ZERO);
        ActionEase* ease = current.make(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
        ASSERT_NE(ease, nullptr);
        ease->startWithTarget(node);
        ease->update(0.5f);
        EXPECT_NEAR(node->getPositionX(), current.xAtHalf, 1e-3f);
        ease->update(1.0f);
        EXPECT_TRUE(std::isfinite(node->getPositionX()));
        ease->stop();
    }
}

TEST_F(ActionParameterTest, ParametersWithinTheirBoundsAreKept)
{
    EXPECT_EQ(EaseIn::create(MoveBy::create(1.0f, Vec2::ZERO), ActionParameter::kSmallestRate)->getRate(),
              ActionParameter::kSmallestRate);
    EXPECT_EQ(EaseOut::create(MoveBy::create(1.0f, Vec2::ZERO), ActionParameter::kLargestRate)->getRate(),
              ActionParameter::kLargestRate);
    EXPECT_EQ(EaseElasticIn::create(MoveBy::create(1.0f, Vec2::ZERO), 0.0f)->getPeriod(), 0.0f);
    EXPECT_EQ(EaseElasticOut::create(MoveBy::create(1.0f, Vec2::ZERO), ActionParameter::kLargestPeriod)->getPeriod(),
              ActionParameter::kLargestPeriod);
    // A rate refused at creation leaves the straight line.
    EXPECT_EQ(EaseIn::create(MoveBy::create(1.0f, Vec2::ZERO), -1.0f)->getRate(), 1.0f);
}

// Each bound of each range and its float neighbours on both sides: the bound and the neighbour
// inside are kept exactly, the neighbour outside is refused and the value before it stays.
struct BoundCase
{
    float value;
    bool kept;
};

float below(float value)
{
    return std::nextafter(value, -kInfinity);
}

float above(float value)
{
    return std::nextafter(value, kInfinity);
}

std::vector<BoundCase> casesAround(float lowest, float highest)
{
    return {{below(lowest), false}, {lowest, true},   {above(lowest), true},
            {below(highest), true}, {highest, true}, {above(highest), false}};
}

std::vector<BoundCase> periodCases()
{
    std::vector<BoundCase> cases = casesAround(ActionParameter::kSmallestPeriod, ActionParameter::kLargestPeriod);
    // 0 stands for the default; the numbers next to it are far below the smallest period.
    cases.insert(cases.end(), {{0.0f, true}, {below(0.0f), false}, {above(0.0f), false}});
    return cases;
}

struct ParameterRange
{
    const char* name;
    std::vector<BoundCase> cases;
    // Each of ActionParameter's tests of the value.
    std::vector<std::function<bool(float)>> accepts;
    // What an ease created with the value holds, and holds when it was refused.
    std::function<float(float)> created;
    float createdWhenRefused;
    // What an ease given the value by its setter holds, and keeps when it was refused.
    std::function<float(float)> given;
    float givenWhenRefused;
};

MoveBy* stillMove()
{
    return MoveBy::create(1.0f, Vec2::ZERO);
}

TEST_F(ActionParameterTest, RatesAndPeriodsAreKeptExactlyWithinTheirBounds)
{
    const ParameterRange ranges[] = {
        {"rate",
         casesAround(ActionParameter::kSmallestRate, ActionParameter::kLargestRate),
         {[](float v) { return ActionParameter::acceptRate(v, "test"); }},
         [](float v) { return EaseIn::create(stillMove(), v)->getRate(); },
         1.0f,
         [](float v)
         {
             auto* ease = EaseOut::create(stillMove(), 2.0f);
             ease->setRate(v);
             return ease->getRate();
         },
         2.0f},
        {"period",
         periodCases(),
         {[](float v) { return ActionParameter::acceptPeriod(v, "test"); },
          [](float v) { return ActionParameter::usablePeriod(v); }},
         [](float v) { return EaseElasticOut::create(stillMove(), v)->getPeriod(); },
         0.3f,
         [](float v)
         {
             auto* ease = EaseElasticIn::create(stillMove(), 0.5f);
             ease->setPeriod(v);
             return ease->getPeriod();
         },
         0.5f},
    };
    for (const ParameterRange& range : ranges)
    {
        for (const BoundCase& current : range.cases)
        {
            SCOPED_TRACE(std::string(range.name) + " " + std::to_string(current.value));
            for (const auto& accepts : range.accepts)
                EXPECT_EQ(accepts(current.value), current.kept);
            EXPECT_EQ(range.created(current.value), current.kept ? current.value : range.createdWhenRefused);
            EXPECT_EQ(range.given(current.value), current.kept ? current.value : range.givenWhenRefused);
        }
    }
}

// Four equal control values c make the Bezier curve c at any time: a move of 100 along x then
// stands at 100 * c; refused values leave the curve at 0. A file's custom curve is bounded alike.
TEST_F(ActionParameterTest, ControlValuesAreKeptExactlyWithinTheLargestOfZero)
{
    constexpr float kLargest = ActionParameter::kLargestControlValue;
    for (const BoundCase& current : casesAround(-kLargest, kLargest))
    {
        SCOPED_TRACE(current.value);
        node->setPosition(Vec2::ZERO);
        auto* ease = EaseBezierAction::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
        const float c = current.value;
        ease->setBezierParamer(c, c, c, c);
        ease->startWithTarget(node);
        ease->update(0.5f);
        EXPECT_FLOAT_EQ(node->getPositionX(), current.kept ? 100.0f * c : 0.0f);
        ease->stop();
        // A file's custom curve reads elements 1, 3, 5 and 7; refused, it leaves the time as it is.
        const float parameters[] = {0.0f, c, 0.0f, c, 0.0f, c, 0.0f, c};
        EXPECT_FLOAT_EQ(tweenfunc::tweenTo(0.25f, tweenfunc::TweenType::CustomEasing, parameters, 8),
                        current.kept ? c : 0.25f);
    }
}

// Periods and control values from files reach the curves without an ease: a period that would give
// NaN is the default one, control values that are no numbers leave the time as it is.
TEST(ActionParameterCurvesTest, CurvesTakeUnusableFileParametersAsTheirDefaults)
{
    using tweenfunc::TweenType;
    for (const float period : {kNaN, kInfinity, -1.0f, 1e-30f, 1e30f})
    {
        SCOPED_TRACE(period);
        const float parameters[] = {period};
        EXPECT_NEAR(tweenfunc::tweenTo(0.5f, TweenType::ElasticEaseOut, parameters, 1), 1.015625f, 1e-6f);
        EXPECT_EQ(tweenfunc::tweenTo(0.5f, TweenType::ElasticEaseInOut, parameters, 1),
                  tweenfunc::elasticEaseInOut(0.5f, 0.0f));
    }
    const float custom[] = {0.0f, 0.0f, 0.0f, kNaN, 0.0f, 0.9f, 0.0f, 1.0f};
    EXPECT_EQ(tweenfunc::tweenTo(0.25f, TweenType::CustomEasing, custom, 8), 0.25f);
}

// Each level of a nest checks whether its inner action holds it; a new ease, held by its maker
// alone, needs no walk. 20,000 levels built and copied, where a walk each level would cost 2 * 10^8
// steps, and copied likewise.
TEST_F(ActionParameterTest, NestsOfEasesBuildWithoutWalkingTheLevelsBelow)
{
    ActionInterval* nest = MoveBy::create(1.0f, Vec2(100.0f, 0.0f));
    for (int level = 0; level < 20000; ++level)
        nest = level % 2 == 0 ? static_cast<ActionInterval*>(EaseIn::create(nest, 1.0f))
                              : static_cast<ActionInterval*>(EaseElasticOut::create(nest, 0.3f));
    ASSERT_NE(nest, nullptr);
    EXPECT_NE(nest->clone(), nullptr);
    // An ease that something else holds is still checked: it may not take what holds it as its inner.
    auto* held = EaseIn::create(MoveBy::create(1.0f, Vec2::ZERO), 2.0f);
    auto* outer = EaseOut::create(held, 2.0f);
    EXPECT_EQ(outer->getInnerAction(), held);
    EXPECT_FALSE(held->initWithAction(outer));
    EXPECT_FALSE(held->initWithAction(held));
}

} // namespace
} // namespace action_parameters
} // namespace tesmo::test
