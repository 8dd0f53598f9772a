#pragma once

#include "actions/ActionInterval.h"

namespace tesmo
{

class ProgressTimer;

// Moves a progress timer's percentage from where it stands at each start to a given value.
// On any other node it runs its duration and changes nothing.
class ProgressTo : public ActionInterval
{
public:
    static ProgressTo* create(float duration, float percent);

    ProgressTo* clone() const override;
    // None: the start is only known when the action starts.
    ProgressTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ProgressTo() = default;
    bool initWithDuration(float duration, float percent);

private:
    float _to = 0.0f;
    float _from = 0.0f;
    ProgressTimer* _timer = nullptr;
};

} // namespace tesmo
