#include "support/SmallStack.h"

#include <pthread.h>

#include <stdexcept>

namespace tesmo::test
{

namespace
{

void* runWork(void* work)
{
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

} // namespace

void runOnSmallStack(size_t stackBytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, runWork, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    if (started != 0)
        throw std::runtime_error("runOnSmallStack: cannot start a thread");
    pthread_join(thread, nullptr);
}

} // namespace tesmo::test
