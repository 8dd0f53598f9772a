#pragma once

namespace tesmo
{

// The engine's name and version as the console and the configuration report it.
const char* tesmoVersion();

} // namespace tesmo
