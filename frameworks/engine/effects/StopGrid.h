#pragma once

#include "actions/ActionInstant.h"

namespace tesmo
{

// Switches off the active grid of the NodeGrid it starts on; on any other node it does nothing,
// and says so.
class StopGrid : public ActionInstant
{
public:
    static StopGrid* create();
    StopGrid* clone() const override;
    StopGrid* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    StopGrid() = default;
};

} // namespace tesmo
