#pragma once

#include "actions/ActionInstant.h"

#include <string>

namespace builder
{

// Plays a sound effect once, at the pitch, pan and gain its keyframe gives.
class CCBSoundEffect : public tesmo::ActionInstant
{
public:
    static CCBSoundEffect* actionWithSoundFile(const std::string& file, float pitch, float pan, float gain);

    ~CCBSoundEffect() override = default;
    CCBSoundEffect* clone() const override;
    CCBSoundEffect* reverse() const override;
    void update(float time) override;

    const std::string& getSoundFile() const { return _soundFile; }
    float getPitch() const { return _pitch; }
    float getPan() const { return _pan; }
    float getGain() const { return _gain; }

protected:
    CCBSoundEffect() = default;

private:
    std::string _soundFile;
    float _pitch = 1.0f;
    float _pan = 0.0f;
    float _gain = 1.0f;
};

} // namespace builder
