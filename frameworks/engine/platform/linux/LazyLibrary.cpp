#include "platform/linux/LazyLibrary.h"

#include "core/Log.h"

#include <dlfcn.h>

namespace tesmo::platform
{

bool LazyLibrary::load()
{
    std::call_once(loadOnce_,
                   [this]
                   {
                       // Local: nothing else in the program is to bind to it by accident.
                       void* handle = ::dlopen(fileName_, RTLD_NOW | RTLD_LOCAL);
                       if (handle == nullptr)
                           log("Cannot open %s: %s", fileName_, ::dlerror());
                       handle_.store(handle);
                   });
    return isLoaded();
}

void* LazyLibrary::function(const char* name)
{
    if (!load())
        return nullptr;
    return ::dlsym(handle_.load(), name);
}

} // namespace tesmo::platform
