#pragma once

#include "actions/ActionInterval.h"

namespace tesmo
{

// Skews its target to angles the short way round. The start skew X is reduced modulo 180,
// skew Y modulo 360 (scripts count on the difference).
class SkewTo : public ActionInterval
{
public:
    static SkewTo* create(float duration, float skewX, float skewY);

    SkewTo* clone() const override;
    // Null: the skew is absolute.
    SkewTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    SkewTo() = default;
    bool initWithDuration(float duration, float skewX, float skewY);

    // The creation angles: where SkewTo ends, what SkewBy adds.
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    float _startSkewX = 0.0f;
    float _startSkewY = 0.0f;
    float _endSkewX = 0.0f;
    float _endSkewY = 0.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
};

} // namespace tesmo
