#pragma once

#include "actions/ReversibleFade.h"

namespace tesmo
{

// Fades its target in: to the start opacity of its partner when one is set, else to
// 255. Its reverse fades the other way back to where this one started.
class FadeIn : public ReversibleFade
{
public:
    static FadeIn* create(float duration);

    // Without the partner.
    FadeIn* clone() const override;
    FadeTo* reverse() const override;

protected:
    FadeIn() : ReversibleFade(255) {}
};

} // namespace tesmo
