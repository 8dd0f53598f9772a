/*
 * Runs a callable on a fresh pthread with a chosen stack size and joins it before returning.
 * runOnSmallStack() enlarges the request by an overhead that is measured once, with a probe thread
 * started through runOnStackOfSize().
 */
#include "support/SmallStack.h"

#include <pthread.h>

#include <cstdint>
#include <stdexcept>

namespace tesmo::test
{

namespace
{

// An exception must not leave the work: on this thread nothing catches it, and the process would
// terminate.
void* runWork(void* work)
{
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

// How far below its stack's top a thread's first frame lies.
size_t reservedAtTop()
{
    static const size_t reserved = []
    {
        size_t measured = 0;
        runOnStackOfSize(1024 * 1024,
                         [&measured]
                         {
                             pthread_attr_t attributes;
                             void* low = nullptr;
                             size_t size = 0;
                             if (pthread_getattr_np(pthread_self(), &attributes) != 0)
                                 return;
                             // low is the stack's lowest address, so low + size is its top. With
                             // low 0x1000000, size 0x100000 and a frame at 0x10FF000, measured is
                             // 0x1000. If a query fails it stays 0 and nothing is added.
                             if (pthread_attr_getstack(&attributes, &low, &size) == 0)
                                 measured = reinterpret_cast<std::uintptr_t>(low) + size -
                                            reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
                             pthread_attr_destroy(&attributes);
                         });
        return measured;
    }();
    return reserved;
}

} // namespace

void runOnStackOfSize(size_t stackBytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    // Passing the address of work is enough, because the join below outlasts the thread's use of
    // it.
    const int started =
        pthread_create(&thread, &attributes, runWork, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    if (started != 0)
        throw std::runtime_error("runOnSmallStack: cannot start a thread");
    pthread_join(thread, nullptr);
}

void runOnSmallStack(size_t stackBytes, const std::function<void()>& work)
{
    runOnStackOfSize(stackBytes + reservedAtTop(), work);
}

} // namespace tesmo::test
