/*
 * An interval action with no state beyond its duration, which is why clone and reverse need
 * nothing else.
 */
#pragma once

#include "actions/ActionInterval.h"

namespace tesmo
{

// Waits for its duration.
class DelayTime : public ActionInterval
{
public:
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float time) override;

protected:
    DelayTime() = default;
};

} // namespace tesmo
