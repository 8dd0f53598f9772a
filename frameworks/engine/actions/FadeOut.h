#pragma once

#include "actions/ReversibleFade.h"

namespace tesmo
{

// Fades its target out: to the start opacity of its partner when one is set, else to
// 0. Its reverse fades the other way back to where this one started.
class FadeOut : public ReversibleFade
{
public:
    static FadeOut* create(float duration);

    // Without the partner.
    FadeOut* clone() const override;
    FadeTo* reverse() const override;

protected:
    FadeOut() : ReversibleFade(0) {}
};

} // namespace tesmo
