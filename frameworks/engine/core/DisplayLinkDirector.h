#pragma once

#include "core/Director.h"

namespace tesmo
{

// The Director driven by the display link: mainLoop runs once per refresh and
// draws while the animation is started.
class DisplayLinkDirector : public Director
{
public:
    void setAnimationInterval(double interval) override;
    void stopAnimation() override;
    void startAnimation() override;
    void mainLoop() override;

    bool isAnimationStopped() const { return _invalid; }

protected:
    friend class Director;

    DisplayLinkDirector() = default;
    ~DisplayLinkDirector() override = default;

    // The animation is stopped: passes return at once.
    bool _invalid = false;
};

} // namespace tesmo
