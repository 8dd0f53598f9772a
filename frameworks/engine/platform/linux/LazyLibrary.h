#pragma once

#include <atomic>
#include <mutex>

namespace tesmo::platform
{

// A shared library the program opens when it first needs one of its functions rather than at
// start, so that a run never needing it never maps it (with the libraries it needs in turn).
// Safe from any thread. Instances live as long as the program (the library is never closed).
class LazyLibrary
{
public:
    explicit LazyLibrary(const char* fileName) : fileName_(fileName) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Opens the library on the first call; false, logged once, when it cannot be opened.
    bool load();

    // Whether a call has opened it.
    bool isLoaded() const { return handle_.load() != nullptr; }

    // The library's function of that name, opening it first; null when it cannot be opened or has
    // no such function.
    void* function(const char* name);

    const char* getFileName() const { return fileName_; }

private:
    const char* fileName_;
    std::once_flag loadOnce_;
    std::atomic<void*> handle_{nullptr};
};

} // namespace tesmo::platform

// Opens a forwarding function: `target` is the library's function of that name as the given type,
// looked up by the first call and kept (null when the library or the function is missing).
#define TESMO_LAZY_TARGET(library, name, type)                                                               \
    static const auto target = reinterpret_cast<type>((library).function(#name))
