#pragma once

#include <string>

namespace tesmo::network
{

// Percent-escapes (as %XX of the UTF-8 bytes) every character a URL may not hold: spaces,
// controls, non-ASCII bytes, and " < > \ ^ ` { | }. Characters a URL allows, reserved ones
// included, stay as they are, and so does an escape that is already there ("%2F"); a "%" not
// followed by two hex digits becomes "%25". Escaping an escaped URL changes nothing.
std::string escapeUrlText(const std::string& text);

} // namespace tesmo::network
