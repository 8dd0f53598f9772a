/*
 * Swaps the shared Configuration's capabilities on construction and puts the saved copy back on
 * destruction, so nested scopes must end innermost first.
 */
#include "support/ScopedCapabilities.h"

namespace tesmo::test
{

ScopedCapabilities::ScopedCapabilities(const Configuration::Capabilities& capabilities)
    : _saved(Configuration::getInstance()->getCapabilities())
{
    Configuration::getInstance()->setCapabilitiesForTesting(capabilities);
}

ScopedCapabilities::~ScopedCapabilities()
{
    Configuration::getInstance()->setCapabilitiesForTesting(_saved);
}

} // namespace tesmo::test
