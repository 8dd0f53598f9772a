#pragma once

#include <string>

namespace tesmo::platform
{

// Stand-in for the DataEye SDK's custom events (see DCAgent).
class DCEvent
{
public:
    static void onEvent(const std::string& eventId);
    static void onEvent(const std::string& eventId, const std::string& label);
};

} // namespace tesmo::platform
