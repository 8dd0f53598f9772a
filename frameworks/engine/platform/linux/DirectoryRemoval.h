#pragma once

#include <string>

namespace tesmo
{
namespace DirectoryRemoval
{

// Removes the entry at the path and, for a folder, everything inside it, without ever following
// a symbolic link: a link, at the path or anywhere below it, is removed itself and what it
// points to stays untouched. True when nothing is left at the path (also when nothing was
// there); false when something could not be removed or the tree is nested deeper than 256.
bool removeTree(const std::string& path);

} // namespace DirectoryRemoval
} // namespace tesmo
