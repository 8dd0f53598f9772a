#pragma once

// UTF-8 decoding moved to core, which the log needs it in; this name stays for code written
// against the old place.
#include "core/Utf8Decoding.h"

namespace tesmo::platform
{
using tesmo::decodeUtf8At;
using tesmo::kReplacementCharacter;
} // namespace tesmo::platform
