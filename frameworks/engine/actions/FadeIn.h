#pragma once

#include "actions/FadeTo.h"

namespace tesmo
{

// Fades its target in: to the start opacity of its partner when one is set, else to
// 255. Its reverse fades the other way back to where this one started.
class FadeIn : public FadeTo
{
public:
    static FadeIn* create(float duration);

    ~FadeIn() override;

    // Held until replaced or until this action dies.
    void setReverseAction(FadeTo* partner);

    // Without the partner.
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeIn() = default;

private:
    FadeTo* _reverseAction = nullptr;
};

} // namespace tesmo
