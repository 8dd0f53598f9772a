#pragma once

#include <string>

namespace tesmo::test
{

// " a0=\"0\" a1=\"1\" …": `count` distinct attributes for a start tag.
inline std::string xmlAttributes(size_t count)
{
    std::string attributes;
    for (size_t i = 0; i < count; ++i)
        attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return attributes;
}

} // namespace tesmo::test
