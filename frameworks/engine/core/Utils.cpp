#include "core/Utils.h"

#include "core/Node.h"

#include <cstdint>

namespace tesmo
{

int ccNextPOT(int x)
{
    constexpr int kLargestPowerOfTwo = 1 << 30;
    if (x <= 0 || x > kLargestPowerOfTwo)
    {
        return 0;
    }
    // Smear the highest set bit of x - 1 into every lower bit, then step to the next power.
    std::uint32_t value = static_cast<std::uint32_t>(x) - 1;
    value |= value >> 1;
    value |= value >> 2;
    value |= value >> 4;
    value |= value >> 8;
    value |= value >> 16;
    return static_cast<int>(value + 1);
}

namespace utils
{

std::vector<Node*> findChildren(const Node& node, const std::string& pattern)
{
    std::vector<Node*> found;
    node.enumerateChildren(pattern,
                           [&found](Node* child)
                           {
                               found.push_back(child);
                               return false;
                           });
    return found;
}

} // namespace utils

} // namespace tesmo
