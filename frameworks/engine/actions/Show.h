/*
 * Declares the instant that shows a node; reverse returns the base type because the opposite
 * action is another class.
 */
#pragma once

#include "actions/ActionInstant.h"

namespace tesmo
{

// Makes its target visible.
class Show : public ActionInstant
{
public:
    static Show* create();

    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    Show() = default;
};

} // namespace tesmo
