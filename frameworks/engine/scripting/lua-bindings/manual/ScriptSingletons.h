#pragma once

namespace tesmo::bindings
{

// What FileUtils.destroyInstance does for scripts. The texture loader reads files through the
// shared file utilities on its own thread, so a script never frees them; they go back to the
// state a new instance starts in (default search path and resolution order, no lookup
// dictionary, empty full-path cache).
void resetFileUtilsFromScript();

} // namespace tesmo::bindings
