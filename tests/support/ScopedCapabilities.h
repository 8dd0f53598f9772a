#pragma once

#include "core/Configuration.h"

namespace tesmo::test
{

// Gives the Configuration other GPU capabilities for one scope and restores the
// ones it had.
class ScopedCapabilities
{
public:
    explicit ScopedCapabilities(const Configuration::Capabilities& capabilities);
    ~ScopedCapabilities();
    ScopedCapabilities(const ScopedCapabilities&) = delete;
    ScopedCapabilities& operator=(const ScopedCapabilities&) = delete;

    // The capabilities in force before, for tests that change one field.
    const Configuration::Capabilities& saved() const { return _saved; }

private:
    Configuration::Capabilities _saved;
};

} // namespace tesmo::test
