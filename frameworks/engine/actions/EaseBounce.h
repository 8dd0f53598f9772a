#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// The common base of the bounce eases; it adds nothing of its own.
class EaseBounce : public ActionEase
{
protected:
    EaseBounce() = default;
};

} // namespace tesmo
