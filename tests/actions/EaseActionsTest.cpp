/*
 * Checks that eases bend the time they hand to an inner action and pass their settings on to
 * copies and reverses. A Recorder serves as the inner action and keeps the times it is given,
 * which are compared with the curve functions in tweenfunc. The table from easeCases lists the
 * ease classes with their curve and expected reverse; one test puts each row through start,
 * update, steps, stop, clone and reverse, and another picks the rows that overshoot. Smaller tests
 * cover the end value of one exponential curve, a zero elastic period and an ease inside an ease.
 * An ease has to be started before time reaches its inner action.
 */
#include "actions/EaseBackIn.h"
#include "actions/EaseBackInOut.h"
#include "actions/EaseBackOut.h"
#include "actions/EaseBezierAction.h"
#include "actions/EaseBounceIn.h"
#include "actions/EaseBounceInOut.h"
#include "actions/EaseBounceOut.h"
#include "actions/EaseCircleActionIn.h"
#include "actions/EaseCircleActionInOut.h"
#include "actions/EaseCircleActionOut.h"
#include "actions/EaseCubicActionIn.h"
#include "actions/EaseCubicActionInOut.h"
#include "actions/EaseCubicActionOut.h"
#include "actions/EaseElasticIn.h"
#include "actions/EaseElasticInOut.h"
#include "actions/EaseElasticOut.h"
#include "actions/EaseExponentialIn.h"
#include "actions/EaseExponentialInOut.h"
#include "actions/EaseExponentialOut.h"
#include "actions/EaseIn.h"
#include "actions/EaseInOut.h"
#include "actions/EaseOut.h"
#include "actions/EaseQuadraticActionIn.h"
#include "actions/EaseQuadraticActionInOut.h"
#include "actions/EaseQuadraticActionOut.h"
#include "actions/EaseQuarticActionIn.h"
#include "actions/EaseQuarticActionInOut.h"
#include "actions/EaseQuarticActionOut.h"
#include "actions/EaseQuinticActionIn.h"
#include "actions/EaseQuinticActionInOut.h"
#include "actions/EaseQuinticActionOut.h"
#include "actions/EaseSineIn.h"
#include "actions/EaseSineInOut.h"
#include "actions/EaseSineOut.h"
#include "actions/ActionEase.h"
#include "actions/EaseElastic.h"
#include "actions/TweenFunction.h"

#include "actions/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeindex>
#include <vector>

namespace tesmo::test
{
namespace
{

// An inner action that keeps every time it is handed and counts its steps; its copies and
// reverses can be switched off.
class Recorder : public ActionInterval
{
public:
    // The two switches make clone or reverse return null, which lets a test see how an ease deals
    // with an inner action that cannot be copied or turned round.
    static Recorder* create(float duration, bool copyable = true, bool reversible = true, bool reversed = false)
    {
        auto* action = new Recorder();
        action->initWithDuration(duration);
        action->_copyable = copyable;
        action->_reversible = reversible;
        action->reversed = reversed;
        action->autorelease();
        return action;
    }

    // Passes on the duration and the reversed mark. The switches go back to true, and the copy
    // begins with no recorded times or steps.
    Recorder* clone() const override { return _copyable ? create(_duration, true, true, reversed) : nullptr; }
    // Flips the mark, so reversing twice gives false again.
    Recorder* reverse() const override { return _reversible ? create(_duration, true, true, !reversed) : nullptr; }
    // Counts the call and then advances as a normal interval would, so an ease that stepped its
    // inner action would show up in both steps and the elapsed time.
    void step(float dt) override
    {
        ++steps;
        ActionInterval::step(dt);
    }
    // Keeps the raw value without clamping, so times below 0 or above 1 stay visible.
    void update(float time) override { times.push_back(time); }

    std::vector<float> times;
    int steps = 0;
    // Tells a reversed inner action from a plain copy, which otherwise look alike to the tests.
    bool reversed = false;

private:
    Recorder() = default;

    bool _copyable = true;
    bool _reversible = true;
};

// Gives null when the inner action is not a Recorder, for instance when it is another ease.
// Callers use the result unchecked, so they must pass an ease that directly wraps a Recorder.
Recorder* recorderOf(ActionEase* ease)
{
    return dynamic_cast<Recorder*>(ease->getInnerAction());
}

// What the ease hands its inner action at time t, started on a fresh node.
float easedBy(ActionEase* ease, float t)
{
    // The start is required, since an ease hands on nothing before it. The recorded times outlive
    // the stop, and because they pile up over repeated calls on one ease, the last entry is the
    // one that belongs to t.
    Node* node = Node::create();
    ease->startWithTarget(node);
    ease->update(t);
    ease->stop();
    return recorderOf(ease)->times.back();
}

// One row of the table: how to build the ease, the function its output must equal exactly, and the
// class its reverse must have. The factory is also called with null and must then return null.
struct EaseCase
{
    const char* name;
    std::function<ActionEase*(ActionInterval*)> make;
    std::function<float(float)> curve;
    std::type_index reverseClass;
    // Checks the parameter of the reversed ease, where the class has one.
    std::function<void(ActionEase*)> reversedParameter;
};

const std::vector<EaseCase>& easeCases()
{
    // The expected reverse follows three patterns. Exponential, sine, bounce, back and elastic
    // eases swap In and Out. The quadratic, quartic, quintic, circle, cubic and Bezier ones keep
    // their class. EaseIn and EaseOut keep theirs but invert the rate, 2 to 1/2 = 0.5 and 4 to 1/4
    // = 0.25, while EaseInOut keeps rate 3.
    static const std::vector<EaseCase> cases = {
        {"EaseExponentialIn", [](ActionInterval* a) -> ActionEase* { return EaseExponentialIn::create(a); }, tweenfunc::expoEaseIn, typeid(EaseExponentialOut), nullptr},
        {"EaseExponentialOut", [](ActionInterval* a) -> ActionEase* { return EaseExponentialOut::create(a); }, tweenfunc::expoEaseOut, typeid(EaseExponentialIn), nullptr},
        {"EaseExponentialInOut", [](ActionInterval* a) -> ActionEase* { return EaseExponentialInOut::create(a); }, tweenfunc::expoEaseInOut, typeid(EaseExponentialInOut), nullptr},
        {"EaseSineIn", [](ActionInterval* a) -> ActionEase* { return EaseSineIn::create(a); }, tweenfunc::sineEaseIn, typeid(EaseSineOut), nullptr},
        {"EaseSineOut", [](ActionInterval* a) -> ActionEase* { return EaseSineOut::create(a); }, tweenfunc::sineEaseOut, typeid(EaseSineIn), nullptr},
        {"EaseSineInOut", [](ActionInterval* a) -> ActionEase* { return EaseSineInOut::create(a); }, tweenfunc::sineEaseInOut, typeid(EaseSineInOut), nullptr},
        {"EaseBounceIn", [](ActionInterval* a) -> ActionEase* { return EaseBounceIn::create(a); }, tweenfunc::bounceEaseIn, typeid(EaseBounceOut), nullptr},
        {"EaseBounceOut", [](ActionInterval* a) -> ActionEase* { return EaseBounceOut::create(a); }, tweenfunc::bounceEaseOut, typeid(EaseBounceIn), nullptr},
        {"EaseBounceInOut", [](ActionInterval* a) -> ActionEase* { return EaseBounceInOut::create(a); }, tweenfunc::bounceEaseInOut, typeid(EaseBounceInOut), nullptr},
        {"EaseBackIn", [](ActionInterval* a) -> ActionEase* { return EaseBackIn::create(a); }, tweenfunc::backEaseIn, typeid(EaseBackOut), nullptr},
        {"EaseBackOut", [](ActionInterval* a) -> ActionEase* { return EaseBackOut::create(a); }, tweenfunc::backEaseOut, typeid(EaseBackIn), nullptr},
        {"EaseBackInOut", [](ActionInterval* a) -> ActionEase* { return EaseBackInOut::create(a); }, tweenfunc::backEaseInOut, typeid(EaseBackInOut), nullptr},
        {"EaseQuadraticActionIn", [](ActionInterval* a) -> ActionEase* { return EaseQuadraticActionIn::create(a); }, tweenfunc::quadraticIn, typeid(EaseQuadraticActionIn), nullptr},
        {"EaseQuadraticActionOut", [](ActionInterval* a) -> ActionEase* { return EaseQuadraticActionOut::create(a); }, tweenfunc::quadraticOut, typeid(EaseQuadraticActionOut), nullptr},
        {"EaseQuadraticActionInOut", [](ActionInterval* a) -> ActionEase* { return EaseQuadraticActionInOut::create(a); }, tweenfunc::quadraticInOut, typeid(EaseQuadraticActionInOut), nullptr},
        {"EaseQuarticActionIn", [](ActionInterval* a) -> ActionEase* { return EaseQuarticActionIn::create(a); }, tweenfunc::quartEaseIn, typeid(EaseQuarticActionIn), nullptr},
        {"EaseQuarticActionOut", [](ActionInterval* a) -> ActionEase* { return EaseQuarticActionOut::create(a); }, tweenfunc::quartEaseOut, typeid(EaseQuarticActionOut), nullptr},
        {"EaseQuarticActionInOut", [](ActionInterval* a) -> ActionEase* { return EaseQuarticActionInOut::create(a); }, tweenfunc::quartEaseInOut, typeid(EaseQuarticActionInOut), nullptr},
        {"EaseQuinticActionIn", [](ActionInterval* a) -> ActionEase* { return EaseQuinticActionIn::create(a); }, tweenfunc::quintEaseIn, typeid(EaseQuinticActionIn), nullptr},
        {"EaseQuinticActionOut", [](ActionInterval* a) -> ActionEase* { return EaseQuinticActionOut::create(a); }, tweenfunc::quintEaseOut, typeid(EaseQuinticActionOut), nullptr},
        {"EaseQuinticActionInOut", [](ActionInterval* a) -> ActionEase* { return EaseQuinticActionInOut::create(a); }, tweenfunc::quintEaseInOut, typeid(EaseQuinticActionInOut), nullptr},
        {"EaseCircleActionIn", [](ActionInterval* a) -> ActionEase* { return EaseCircleActionIn::create(a); }, tweenfunc::circEaseIn, typeid(EaseCircleActionIn), nullptr},
        {"EaseCircleActionOut", [](ActionInterval* a) -> ActionEase* { return EaseCircleActionOut::create(a); }, tweenfunc::circEaseOut, typeid(EaseCircleActionOut), nullptr},
        {"EaseCircleActionInOut", [](ActionInterval* a) -> ActionEase* { return EaseCircleActionInOut::create(a); }, tweenfunc::circEaseInOut, typeid(EaseCircleActionInOut), nullptr},
        {"EaseCubicActionIn", [](ActionInterval* a) -> ActionEase* { return EaseCubicActionIn::create(a); }, tweenfunc::cubicEaseIn, typeid(EaseCubicActionIn), nullptr},
        {"EaseCubicActionOut", [](ActionInterval* a) -> ActionEase* { return EaseCubicActionOut::create(a); }, tweenfunc::cubicEaseOut, typeid(EaseCubicActionOut), nullptr},
        {"EaseCubicActionInOut", [](ActionInterval* a) -> ActionEase* { return EaseCubicActionInOut::create(a); }, tweenfunc::cubicEaseInOut, typeid(EaseCubicActionInOut), nullptr},
        {"EaseIn", [](ActionInterval* a) -> ActionEase* { return EaseIn::create(a, 2.0f); }, [](float t) { return tweenfunc::easeIn(t, 2.0f); }, typeid(EaseIn), [](ActionEase* r) { EXPECT_EQ(static_cast<EaseIn*>(r)->getRate(), 0.5f); }},
        {"EaseOut", [](ActionInterval* a) -> ActionEase* { return EaseOut::create(a, 4.0f); }, [](float t) { return tweenfunc::easeOut(t, 4.0f); }, typeid(EaseOut), [](ActionEase* r) { EXPECT_EQ(static_cast<EaseOut*>(r)->getRate(), 0.25f); }},
        {"EaseInOut", [](ActionInterval* a) -> ActionEase* { return EaseInOut::create(a, 3.0f); }, [](float t) { return tweenfunc::easeInOut(t, 3.0f); }, typeid(EaseInOut), [](ActionEase* r) { EXPECT_EQ(static_cast<EaseInOut*>(r)->getRate(), 3.0f); }},
        {"EaseElasticIn", [](ActionInterval* a) -> ActionEase* { return EaseElasticIn::create(a, 0.6f); }, [](float t) { return tweenfunc::elasticEaseIn(t, 0.6f); }, typeid(EaseElasticOut), [](ActionEase* r) { EXPECT_EQ(static_cast<EaseElastic*>(r)->getPeriod(), 0.6f); }},
        {"EaseElasticOut", [](ActionInterval* a) -> ActionEase* { return EaseElasticOut::create(a, 0.6f); }, [](float t) { return tweenfunc::elasticEaseOut(t, 0.6f); }, typeid(EaseElasticIn), [](ActionEase* r) { EXPECT_EQ(static_cast<EaseElastic*>(r)->getPeriod(), 0.6f); }},
        {"EaseElasticInOut", [](ActionInterval* a) -> ActionEase* { return EaseElasticInOut::create(a, 0.6f); }, [](float t) { return tweenfunc::elasticEaseInOut(t, 0.6f); }, typeid(EaseElasticInOut), [](ActionEase* r) { EXPECT_EQ(static_cast<EaseElastic*>(r)->getPeriod(), 0.6f); }},
        {"EaseBezierAction",
         [](ActionInterval* a) -> ActionEase*
         {
             EaseBezierAction* ease = EaseBezierAction::create(a);
             // The main test calls this factory with null, and the null that create returns then
             // must be passed on untouched.
             if (ease != nullptr)
                 ease->setBezierParamer(0.0f, 0.1f, 0.9f, 1.0f);
             return ease;
         },
         [](float t) { return tweenfunc::bezieratFunction(0.0f, 0.1f, 0.9f, 1.0f, t); }, typeid(EaseBezierAction),
         [](ActionEase* r)
         {
             // The reversed control values are (1, 0.9, 0.1, 0).
             EaseBezierAction* expected = EaseBezierAction::create(Recorder::create(2.0f));
             expected->setBezierParamer(1.0f, 0.9f, 0.1f, 0.0f);
             // Compares what two eases hand on instead of reading the control values back. Each
             // easedBy call starts its ease again, so the sample points do not affect one another.
             for (float t : {0.2f, 0.5f, 0.7f})
                 EXPECT_EQ(easedBy(r, t), easedBy(expected, t));
         }},
    };
    return cases;
}

using EaseActionsTest = NodeActionTest;

TEST_F(EaseActionsTest, EveryEaseBendsTimeForItsInnerActionAndKeepsItsParameters)
{
    // Counts the rows, so one dropped by accident is noticed. Adding an ease to the table means
    // raising this number.
    ASSERT_EQ(easeCases().size(), 34u);
    for (const EaseCase& c : easeCases())
    {
        SCOPED_TRACE(c.name);
        Recorder* inner = Recorder::create(2.0f);
        ActionEase* ease = c.make(inner);
        ASSERT_NE(ease, nullptr);
        EXPECT_EQ(ease->getDuration(), 2.0f);
        EXPECT_EQ(ease->getInnerAction(), inner);

        // Before a start nothing reaches the inner action.
        ease->update(0.5f);
        EXPECT_TRUE(inner->times.empty());

        ease->startWithTarget(node);
        ease->update(0.5f);
        ASSERT_EQ(inner->times.size(), 1u);
        // Compared exactly, not within a tolerance: the ease has to hand on the very value the
        // curve function returns for the same input.
        EXPECT_EQ(inner->times[0], c.curve(0.5f));
        // Elapsed time grows by stepping, so 0 shows that the inner action was driven through
        // update alone.
        EXPECT_EQ(inner->getElapsed(), 0.0f);

        // Stepped to the end, the inner action is only ever updated.
        ease->step(0.0f);
        // The step of 0 before this counted as time zero; two steps of 1 s then fill the 2 s
        // duration.
        ease->step(1.0f);
        ease->step(1.0f);
        EXPECT_TRUE(ease->isDone());
        EXPECT_EQ(inner->steps, 0);
        // The end is compared with the curve's own value at 1, because not each curve ends there
        // at exactly 1; see ExponentialInStopsShortOfTheEnd.
        EXPECT_EQ(inner->times.back(), c.curve(1.0f));
        ease->stop();
        // Stopping the ease has to reach the inner action as well and clear its target.
        EXPECT_EQ(inner->getTarget(), nullptr);

        ActionEase* copy = ease->clone();
        ASSERT_NE(copy, nullptr);
        // typeid on the dereferenced pointer gives the real class of the object, so a clone that
        // fell back to a base class would fail here.
        EXPECT_EQ(std::type_index(typeid(*copy)), std::type_index(typeid(*ease)));
        // A shared inner action would mix the times of the original and the copy.
        EXPECT_NE(copy->getInnerAction(), inner);
        // Shows that the curve and its parameter, such as a rate or period, survived the copy.
        EXPECT_EQ(easedBy(copy, 0.3f), c.curve(0.3f));

        ActionEase* reversed = ease->reverse();
        ASSERT_NE(reversed, nullptr);
        EXPECT_EQ(std::type_index(typeid(*reversed)), c.reverseClass);
        // The ease must reverse its inner action too, not merely copy it.
        EXPECT_TRUE(recorderOf(reversed)->reversed);
        EXPECT_EQ(reversed->getDuration(), 2.0f);
        // Rows without a parameter hold a null function, which tests as false; calling it would
        // throw.
        if (c.reversedParameter)
            c.reversedParameter(reversed);

        // Failure has to come through as null: no inner action means no ease, an inner action that
        // cannot be cloned means no clone, and one that cannot be reversed means no reverse.
        EXPECT_EQ(c.make(nullptr), nullptr);
        EXPECT_EQ(c.make(Recorder::create(1.0f, false, true))->clone(), nullptr);
        EXPECT_EQ(c.make(Recorder::create(1.0f, true, false))->reverse(), nullptr);
        endFrame();
    }
}

TEST_F(EaseActionsTest, CurvesThatLeaveZeroToOneHandThatOn)
{
    for (const EaseCase& c : easeCases())
    {
        const std::string name = c.name;
        // Rows are picked by class name, which selects the three Back and three Elastic eases. A
        // new row with either word in its name is held to the same expectation.
        const bool overshoots = name.find("Back") != std::string::npos || name.find("Elastic") != std::string::npos;
        if (!overshoots)
            continue;
        SCOPED_TRACE(name);
        Recorder* inner = Recorder::create(1.0f);
        ActionEase* ease = c.make(inner);
        ease->startWithTarget(node);
        // Samples 101 points from 0 to 1, both ends included, because the overshoot lies somewhere
        // between them.
        for (int step = 0; step <= 100; ++step)
            ease->update(static_cast<float>(step) / 100.0f);
        bool outside = false;
        for (float time : inner->times)
            outside = outside || time < 0.0f || time > 1.0f;
        EXPECT_TRUE(outside);
        // The curve may leave the range on the way, but it must begin at exactly 0 and end at
        // exactly 1.
        EXPECT_EQ(inner->times.front(), 0.0f);
        EXPECT_EQ(inner->times.back(), 1.0f);
    }
}

TEST_F(EaseActionsTest, ExponentialInStopsShortOfTheEnd)
{
    Recorder* inner = Recorder::create(1.0f);
    EaseExponentialIn* ease = EaseExponentialIn::create(inner);
    play(ease, node, {0.0f, 0.5f, 0.5f});
    // The ease counts as done by its own time, although the last value handed on is about 0.999.
    // An inner move over 100 units would end near 99.9.
    EXPECT_TRUE(ease->isDone());
    EXPECT_EQ(inner->times.back(), tweenfunc::expoEaseIn(1.0f));
    // The check above follows whatever the curve function returns; this one pins the number
    // itself, so a change to the curve is noticed.
    EXPECT_NEAR(inner->times.back(), 0.999f, 1e-6f);
}

TEST_F(EaseActionsTest, ElasticPeriodOfZeroPacesAsTheDefaultPeriod)
{
    Recorder* withZero = Recorder::create(1.0f);
    Recorder* setToZero = Recorder::create(1.0f);
    Recorder* withDefault = Recorder::create(1.0f);
    // Zero can arrive in two ways, at creation and through setPeriod, and both are compared with
    // an ease left at its default.
    EaseElasticIn* created = EaseElasticIn::create(withZero, 0.0f);
    EaseElasticIn* changed = EaseElasticIn::create(setToZero);
    changed->setPeriod(0.0f);
    EaseElasticIn* plain = EaseElasticIn::create(withDefault);
    // The zero stays readable as it was set. Only the pace falls back to the default period, so
    // getPeriod does not tell which period is in effect.
    EXPECT_EQ(created->getPeriod(), 0.0f);
    EXPECT_EQ(changed->getPeriod(), 0.0f);
    EXPECT_EQ(plain->getPeriod(), 0.3f);
    for (ActionEase* ease : std::initializer_list<ActionEase*>{created, changed, plain})
    {
        ease->startWithTarget(node);
        // The ends 0 and 1 are left out, since elastic eases hand those on unbent and they would
        // prove nothing about the period.
        for (float t : {0.25f, 0.5f, 0.75f})
            ease->update(t);
    }
    // Compares the three recorded samples exactly and in order.
    EXPECT_EQ(withZero->times, withDefault->times);
    EXPECT_EQ(setToZero->times, withDefault->times);
    EXPECT_EQ(EaseElasticOut::create(Recorder::create(1.0f), 0.0f)->getPeriod(), 0.0f);
}

TEST_F(EaseActionsTest, EasesNestAndMoveRealNodes)
{
    auto* move = EaseSineOut::create(EaseIn::create(Recorder::create(2.0f), 2.0f));
    // The cast holds because the outer ease was built around an EaseIn just above. The recorder
    // sits one level further in, so recorderOf is given this middle ease.
    ActionEase* middle = static_cast<ActionEase*>(move->getInnerAction());
    move->startWithTarget(node);
    move->update(0.5f);
    // The outer curve is applied first and its result is fed to the inner one. Composing them the
    // other way round would in general give a different value.
    EXPECT_EQ(recorderOf(middle)->times.back(), tweenfunc::easeIn(tweenfunc::sineEaseOut(0.5f), 2.0f));
    // On a node set without a start, nothing reaches the inner action.
    Node* other = Node::create();
    move->setTarget(other);
    move->update(0.9f);
    // The size is still 1, from the update at 0.5: changing the target by setTarget does not count
    // as a start, so the update at 0.9 is dropped.
    EXPECT_EQ(recorderOf(middle)->times.size(), 1u);
}

} // namespace
} // namespace tesmo::test
