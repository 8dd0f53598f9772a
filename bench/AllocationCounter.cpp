#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<size_t> g_allocations{0};
}

// The replacements stay out of line: inlined, the compiler would see malloc and
// free meet new and delete.
__attribute__((noinline)) void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

// Objects made with new (std::nothrow) are deleted through the replacement below, so they must
// come from the same heap.
__attribute__((noinline)) void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}

__attribute__((noinline)) void operator delete(void* memory) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

namespace tesmo::bench
{

size_t allocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

} // namespace tesmo::bench
