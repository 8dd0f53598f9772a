#pragma once

#include "actions/ActionInstant.h"

namespace tesmo
{

// Makes the next grid action starts on a NodeGrid take over its active grid's deformation:
// adds its count to the grid's reuse counter, saturating. On any other node it does nothing, and
// says so.
class ReuseGrid : public ActionInstant
{
public:
    static ReuseGrid* create(int times);
    ReuseGrid* clone() const override;
    ReuseGrid* reverse() const override;
    void startWithTarget(Node* target) override;

    int getTimes() const { return _times; }

protected:
    explicit ReuseGrid(int times) : _times(times) {}

private:
    int _times;
};

} // namespace tesmo
