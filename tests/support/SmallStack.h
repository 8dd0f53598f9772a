#pragma once

#include <cstddef>
#include <functional>

namespace tesmo::test
{

// Runs work on a thread of its own with a stack of stackBytes and waits for it to return. A
// recursion as deep as some data overflows there at a depth the test can build quickly, where the
// main thread's stack would need a structure far too large for a test.
void runOnSmallStack(size_t stackBytes, const std::function<void()>& work);

} // namespace tesmo::test
