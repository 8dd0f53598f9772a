#pragma once

#include "core/Ref.h"

#include <type_traits>

namespace tesmo::extension
{

// Stores a retained pointer: retains the new value, then releases the old one, so storing the
// value already held is safe.
template<class T>
void setRetained(T*& field, std::type_identity_t<T>* value)
{
    if (field == value)
        return;
    if (value != nullptr)
        value->retain();
    T* old = field;
    field = value;
    if (old != nullptr)
        old->release();
}

} // namespace tesmo::extension
