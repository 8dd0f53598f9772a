#pragma once

#include "effects/TransitionSplitCols.h"

namespace tesmo
{

// The split-columns transition with three rows.
class TransitionSplitRows : public TransitionSplitCols
{
public:
    static TransitionSplitRows* create(float duration, Scene* scene);

    ActionInterval* action() override;

protected:
    TransitionSplitRows() = default;
    ~TransitionSplitRows() override = default;
};

} // namespace tesmo
