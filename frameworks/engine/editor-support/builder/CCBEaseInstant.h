#pragma once

#include "actions/ActionEase.h"

namespace builder
{

// Snaps its inner action to the end state at the first step and holds it there for the inner
// action's duration.
class CCBEaseInstant : public tesmo::ActionEase
{
public:
    // Null without an inner action.
    static CCBEaseInstant* create(tesmo::ActionInterval* action);

    ~CCBEaseInstant() override = default;
    // Wraps a copy of the inner action: two wrappers never drive one inner action.
    CCBEaseInstant* clone() const override;
    CCBEaseInstant* reverse() const override;
    void update(float time) override;

protected:
    CCBEaseInstant() = default;
};

} // namespace builder
