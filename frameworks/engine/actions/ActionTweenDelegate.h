#pragma once

#include <string>

namespace tesmo
{

// A node whose named float values an ActionTween can drive.
class ActionTweenDelegate
{
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

} // namespace tesmo
