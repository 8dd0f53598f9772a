#pragma once

#include "actions/ActionInterval.h"

#include <cstdint>

namespace tesmo
{

class ReversibleFade;

// Fades its target's opacity to a value.
class FadeTo : public ActionInterval
{
public:
    static FadeTo* create(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    // Null: the opacity is absolute.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    FadeTo() = default;
    bool initWithDuration(float duration, uint8_t opacity);

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;

    // A fade in or out reads its partner's start opacity.
    friend class ReversibleFade;
};

} // namespace tesmo
