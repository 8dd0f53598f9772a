/*
 * Looks up one key of a bridged dictionary through nativeEntry and converts the entry to the
 * requested type.
 */
#include "proj.ios_mac/sharefiles/BridgeArguments.h"

using tesmo::platform::NativeDictionary;
using tesmo::platform::nativeEntry;

namespace BridgeArguments
{

// Tells a missing key from a real "" or 0, which the readers below cannot do.
bool has(const NativeDictionary& arguments, const std::string& key)
{
    return !nativeEntry(&arguments, key).isNull();
}

std::string text(const NativeDictionary& arguments, const std::string& key)
{
    return nativeEntry(&arguments, key).stringValue();
}

int32_t integer(const NativeDictionary& arguments, const std::string& key)
{
    return nativeEntry(&arguments, key).intValue();
}

double real(const NativeDictionary& arguments, const std::string& key)
{
    return nativeEntry(&arguments, key).doubleValue();
}

} // namespace BridgeArguments
