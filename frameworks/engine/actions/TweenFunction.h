#pragma once

#include <cstddef>

// The easing curves: each maps a normalised time (0 at the start, 1 at the end) to an eased
// progress. Inputs outside 0..1 go through the same formula; nothing is clamped. The results
// are bit-exact across builds, which is why TweenFunction.cpp is compiled without contraction
// into fused multiply-adds and without fast-math.
namespace tesmo::tweenfunc
{

// The curve numbers of the exported animation formats. Any number not listed means SineEaseInOut.
enum class TweenType : int
{
    CustomEasing = -1,
    Linear = 0,
    SineEaseIn,
    SineEaseOut,
    SineEaseInOut,
    QuadEaseIn,
    QuadEaseOut,
    QuadEaseInOut,
    CubicEaseIn,
    CubicEaseOut,
    CubicEaseInOut,
    QuartEaseIn,
    QuartEaseOut,
    QuartEaseInOut,
    QuintEaseIn,
    QuintEaseOut,
    QuintEaseInOut,
    ExpoEaseIn,
    ExpoEaseOut,
    ExpoEaseInOut,
    CircEaseIn,
    CircEaseOut,
    CircEaseInOut,
    ElasticEaseIn,
    ElasticEaseOut,
    ElasticEaseInOut,
    BackEaseIn,
    BackEaseOut,
    BackEaseInOut,
    BounceEaseIn,
    BounceEaseOut,
    BounceEaseInOut,
};

// The period the elastic curves use when none is given.
inline constexpr float kDefaultElasticPeriod = 0.3f;

// The curve of the type at time. The elastic types read params[0] as their period (0.3 when
// there is none); the custom curve reads params[1], [3], [5] and [7] as its control values and
// is linear with fewer than eight values.
float tweenTo(float time, TweenType type, const float* params, std::size_t paramCount);

float linear(float time);

float sineEaseIn(float time);
float sineEaseOut(float time);
float sineEaseInOut(float time);

float quadraticIn(float time);
float quadraticOut(float time);
float quadraticInOut(float time);

float cubicEaseIn(float time);
float cubicEaseOut(float time);
float cubicEaseInOut(float time);

float quartEaseIn(float time);
float quartEaseOut(float time);
float quartEaseInOut(float time);

float quintEaseIn(float time);
float quintEaseOut(float time);
float quintEaseInOut(float time);

// expoEaseIn(1) is 0.999, and expoEaseInOut is 2^-11 off at both ends: the curves were
// always so, and exported animations are tuned to them.
float expoEaseIn(float time);
float expoEaseOut(float time);
float expoEaseInOut(float time);

float circEaseIn(float time);
float circEaseOut(float time);
float circEaseInOut(float time);

// A period of 0 would divide by zero; the in and out curves take it as the default period,
// the in-out curve as 1.5 times that.
float elasticEaseIn(float time, float period);
float elasticEaseOut(float time, float period);
float elasticEaseInOut(float time, float period);

float backEaseIn(float time);
float backEaseOut(float time);
float backEaseInOut(float time);

float bounceTime(float time);
float bounceEaseIn(float time);
float bounceEaseOut(float time);
float bounceEaseInOut(float time);

// The power curves of the rate eases.
float easeIn(float time, float rate);
float easeOut(float time, float rate);
float easeInOut(float time, float rate);

// The one-dimensional cubic Bezier curve through a, b, c, d.
float bezieratFunction(float a, float b, float c, float d, float time);

// The custom curve: linear for null params, else the cubic Bezier of params[1], [3], [5], [7].
float customEase(float time, const float* params);

} // namespace tesmo::tweenfunc
