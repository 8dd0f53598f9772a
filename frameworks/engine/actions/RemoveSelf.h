#pragma once

#include "actions/ActionInstant.h"

namespace tesmo
{

// Removes its target from its parent; with cleanup the node's actions and timers stop too,
// this one included.
class RemoveSelf : public ActionInstant
{
public:
    static RemoveSelf* create(bool cleanup = true);

    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float time) override;

protected:
    RemoveSelf() = default;

private:
    bool _isNeedCleanUp = true;
};

} // namespace tesmo
