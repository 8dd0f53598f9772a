#pragma once

#include <optional>
#include <string>

// Settings of a deployment that belong neither in the repository nor in the binary: keys the
// services assigned and the addresses of the game's servers. Each is read from the environment
// variable of its name, else from the settings file that TESMO_DEPLOYMENT_SETTINGS names, which
// holds "NAME=value" lines ("#" starts a comment line). Values are never logged.
namespace tesmo::platform
{

// The environment variable that names the settings file.
inline constexpr const char* kDeploymentSettingsFileVariable = "TESMO_DEPLOYMENT_SETTINGS";

// Largest settings file read; a larger one is ignored (logged).
inline constexpr size_t kMaxDeploymentSettingsBytes = 64 * 1024;

// The setting's value, or nothing when it is set nowhere or empty.
std::optional<std::string> readDeploymentSetting(const char* name);

// The value of the first "NAME=value" line for the name in a settings file's text; blanks around
// the name and the value are dropped, and an empty value counts as absent.
std::optional<std::string> findDeploymentSetting(const std::string& fileText, const std::string& name);

} // namespace tesmo::platform
