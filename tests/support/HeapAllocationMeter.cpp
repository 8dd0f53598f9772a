/*
 * Counts allocation sizes through a malloc hook that stays installed for the life of the process
 * and adds to one counter while a measurement runs on the thread that started it. Flag, counter
 * and thread id are globals, so two meters cannot measure at once.
 */
#include "support/HeapAllocationMeter.h"

#include <atomic>
#include <mutex>
#include <thread>

extern "C"
{
    // The sanitizer runtime's hooks; absent in a build without it.
    int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                  void (*free_hook)(const volatile void*))
        __attribute__((weak));
    size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
}

namespace tesmo::test
{

namespace
{

std::atomic<bool> s_measuring{false};
std::atomic<size_t> s_bytes{0};
std::atomic<std::thread::id> s_measuredThread;

void onMalloc(const volatile void*, size_t size)
{
    if (s_measuring.load(std::memory_order_acquire) && std::this_thread::get_id() == s_measuredThread)
        s_bytes.fetch_add(size, std::memory_order_relaxed);
}

void onFree(const volatile void*) {}

bool installHooks()
{
    // One install per process, since registering onMalloc twice could count each allocation twice.
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once,
                   []
                   {
                       // An undefined weak function has a null address, so this test must come
                       // before the call.
                       installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                   __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
                   });
    return installed;
}

} // namespace

bool HeapAllocationMeter::isAvailable()
{
    return installHooks();
}

void HeapAllocationMeter::start()
{
    installHooks();
    s_measuredThread = std::this_thread::get_id();
    s_bytes = 0;
    // Stored last with release order: a hook that sees the flag set also sees the new thread id
    // and the zeroed counter.
    s_measuring.store(true, std::memory_order_release);
}

size_t HeapAllocationMeter::bytesInUse()
{
    return __sanitizer_get_current_allocated_bytes != nullptr ? __sanitizer_get_current_allocated_bytes() : 0;
}

size_t HeapAllocationMeter::stop()
{
    s_measuring.store(false, std::memory_order_release);
    return s_bytes.load();
}

} // namespace tesmo::test
