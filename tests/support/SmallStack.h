#pragma once

#include <cstddef>
#include <functional>

namespace tesmo::test
{

// Runs work on a thread of its own with a stack of stackBytes and waits for it to return. A
// recursion as deep as some data overflows there at a depth the test can build quickly, where the
// main thread's stack would need a structure far too large for a test. The thread's stack is made
// larger by what the C library keeps at its top (thread-local storage, of which a sanitizer may
// take most of a megabyte), so that the work has stackBytes to itself, as a phone's main thread.
void runOnSmallStack(size_t stackBytes, const std::function<void()>& work);

// The same on a thread whose stack is of stackBytes in all, what the C library keeps included.
void runOnStackOfSize(size_t stackBytes, const std::function<void()>& work);

} // namespace tesmo::test
