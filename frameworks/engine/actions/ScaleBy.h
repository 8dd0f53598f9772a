#pragma once

#include "actions/ScaleTo.h"

namespace tesmo
{

// Scales its target by factors on X, Y and Z.
class ScaleBy : public ScaleTo
{
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    static ScaleBy* create(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleBy* clone() const override;
    // The inverted factors; null when a factor is 0, which has no inverse.
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
};

} // namespace tesmo
