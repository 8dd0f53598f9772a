#pragma once

#include <string>
#include <vector>

namespace tesmo
{

class Node;

// The smallest power of two not below x, for x from 1 to 2^30; 0 for anything else (0, negative
// numbers, and numbers whose power of two would not fit).
int ccNextPOT(int x);

namespace utils
{

// Every node that Node::enumerateChildren reports for the pattern, in the order
// reported; not retained.
std::vector<Node*> findChildren(const Node& node, const std::string& pattern);

} // namespace utils

} // namespace tesmo
