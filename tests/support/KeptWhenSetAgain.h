#pragma once

#include <gtest/gtest.h>

namespace tesmo::test
{

// Gives a holder, through `set`, an object that only the caller holds, lets the caller's hold go
// and gives the holder the same object again: a holder that takes its new hold before letting the
// old one go keeps the object, held once.
template<class Object, class Set>
void expectKeptWhenSetAgain(Object* object, const Set& set)
{
    set(object);
    object->release();
    set(object);
    EXPECT_EQ(object->getReferenceCount(), 1u);
}

} // namespace tesmo::test
