#pragma once

#include "actions/ActionInterval.h"
#include "core/Colors.h"

#include <cstdint>

namespace tesmo
{

// Tints its target to a colour.
class TintTo : public ActionInterval
{
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);

    TintTo* clone() const override;
    // Null: the colour is absolute.
    TintTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TintTo() = default;

private:
    Color3B _to;
    Color3B _from;
};

} // namespace tesmo
