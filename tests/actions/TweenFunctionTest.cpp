/*
 * Pins the easing curves down to the last bit, because a difference of one rounding would go
 * unnoticed in an approximate comparison. Some tests use stored bit patterns or values that are
 * exact in binary, others cover parameters, defaults and times outside 0..1. The last test runs
 * the curves and separately coded formulas over one fine grid and compares the bits of both
 * results. The order of operations in those formulas is therefore part of the expectation and must
 * not be simplified.
 */
#include "actions/TweenFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// The reference below must round exactly as the curves do. GCC knows no such pragma; it contracts
// only where the target has fused multiply-adds, which the baseline x86-64 lacks.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace tesmo::test
{
namespace
{

using namespace tesmo::tweenfunc;

// Copying the bytes is the well-defined way to see a float's representation. Comparing the results
// is stricter than ==, which takes 0.0 and -0.0 as equal, and it can also match a NaN with itself.
uint32_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float fromBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Serves as a poison value: had it entered a calculation, the result would be NaN too.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(TweenFunctionTest, LiteralBits)
{
    struct Case
    {
        const char* name;
        float value;
        uint32_t bits;
    };
    // The exponential curves do not meet their ends exactly. expoEaseIn(1) is about 0.999,
    // expoEaseInOut(0) is 2^-11, which is half of 2^-10, and expoEaseInOut(1) is 1 - 2^-11.
    // Rounding these to 0 and 1 would break the test.
    const Case cases[] = {
        {"quartEaseIn(0.7)", quartEaseIn(0.7f), 0x3E75DCC6},
        {"quartEaseOut(0.3)", quartEaseOut(0.3f), 0x3F4288CE},
        {"circEaseIn(0.3)", circEaseIn(0.3f), 0x3D3CAA44},
        {"backEaseInOut(0.3)", backEaseInOut(0.3f), 0xBDA17372},
        {"expoEaseIn(0)", expoEaseIn(0.0f), 0x00000000},
        {"expoEaseIn(1)", expoEaseIn(1.0f), 0x3F7FBE77},
        {"expoEaseInOut(0)", expoEaseInOut(0.0f), 0x3A000000},
        {"expoEaseInOut(1)", expoEaseInOut(1.0f), 0x3F7FE000},
        {"bounceTime(0)", bounceTime(0.0f), 0x00000000},
        {"bounceTime(1)", bounceTime(1.0f), 0x3F800000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bitsOf(c.value), c.bits) << c.value;
    }
}

TEST(TweenFunctionTest, BackInOutOvershootAndElasticInOutDefaultPeriod)
{
    // backEaseInOut's s and s + 1 show through its slope at the start: u^2 (s + 1) u - s u^2.
    const float s = fromBits(0x402612FF);
    const float sPlusOne = fromBits(0x406612FF);
    EXPECT_EQ(bitsOf(1.70158f * 1.525f), 0x402612FFu);
    EXPECT_EQ(bitsOf(s + 1.0f), bitsOf(sPlusOne));
    // The times stay below 0.5 so that u stays below 1, the half of the curve to which this
    // formula applies.
    for (float t : {0.1f, 0.3f, 0.45f})
    {
        const float u = t * 2.0f;
        EXPECT_EQ(bitsOf(backEaseInOut(t)), bitsOf(0.5f * u * u * (sPlusOne * u - s)));
    }
    // This is 0.3f * 1.5f, one float step above 0.45f, so the literal 0.45f would be a different
    // period and could change the last bits.
    const float defaultInOutPeriod = fromBits(0x3EE66667);
    for (float t : {0.1f, 0.25f, 0.5f, 0.6f, 0.75f, 0.9f})
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(bitsOf(elasticEaseInOut(t, 0.0f)), bitsOf(elasticEaseInOut(t, defaultInOutPeriod)));
    }
}

TEST(TweenFunctionTest, PowerCurvesAreExactOnQuarters)
{
    struct Case
    {
        const char* name;
        float (*curve)(float);
        float expected[5]; // at 0, 0.25, 0.5, 0.75, 1
    };
    // Quarters and their powers up to the fifth fit a float without rounding, so plain equality is
    // fair. For instance quintEaseOut(0.25) is 1 - 0.75^5 = 1 - 0.2373046875 = 0.7626953125.
    const Case cases[] = {
        {"quadraticIn", quadraticIn, {0.0f, 0.0625f, 0.25f, 0.5625f, 1.0f}},
        {"quadraticOut", quadraticOut, {0.0f, 0.4375f, 0.75f, 0.9375f, 1.0f}},
        {"quadraticInOut", quadraticInOut, {0.0f, 0.125f, 0.5f, 0.875f, 1.0f}},
        {"cubicEaseIn", cubicEaseIn, {0.0f, 0.015625f, 0.125f, 0.421875f, 1.0f}},
        {"cubicEaseOut", cubicEaseOut, {0.0f, 0.578125f, 0.875f, 0.984375f, 1.0f}},
        {"cubicEaseInOut", cubicEaseInOut, {0.0f, 0.0625f, 0.5f, 0.9375f, 1.0f}},
        {"quartEaseIn", quartEaseIn, {0.0f, 0.00390625f, 0.0625f, 0.31640625f, 1.0f}},
        {"quartEaseOut", quartEaseOut, {0.0f, 0.68359375f, 0.9375f, 0.99609375f, 1.0f}},
        {"quartEaseInOut", quartEaseInOut, {0.0f, 0.03125f, 0.5f, 0.96875f, 1.0f}},
        {"quintEaseIn", quintEaseIn, {0.0f, 0.0009765625f, 0.03125f, 0.2373046875f, 1.0f}},
        {"quintEaseOut", quintEaseOut, {0.0f, 0.7626953125f, 0.96875f, 0.9990234375f, 1.0f}},
        {"quintEaseInOut", quintEaseInOut, {0.0f, 0.015625f, 0.5f, 0.984375f, 1.0f}},
    };
    const float times[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (const Case& c : cases)
    {
        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(times[i]));
            EXPECT_EQ(c.curve(times[i]), c.expected[i]);
        }
    }
}

TEST(TweenFunctionTest, ElasticCurves)
{
    using Elastic = float (*)(float, float);
    const std::pair<const char*, Elastic> curves[] = {
        {"in", elasticEaseIn}, {"out", elasticEaseOut}, {"in-out", elasticEaseInOut}};
    for (const auto& [name, curve] : curves)
    {
        SCOPED_TRACE(name);
        // The ends must not depend on the period at all, not even on NaN. The bit comparison at 0
        // also rules out -0.0.
        for (float period : {0.0f, 0.3f, 1.0f, -2.0f, 0.001f, kNaN})
        {
            EXPECT_EQ(bitsOf(curve(0.0f, period)), 0u);
            EXPECT_EQ(curve(1.0f, period), 1.0f);
        }
    }
    // A period of 0 is the default period, not a division by zero.
    const std::pair<const char*, TweenType> types[] = {{"in", TweenType::ElasticEaseIn},
                                                       {"out", TweenType::ElasticEaseOut}};
    const float zero[] = {0.0f};
    for (float t : {0.25f, 0.5f, 0.75f})
    {
        SCOPED_TRACE(t);
        EXPECT_FALSE(std::isnan(elasticEaseIn(t, 0.0f)));
        EXPECT_EQ(bitsOf(elasticEaseIn(t, 0.0f)), bitsOf(elasticEaseIn(t, 0.3f)));
        EXPECT_EQ(bitsOf(elasticEaseOut(t, 0.0f)), bitsOf(elasticEaseOut(t, 0.3f)));
        for (const auto& [name, type] : types)
        {
            SCOPED_TRACE(name);
            EXPECT_EQ(bitsOf(tweenTo(t, type, zero, 1)), bitsOf(tweenTo(t, type, nullptr, 0)));
        }
    }
    // Between the ends they leave 0..1.
    bool below = false;
    bool above = false;
    // Looks only at times strictly between the ends, and one sample beyond the range is enough for
    // each flag: the in curve has to dip below 0 and the out curve has to rise above 1.
    for (int step = 1; step < 100; ++step)
    {
        const float t = static_cast<float>(step) / 100.0f;
        below = below || elasticEaseIn(t, 0.3f) < 0.0f;
        above = above || elasticEaseOut(t, 0.3f) > 1.0f;
    }
    EXPECT_TRUE(below);
    EXPECT_TRUE(above);
}

TEST(TweenFunctionTest, SelectionByNumberAndParameters)
{
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
    {
        SCOPED_TRACE(t);
        // The cast lets any integer stand in for a curve; these four all have to select
        // sineEaseInOut.
        for (int number : {31, 100, -2, 3})
            EXPECT_EQ(bitsOf(tweenTo(t, static_cast<TweenType>(number), nullptr, 0)), bitsOf(sineEaseInOut(t)))
                << number;
        EXPECT_EQ(tweenTo(t, TweenType::CustomEasing, nullptr, 0), t);
        EXPECT_EQ(tweenTo(t, TweenType::Linear, nullptr, 0), t);
        // Seven values are one short of the eight that the custom curve takes, so the time comes
        // back unchanged, as it does without parameters.
        const float seven[] = {1, 2, 3, 4, 5, 6, 7};
        EXPECT_EQ(tweenTo(t, TweenType::CustomEasing, seven, 7), t);
        // Elements 0, 2, 4 and 6 are never read.
        const float custom[] = {kNaN, 0.0f, kNaN, 0.1f, kNaN, 0.9f, kNaN, 1.0f};
        const float r = 1.0f - t;
        // A cubic Bezier over elements 1, 3, 5 and 7. At t = 0.5 the terms are 0 + 0.0375 + 0.3375
        // + 0.125 = 0.5. The grouping fixes the rounding, so the brackets matter for the bit
        // comparison.
        const float expected = 0.0f * (r * r * r) + 3.0f * 0.1f * t * (r * r) + 3.0f * 0.9f * (t * t) * r +
                               1.0f * (t * t * t);
        EXPECT_EQ(bitsOf(tweenTo(t, TweenType::CustomEasing, custom, 8)), bitsOf(expected));
    }
    EXPECT_EQ(tweenTo(0.4f, TweenType::BounceEaseOut, nullptr, 0), bounceTime(0.4f));
    // Without parameters the period is 0.3 here, whereas a direct call with period 0 uses the
    // longer default of this curve.
    EXPECT_EQ(tweenTo(0.4f, TweenType::ElasticEaseInOut, nullptr, 0), elasticEaseInOut(0.4f, 0.3f));
    const float period[] = {0.7f};
    EXPECT_EQ(tweenTo(0.4f, TweenType::ElasticEaseOut, period, 1), elasticEaseOut(0.4f, 0.7f));
}

TEST(TweenFunctionTest, RatesAndUnclampedTimes)
{
    for (int step = 0; step <= 64; ++step)
    {
        // Sixty-fourths are exact floats, and a rate of 1 must return them unchanged, so no
        // tolerance is needed.
        const float t = static_cast<float>(step) / 64.0f;
        SCOPED_TRACE(t);
        EXPECT_EQ(easeIn(t, 1.0f), t);
        EXPECT_EQ(easeOut(t, 1.0f), t);
        EXPECT_EQ(easeInOut(t, 1.0f), t);
    }
    // Times beyond 0..1 follow the formula onwards and are not clamped; a clamp would turn 4 into
    // 1 here.
    EXPECT_EQ(quadraticIn(2.0f), 4.0f);
    EXPECT_EQ(cubicEaseIn(-1.0f), -1.0f);
    EXPECT_EQ(linear(-3.5f), -3.5f);
    // Computed as -t * (t - 2), this is -0.0, which EXPECT_EQ accepts as equal to 0 although its
    // bits differ.
    EXPECT_EQ(quadraticOut(2.0f), 0.0f);
    // Past 1 the last bounce parabola simply continues, here to about 3.23.
    EXPECT_EQ(bounceTime(1.5f), 7.5625f * (1.5f - 0.95454544f) * (1.5f - 0.95454544f) + 0.984375f);
    // The back curves overshoot by design: 0.04 * (2.70158 * 0.2 - 1.70158) is about -0.046, and
    // backEaseOut(0.8) lies as far above 1.
    EXPECT_LT(backEaseIn(0.2f), 0.0f);
    EXPECT_GT(backEaseOut(0.8f), 1.0f);
}

// The curves coded again, straight from their definitions, one rounding per step.
struct Reference
{
    static constexpr float pi = 3.1415927f;
    static constexpr float halfPi = 1.5707964f;

    static float expo(float x) { return powf(2.0f, x); }
    // The sine of the elastic curves, sin((x - p / 4) * 2 pi / p), which is zero at x = p / 4.
    // Each operation has its own variable to keep the order of roundings fixed; folding the
    // constants together could change the last bit.
    static float wave(float x, float p)
    {
        float a = p / 4.0f;
        float b = x - a;
        float c = b * 2.0f;
        float d = c * pi;
        return sinf(d / p);
    }
    static float bounce(float t)
    {
        // The thresholds 4/11, 8/11 and 10/11 are compared in double. Rounded to float they could
        // send a time right next to a threshold into the other branch.
        double w = t;
        if (w < 0.36363636363636365)
            return 7.5625f * t * t + 0.0f;
        float v;
        float c;
        if (w < 0.7272727272727273)
        {
            // Each later arc is a parabola around its own centre, lifted by c. For t = 0.5, v is
            // about -0.04545 and the result is 7.5625 * 0.002066 + 0.75, about 0.7656.
            v = t - 0.54545456f;
            c = 0.75f;
        }
        else if (w < 0.9090909090909091)
        {
            v = t - 0.8181818f;
            c = 0.9375f;
        }
        else
        {
            v = t - 0.95454544f;
            c = 0.984375f;
        }
        float a = 7.5625f * v;
        float b = a * v;
        return b + c;
    }
};

TEST(TweenFunctionTest, AgreesWithTheDefinitionsOnADenseGrid)
{
    using R = Reference;
    struct Curve
    {
        const char* name;
        // std::function holds plain curve functions as well as the lambdas further down that
        // capture a period or a rate.
        std::function<float(float)> actual;
        std::function<float(float)> reference;
    };
    const std::vector<Curve> curves = {
        {"sineIn", sineEaseIn, [](float t) { return 1.0f - cosf(t * R::halfPi); }},
        {"sineOut", sineEaseOut, [](float t) { return sinf(t * R::halfPi); }},
        {"sineInOut", sineEaseInOut, [](float t) { return -0.5f * (cosf(R::pi * t) - 1.0f); }},
        {"quadIn", quadraticIn, [](float t) { return t * t; }},
        {"quadOut", quadraticOut, [](float t) { return -t * (t - 2.0f); }},
        {"quadInOut", quadraticInOut,
         [](float t)
         {
             float u = 2.0f * t;
             if (u < 1.0f)
                 return 0.5f * u * u;
             // At t = 0.75, u is 1.5, so a * b is 0.5 * -1.5 = -0.75 and the result is -0.5 *
             // -1.75 = 0.875.
             float a = u - 1.0f;
             float b = u - 3.0f;
             return -0.5f * (a * b - 1.0f);
         }},
        {"cubicIn", cubicEaseIn, [](float t) { return t * t * t; }},
        {"cubicOut", cubicEaseOut,
         [](float t)
         {
             float v = t - 1.0f;
             return v * v * v + 1.0f;
         }},
        {"cubicInOut", cubicEaseInOut,
         [](float t)
         {
             float u = 2.0f * t;
             if (u < 1.0f)
                 return 0.5f * (u * u * u);
             // Shifting by 2 makes v run from -1 to 0 over the second half, so the curve settles
             // at 1. For u = 1.5 this gives 0.5 * (-0.125 + 2) = 0.9375.
             float v = u - 2.0f;
             return 0.5f * (v * v * v + 2.0f);
         }},
        {"quartIn", quartEaseIn, [](float t) { return t * t * t * t; }},
        {"quartOut", quartEaseOut,
         [](float t)
         {
             float v = t - 1.0f;
             return -(v * v * v * v - 1.0f);
         }},
        {"quartInOut", quartEaseInOut,
         [](float t)
         {
             float u = 2.0f * t;
             if (u < 1.0f)
                 return 0.5f * (u * u * u * u);
             // An even power loses the sign of v, hence the negated form here, where the cubic and
             // quintic curves can add.
             float v = u - 2.0f;
             return -0.5f * (v * v * v * v - 2.0f);
         }},
        {"quintIn", quintEaseIn, [](float t) { return t * t * t * t * t; }},
        {"quintOut", quintEaseOut,
         [](float t)
         {
             float v = t - 1.0f;
             return v * v * v * v * v + 1.0f;
         }},
        {"quintInOut", quintEaseInOut,
         [](float t)
         {
             float u = 2.0f * t;
             if (u < 1.0f)
                 return 0.5f * (u * u * u * u * u);
             float v = u - 2.0f;
             return 0.5f * (v * v * v * v * v + 2.0f);
         }},
        {"expoIn", expoEaseIn, [](float t) { return t == 0.0f ? 0.0f : R::expo(10.0f * (t - 1.0f)) - 0.001f; }},
        {"expoOut", expoEaseOut, [](float t) { return t == 1.0f ? 1.0f : 1.0f - R::expo(-10.0f * t); }},
        {"expoInOut", expoEaseInOut,
         [](float t)
         {
             float u = 2.0f * t;
             if (u < 1.0f)
                 return 0.5f * R::expo(10.0f * (u - 1.0f));
             // No special case at the ends, unlike the two curves above, so t = 1 yields 0.5 * (2
             // - 2^-10).
             return 0.5f * (2.0f - R::expo(-10.0f * (u - 1.0f)));
         }},
        {"circIn", circEaseIn,
         [](float t)
         {
             // The radicand is rounded to float first and only then widened for a double root;
             // doing it all in one precision would round differently. Beyond t = 1 it turns
             // negative and the root is NaN, which the comparison loop allows for.
             float a = 1.0f - t * t;
             double root = std::sqrt(static_cast<double>(a));
             return static_cast<float>(-(root - 1.0));
         }},
        {"circOut", circEaseOut,
         [](float t)
         {
             float v = t - 1.0f;
             return sqrtf(1.0f - v * v);
         }},
        {"circInOut", circEaseInOut,
         [](float t)
         {
             float u = 2.0f * t;
             if (u < 1.0f)
             {
                 // The same mix as in circIn: a float radicand, then double arithmetic up to the
                 // final cast.
                 float a = 1.0f - u * u;
                 return static_cast<float>(-0.5 * (std::sqrt(static_cast<double>(a)) - 1.0));
             }
             float v = u - 2.0f;
             float a = 1.0f - v * v;
             return static_cast<float>(0.5 * (std::sqrt(static_cast<double>(a)) + 1.0));
         }},
        {"backIn", backEaseIn, [](float t) { return t * t * (2.70158f * t - 1.70158f); }},
        {"backOut", backEaseOut,
         [](float t)
         {
             float v = t - 1.0f;
             return v * v * (2.70158f * v + 1.70158f) + 1.0f;
         }},
        {"backInOut", backEaseInOut,
         [](float t)
         {
             // The larger overshoot must be formed by this float product, and s1 from its rounded
             // result, to match the bits checked separately for s and s + 1.
             float s = 1.70158f * 1.525f;
             float s1 = s + 1.0f;
             float u = 2.0f * t;
             if (u < 1.0f)
                 return 0.5f * u * u * (s1 * u - s);
             float v = u - 2.0f;
             return 0.5f * v * v * (s1 * v + s) + 1.0f;
         }},
        {"bounceIn", bounceEaseIn, [](float t) { return 1.0f - R::bounce(1.0f - t); }},
        {"bounceOut", bounceEaseOut, [](float t) { return R::bounce(t); }},
        {"bounceInOut", bounceEaseInOut,
         [](float t)
         {
             // The first half is a mirrored bounce at half height: for t = 0.25 it is (1 -
             // bounce(0.5)) * 0.5, about 0.117. The second half adds 0.5 to a plain one.
             if (t < 0.5f)
                 return (1.0f - R::bounce(1.0f - 2.0f * t)) * 0.5f;
             return R::bounce(2.0f * t - 1.0f) * 0.5f + 0.5f;
         }},
    };
    std::vector<Curve> withParameters;
    for (float p : {0.3f, 0.45f, 1.0f, 0.05f})
    {
        // The period is captured by value because these functions run after the loop has ended,
        // when a reference to p would dangle.
        withParameters.push_back({"elasticIn", [p](float t) { return elasticEaseIn(t, p); },
                                  [p](float t)
                                  {
                                      if (t == 0.0f || t == 1.0f)
                                          return t;
                                      // With v running from -1 to 0, the factor 2^(10 v) grows
                                      // towards the end, so the swings are widest just before 1;
                                      // elasticOut is the reverse and dies away.
                                      float v = t - 1.0f;
                                      return -(R::expo(10.0f * v) * R::wave(v, p));
                                  }});
        withParameters.push_back({"elasticOut", [p](float t) { return elasticEaseOut(t, p); },
                                  [p](float t)
                                  {
                                      if (t == 0.0f || t == 1.0f)
                                          return t;
                                      return R::expo(-10.0f * t) * R::wave(t, p) + 1.0f;
                                  }});
        withParameters.push_back({"elasticInOut", [p](float t) { return elasticEaseInOut(t, p); },
                                  [p](float t)
                                  {
                                      if (t == 0.0f || t == 1.0f)
                                          return t;
                                      // v runs from -1 to 1 and the halves meet at 0: there the
                                      // sine is sin(-pi / 2) = -1, and both branches give 0.5.
                                      float v = 2.0f * t - 1.0f;
                                      float w = R::wave(v, p);
                                      if (v < 0.0f)
                                          return -0.5f * R::expo(10.0f * v) * w;
                                      return R::expo(-10.0f * v) * w * 0.5f + 1.0f;
                                  }});
    }
    for (float rate : {0.5f, 2.0f, 3.3f})
    {
        withParameters.push_back({"easeIn", [rate](float t) { return easeIn(t, rate); },
                                  [rate](float t) { return powf(t, rate); }});
        withParameters.push_back({"easeOut", [rate](float t) { return easeOut(t, rate); },
                                  [rate](float t) { return powf(t, 1.0f / rate); }});
        withParameters.push_back({"easeInOut", [rate](float t) { return easeInOut(t, rate); },
                                  [rate](float t)
                                  {
                                      float u = 2.0f * t;
                                      if (u < 1.0f)
                                          return 0.5f * powf(u, rate);
                                      // The second half is the first one turned round: at t = 0.75
                                      // with rate 2 it is 1 - 0.5 * 0.5^2 = 0.875, against 0.125
                                      // at t = 0.25.
                                      return 1.0f - 0.5f * powf(2.0f - u, rate);
                                  }});
    }
    withParameters.push_back({"bezier", [](float t) { return bezieratFunction(0.0f, 0.1f, 0.9f, 1.0f, t); },
                              [](float t)
                              {
                                  float r = 1.0f - t;
                                  // Cubes go through powf here, whereas the custom easing check
                                  // multiplies r three times. The two can differ in the last bit,
                                  // so neither form may replace the other.
                                  float first = 0.0f * powf(r, 3.0f);
                                  float second = 3.0f * 0.1f * t * (r * r);
                                  float third = 3.0f * 0.9f * (t * t) * r;
                                  float fourth = 1.0f * powf(t, 3.0f);
                                  return first + second + third + fourth;
                              }});
    std::vector<Curve> all = curves;
    all.insert(all.end(), withParameters.begin(), withParameters.end());
    for (const Curve& curve : all)
    {
        SCOPED_TRACE(curve.name);
        int mismatches = 0;
        // Runs from -0.125 to 1.125 in exact steps of 1/4096. Three mismatches end a curve, which
        // keeps a broken one from flooding the log, and the loop then goes on to the next curve.
        for (int step = -512; step <= 4608 && mismatches < 3; ++step)
        {
            // A grid that also crosses the bounce thresholds and leaves 0..1 on both sides.
            const float t = static_cast<float>(step) / 4096.0f;
            const float actual = curve.actual(t);
            const float expected = curve.reference(t);
            // Two NaNs count as agreement whatever their bits, since sign and payload may vary.
            // They do occur, as in circOut below 0 or powf of a negative time with a fractional
            // rate.
            if (bitsOf(actual) != bitsOf(expected) && !(std::isnan(actual) && std::isnan(expected)))
            {
                ++mismatches;
                ADD_FAILURE() << "t = " << t << ": " << actual << " instead of " << expected;
            }
        }
    }
}

} // namespace
} // namespace tesmo::test
