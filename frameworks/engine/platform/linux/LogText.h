#pragma once

// The log's text moved to core, where the log itself makes every line safe; this name stays for
// code written against the old place.
#include "core/LogText.h"

namespace tesmo::platform
{
using tesmo::printableLogText;
} // namespace tesmo::platform
