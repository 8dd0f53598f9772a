#pragma once

#include <string>

// What every libcurl user of the engine shares: one global initialisation and the rule of
// which URLs may be fetched at all.
namespace tesmo::network::CurlSetup
{

// Initialises libcurl once per process; safe from any thread. False when it failed (logged
// once); transfers then fail too.
bool ensureGlobalInit();

// True for an absolute http or https URL (scheme in any case, something after "//"); the
// engine fetches nothing else.
bool isHttpUrl(const std::string& url);

// True when the URL's scheme is https (any case).
bool isHttpsUrl(const std::string& url);

// The deployment setting that names the authorities (a PEM file) the HTTP client and the
// WebSocket trust instead of the system's store.
inline constexpr const char* kCaBundleSetting = "TESMO_CA_BUNDLE";

// That setting's value, empty for the system's store. Read at each call.
std::string caBundlePath();

} // namespace tesmo::network::CurlSetup
