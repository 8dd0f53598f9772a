/*
 * Fills the surface settings from environment variables, checking each side on its own so that one
 * bad value does not discard the other.
 */
#include "platform/linux/SurfaceSettings.h"

#include "core/Log.h"
#include "platform/linux/EnvironmentSettings.h"

#include <optional>

namespace tesmo::platform
{

namespace
{

int readSide(const char* name, int fallback)
{
    std::optional<long> value = readIntegerSetting(name);
    if (!value)
        return fallback;
    // The range is tested while the value is still a long, so the later cast to int cannot change
    // it. 0 or 16385 is logged and replaced by the fallback.
    if (*value < 1 || *value > SurfaceSettings::kMaxSide)
    {
        log("%s=%ld is outside 1..%d; using %d", name, *value, SurfaceSettings::kMaxSide, fallback);
        return fallback;
    }
    return static_cast<int>(*value);
}

} // namespace

SurfaceSettings SurfaceSettings::fromEnvironment()
{
    SurfaceSettings settings;
    settings.window = readFlagSetting("TESMO_WINDOW", false);
    settings.width = readSide("TESMO_WINDOW_WIDTH", kDefaultWidth);
    settings.height = readSide("TESMO_WINDOW_HEIGHT", kDefaultHeight);
    return settings;
}

} // namespace tesmo::platform
