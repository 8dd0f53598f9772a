#pragma once

#include <string>

namespace tesmo::network
{

// A URL as log lines show it: scheme, host (with its port) and path only. User names,
// passwords, queries and fragments, where tokens live, are left out; characters a URL may not
// hold are escaped, so the text stays on one line; at most 200 bytes.
std::string loggableUrl(const std::string& url);

} // namespace tesmo::network
