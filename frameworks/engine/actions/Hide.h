/*
 * Declares an instant action that hides its target; its reverse is a Show, hence the wider return
 * type there.
 */
#pragma once

#include "actions/ActionInstant.h"

namespace tesmo
{

// Makes its target invisible.
class Hide : public ActionInstant
{
public:
    static Hide* create();

    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    Hide() = default;
};

} // namespace tesmo
