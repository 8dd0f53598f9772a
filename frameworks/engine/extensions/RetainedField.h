#pragma once

#include "actions/StrongHolds.h"
#include "core/Ref.h"

#include <type_traits>

namespace tesmo::extension
{

// Points field, holder's hold on a node beside its children, at value: retained, the node before
// let go (so storing the value already held is safe), the link counted and walked for loops of
// holds. A value that is or holds holder is refused with the refusal as log line, and false
// answered: nothing would ever free either.
template<class T>
bool setRetained(const Ref* holder, T*& field, std::type_identity_t<T>* value, const char* refusal)
{
    return StrongHolds::linkOutsideChildren<T>(holder, field, value, refusal);
}

// Lets go of such a hold, as its holder goes away.
template<class T>
void dropRetained(T*& field)
{
    StrongHolds::linkOutsideChildren<T>(nullptr, field, nullptr, "");
}

} // namespace tesmo::extension
