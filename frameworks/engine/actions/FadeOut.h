#pragma once

#include "actions/FadeTo.h"

namespace tesmo
{

// Fades its target out: to the start opacity of its partner when one is set, else to
// 0. Its reverse fades the other way back to where this one started.
class FadeOut : public FadeTo
{
public:
    static FadeOut* create(float duration);

    ~FadeOut() override;

    // Held until replaced or until this action dies.
    void setReverseAction(FadeTo* partner);

    // Without the partner.
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeOut() = default;

private:
    FadeTo* _reverseAction = nullptr;
};

} // namespace tesmo
