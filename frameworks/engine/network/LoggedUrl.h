#pragma once

#include <string>

namespace tesmo::network
{

// A URL as log lines show it: scheme, host (with its port) and path only. Everything before the
// last "@" after the scheme (user names and passwords, however malformed the address), and
// everything from a query, a fragment or a parameter ("?", "#", "&", ";") on, where tokens live,
// is left out (all after the scheme when such a mark comes before the "@"); characters a URL may
// not hold are escaped, so the text stays on one line; at most 200 bytes.
std::string loggableUrl(const std::string& url);

} // namespace tesmo::network
