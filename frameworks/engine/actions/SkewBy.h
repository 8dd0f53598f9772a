#pragma once

#include "actions/SkewTo.h"

namespace tesmo
{

// Skews its target by angles, from its reduced start skew.
class SkewBy : public SkewTo
{
public:
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);

    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    SkewBy() = default;
};

} // namespace tesmo
