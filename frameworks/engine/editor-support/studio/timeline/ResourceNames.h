#pragma once

#include <string>

namespace studio::timeline
{

// prefix + name when a node-tree file may name it: node-tree files come with hot updates, so an
// absolute name, or one whose ".." leaves the resource roots and the writable folders, gives ""
// with a log line naming what asked (a name that resolves to no file is passed on, to fail
// as a missing file does).
std::string allowedResourcePath(const std::string& prefix, const std::string& name, const char* what);

// The directory part of a file name up to and including its last '/'; "" when it has none.
std::string directoryOf(const std::string& fileName);

} // namespace studio::timeline
