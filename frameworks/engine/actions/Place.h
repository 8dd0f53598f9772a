#pragma once

#include "actions/ActionInstant.h"
#include "core/math/Vec2.h"

namespace tesmo
{

// Puts its target at a position.
class Place : public ActionInstant
{
public:
    static Place* create(const Vec2& position);

    Place* clone() const override;
    Place* reverse() const override;
    void update(float time) override;

protected:
    Place() = default;

private:
    Vec2 _position;
};

} // namespace tesmo
