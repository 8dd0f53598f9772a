#pragma once

#include <unistd.h>

namespace tesmo
{

// Owns a file descriptor and closes it when the scope ends; a negative one (a failed open) is
// held as it is and never closed.
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor(int descriptor) : _descriptor(descriptor) {}
    ~ScopedDescriptor()
    {
        if (_descriptor >= 0)
            ::close(_descriptor);
    }
    ScopedDescriptor(const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
    int get() const { return _descriptor; }

private:
    int _descriptor;
};

} // namespace tesmo
