#pragma once

#include "actions/ActionInterval.h"

namespace tesmo
{

// Hides and shows its target a number of times, each time first hidden, then shown; stop
// gives back the visibility it started with. With 0 blinks the node stays hidden until stop.
class Blink : public ActionInterval
{
public:
    // Null for a negative count.
    static Blink* create(float duration, int blinks);

    Blink* clone() const override;
    // The same blink.
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Blink() = default;

private:
    int _times = 0;
    bool _originalState = false;
};

} // namespace tesmo
