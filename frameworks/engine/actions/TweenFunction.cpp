/*
 * Turns linear progress into eased progress with functions that keep no state, so a result depends
 * on the arguments alone. tweenTo picks a curve by its type and hands it the time, plus a period
 * or control values taken from params; the curves can equally be called directly. The in-out
 * curves join two halves that meet at 0.5, apart from the small gap of the exponential one.
 */
#include "actions/TweenFunction.h"

#include "actions/ActionParameter.h"

#include <cmath>

// Every step is written out in the order and precision the curves were defined with: powers
// as repeated multiplication, single precision unless a step says double. Built with
// -ffp-contract=off, so no multiply and add fuse into one rounding.
namespace tesmo::tweenfunc
{

namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// With this overshoot backEaseIn dips to about -0.1 near time 0.42 before it climbs. The second
// constant must stay exactly one larger, so that the two weights leave 1 at time 1.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootPlusOne = 2.70158f;

float twoToThe(float exponent)
{
    return powf(2.0f, exponent);
}

// A period of 0, or one that would make the wave no number (a file's or a timeline's), is the default.
float elasticPeriodOrDefault(float period)
{
    return period == 0.0f || !ActionParameter::usablePeriod(period) ? kDefaultElasticPeriod : period;
}

// sin((time - period/4) * 2 * pi / period): the oscillation of the elastic curves.
float elasticWave(float time, float period)
{
    return sinf((time - period / 4.0f) * 2.0f * kPi / period);
}

// One arc of the bounce: 7.5625 v^2 + c.
float bounceArc(float v, float c)
{
    return 7.5625f * v * v + c;
}

} // namespace

float linear(float time)
{
    return time;
}

float sineEaseIn(float time)
{
    return 1.0f - cosf(time * kHalfPi);
}

float sineEaseOut(float time)
{
    return sinf(time * kHalfPi);
}

float sineEaseInOut(float time)
{
    // At time 0.5 the cosine is 0, which gives -0.5 * (0 - 1) = 0.5.
    return -0.5f * (cosf(kPi * time) - 1.0f);
}

float quadraticIn(float time)
{
    return time * time;
}

float quadraticOut(float time)
{
    return -time * (time - 2.0f);
}

float quadraticInOut(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * u * u;
    // At u = 1 this is -0.5 * (0 - 1) = 0.5, where the first half ends; at u = 2 it is -0.5 * (-1
    // - 1) = 1.
    return -0.5f * ((u - 1.0f) * (u - 3.0f) - 1.0f);
}

float cubicEaseIn(float time)
{
    return time * time * time;
}

float cubicEaseOut(float time)
{
    // v runs from -1 to 0, which puts the steep part of the cubic at the start: time 0.5 gives
    // -0.125 + 1 = 0.875.
    const float v = time - 1.0f;
    return v * v * v + 1.0f;
}

float cubicEaseInOut(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * (u * u * u);
    // v runs from -1 to 0 over the second half; at u = 1 the result is 0.5 * (-1 + 2) = 0.5, so
    // the halves join.
    const float v = u - 2.0f;
    return 0.5f * (v * v * v + 2.0f);
}

float quartEaseIn(float time)
{
    return time * time * time * time;
}

float quartEaseOut(float time)
{
    const float v = time - 1.0f;
    // An even power loses the sign of v, so the whole term is negated instead: time 0.5 gives
    // -(0.0625 - 1) = 0.9375.
    return -(v * v * v * v - 1.0f);
}

float quartEaseInOut(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * (u * u * u * u);
    const float v = u - 2.0f;
    return -0.5f * (v * v * v * v - 2.0f);
}

float quintEaseIn(float time)
{
    return time * time * time * time * time;
}

float quintEaseOut(float time)
{
    const float v = time - 1.0f;
    return v * v * v * v * v + 1.0f;
}

float quintEaseInOut(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * (u * u * u * u * u);
    const float v = u - 2.0f;
    return 0.5f * (v * v * v * v * v + 2.0f);
}

float expoEaseIn(float time)
{
    // Without this test the start would be 2^-10 - 0.001, slightly below 0.
    if (time == 0.0f)
        return 0.0f;
    return twoToThe(10.0f * (time - 1.0f)) - 0.001f;
}

float expoEaseOut(float time)
{
    // The formula alone would end at 1 - 2^-10, about 0.999.
    if (time == 1.0f)
        return 1.0f;
    return 1.0f - twoToThe(-10.0f * time);
}

float expoEaseInOut(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * twoToThe(10.0f * (u - 1.0f));
    return 0.5f * (2.0f - twoToThe(-10.0f * (u - 1.0f)));
}

float circEaseIn(float time)
{
    // Time has to stay within -1..1; beyond that the radicand is negative and the root is not a
    // number. The root is taken in double and rounded to float once, at the end, while circEaseOut
    // works in float throughout. Making them alike could change the last bits of the results.
    const float radicand = 1.0f - time * time;
    return static_cast<float>(-(std::sqrt(static_cast<double>(radicand)) - 1.0));
}

float circEaseOut(float time)
{
    const float v = time - 1.0f;
    return sqrtf(1.0f - v * v);
}

float circEaseInOut(float time)
{
    const float u = time * 2.0f;
    if (u < 1.0f)
    {
        const float radicand = 1.0f - u * u;
        return static_cast<float>(-0.5 * (std::sqrt(static_cast<double>(radicand)) - 1.0));
    }
    const float v = u - 2.0f;
    const float radicand = 1.0f - v * v;
    return static_cast<float>(0.5 * (std::sqrt(static_cast<double>(radicand)) + 1.0));
}

float elasticEaseIn(float time, float period)
{
    // Both ends are returned as they are, since the wave does not vanish there: at time 0 with
    // period 0.3 the formula would give about -0.0005.
    if (time == 0.0f || time == 1.0f)
        return time;
    const float p = elasticPeriodOrDefault(period);
    const float v = time - 1.0f;
    return -(twoToThe(10.0f * v) * elasticWave(v, p));
}

float elasticEaseOut(float time, float period)
{
    if (time == 0.0f || time == 1.0f)
        return time;
    const float p = elasticPeriodOrDefault(period);
    return twoToThe(-10.0f * time) * elasticWave(time, p) + 1.0f;
}

float elasticEaseInOut(float time, float period)
{
    if (time == 0.0f || time == 1.0f)
        return time;
    // v runs from -1 to 1, so its sign tells the halves apart. At v = 0 the wave is sin(-pi/2) =
    // -1, and the second half starts at -0.5 + 1 = 0.5.
    const float v = time * 2.0f - 1.0f;
    const float p = period == 0.0f || !ActionParameter::usablePeriod(period) ? kDefaultElasticPeriod * 1.5f : period;
    const float w = elasticWave(v, p);
    if (v < 0.0f)
        return -0.5f * twoToThe(10.0f * v) * w;
    return twoToThe(-10.0f * v) * w * 0.5f + 1.0f;
}

float backEaseIn(float time)
{
    return time * time * (kBackOvershootPlusOne * time - kBackOvershoot);
}

float backEaseOut(float time)
{
    const float v = time - 1.0f;
    return v * v * (kBackOvershootPlusOne * v + kBackOvershoot) + 1.0f;
}

float backEaseInOut(float time)
{
    // Each half is scaled by 0.5, which would also halve the overshoot; the larger s, about 2.595,
    // keeps the dip near -0.1.
    const float s = kBackOvershoot * 1.525f;
    const float sPlusOne = s + 1.0f;
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * u * u * (sPlusOne * u - s);
    const float v = u - 2.0f;
    return 0.5f * v * v * (sPlusOne * v + s) + 1.0f;
}

float bounceTime(float time)
{
    // The thresholds are compared in double, the arcs computed in float.
    const double wide = time;
    // Each later arc subtracts its own centre, so v is 0 at its lowest point and c is the height
    // there. The second arc is centred on 1.5 / 2.75 and reaches 0.1818 to either side, so it
    // falls from 1 to 0.75 and returns to 1.
    if (wide < 1.0 / 2.75)
        return bounceArc(time, 0.0f);
    if (wide < 2.0 / 2.75)
        return bounceArc(time - 0.54545456f, 0.75f);
    if (wide < 2.5 / 2.75)
        return bounceArc(time - 0.8181818f, 0.9375f);
    return bounceArc(time - 0.95454544f, 0.984375f);
}

float bounceEaseIn(float time)
{
    // Mirrored in both time and value, so the small bounces come first.
    return 1.0f - bounceTime(1.0f - time);
}

float bounceEaseOut(float time)
{
    return bounceTime(time);
}

float bounceEaseInOut(float time)
{
    // Each half runs a whole bounce at half height: time 0.25 gives (1 - bounceTime(0.5)) * 0.5 =
    // (1 - 0.765625) * 0.5, about 0.117.
    if (time < 0.5f)
        return (1.0f - bounceTime(1.0f - time * 2.0f)) * 0.5f;
    return bounceTime(time * 2.0f - 1.0f) * 0.5f + 0.5f;
}

float easeIn(float time, float rate)
{
    return powf(time, rate);
}

float easeOut(float time, float rate)
{
    // This undoes easeIn with the same rate: at rate 2, 0.25 becomes 0.5 here and 0.5 becomes 0.25
    // there. The rate must not be 0.
    return powf(time, 1.0f / rate);
}

float easeInOut(float time, float rate)
{
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * powf(u, rate);
    // The first half turned about its end point; at u = 1 both formulas give 0.5.
    return 1.0f - 0.5f * powf(2.0f - u, rate);
}

float bezieratFunction(float a, float b, float c, float d, float time)
{
    // Time 0 gives a and time 1 gives d, while b and c only pull the curve between them. The cubes
    // use powf where customEase multiplies, so the two may differ in the last bits.
    const float r = 1.0f - time;
    return a * powf(r, 3.0f) + 3.0f * b * time * (r * r) + 3.0f * c * (time * time) * r +
           d * powf(time, 3.0f);
}

float customEase(float time, const float* params)
{
    // Control values from a file (elements 1, 3, 5 and 7; the others are never read) that are no
    // numbers, or too large to weigh, leave the time as it is.
    constexpr float kLargest = ActionParameter::kLargestControlValue;
    // Both comparisons are false for not-a-number, so it is refused without a test of its own.
    const auto usable = [](float value) { return value >= -kLargest && value <= kLargest; };
    if (params == nullptr || !usable(params[1]) || !usable(params[3]) || !usable(params[5]) || !usable(params[7]))
        return time;
    const float r = 1.0f - time;
    return params[1] * (r * r * r) + 3.0f * params[3] * time * (r * r) + 3.0f * params[5] * (time * time) * r +
           params[7] * (time * time * time);
}

float tweenTo(float time, TweenType type, const float* params, std::size_t paramCount)
{
    const bool hasPeriod = params != nullptr && paramCount >= 1;
    const float period = hasPeriod ? params[0] : kDefaultElasticPeriod;
    switch (type)
    {
    case TweenType::CustomEasing:
        // customEase is not told the count, so an array too short to reach params[7] has to be
        // held back here.
        return customEase(time, paramCount >= 8 ? params : nullptr);
    case TweenType::Linear:
        return linear(time);
    case TweenType::SineEaseIn:
        return sineEaseIn(time);
    case TweenType::SineEaseOut:
        return sineEaseOut(time);
    case TweenType::SineEaseInOut:
        return sineEaseInOut(time);
    case TweenType::QuadEaseIn:
        return quadraticIn(time);
    case TweenType::QuadEaseOut:
        return quadraticOut(time);
    case TweenType::QuadEaseInOut:
        return quadraticInOut(time);
    case TweenType::CubicEaseIn:
        return cubicEaseIn(time);
    case TweenType::CubicEaseOut:
        return cubicEaseOut(time);
    case TweenType::CubicEaseInOut:
        return cubicEaseInOut(time);
    case TweenType::QuartEaseIn:
        return quartEaseIn(time);
    case TweenType::QuartEaseOut:
        return quartEaseOut(time);
    case TweenType::QuartEaseInOut:
        return quartEaseInOut(time);
    case TweenType::QuintEaseIn:
        return quintEaseIn(time);
    case TweenType::QuintEaseOut:
        return quintEaseOut(time);
    case TweenType::QuintEaseInOut:
        return quintEaseInOut(time);
    case TweenType::ExpoEaseIn:
        return expoEaseIn(time);
    case TweenType::ExpoEaseOut:
        return expoEaseOut(time);
    case TweenType::ExpoEaseInOut:
        return expoEaseInOut(time);
    case TweenType::CircEaseIn:
        return circEaseIn(time);
    case TweenType::CircEaseOut:
        return circEaseOut(time);
    case TweenType::CircEaseInOut:
        return circEaseInOut(time);
    case TweenType::ElasticEaseIn:
        return elasticEaseIn(time, period);
    case TweenType::ElasticEaseOut:
        return elasticEaseOut(time, period);
    case TweenType::ElasticEaseInOut:
        return elasticEaseInOut(time, period);
    case TweenType::BackEaseIn:
        return backEaseIn(time);
    case TweenType::BackEaseOut:
        return backEaseOut(time);
    case TweenType::BackEaseInOut:
        return backEaseInOut(time);
    case TweenType::BounceEaseIn:
        return bounceEaseIn(time);
    case TweenType::BounceEaseOut:
        return bounceEaseOut(time);
    case TweenType::BounceEaseInOut:
        return bounceEaseInOut(time);
    }
    // Reached by numbers outside the enumeration. With no default case in the switch, a compiler
    // can still warn about an enumerator that was left out.
    return sineEaseInOut(time);
}

} // namespace tesmo::tweenfunc
