/*
 * Implements an instant action that stores a sound file with its playback settings and hands them
 * to the audio engine when it runs.
 */
#include "editor-support/builder/CCBSoundEffect.h"

#include "audio/ios/SimpleAudioEngine.h"

namespace builder
{

CCBSoundEffect* CCBSoundEffect::actionWithSoundFile(const std::string& file, float pitch, float pan,
                                                    float gain)
{
    auto* action = new CCBSoundEffect();
    action->_soundFile = file;
    action->_pitch = pitch;
    action->_pan = pan;
    action->_gain = gain;
    action->autorelease();
    return action;
}

CCBSoundEffect* CCBSoundEffect::clone() const
{
    // The copy carries all four values, so it plays exactly as this action does.
    return actionWithSoundFile(_soundFile, _pitch, _pan, _gain);
}

CCBSoundEffect* CCBSoundEffect::reverse() const
{
    // A sound has no opposite, so the reverse is another action that plays it forwards.
    return clone();
}

void CCBSoundEffect::update(float /*time*/)
{
    // A name the reader refused is empty: there is nothing to play.
    if (_soundFile.empty())
        return;
    audio::SimpleAudioEngine::getInstance()->playEffect(_soundFile.c_str(), false, _pitch, _pan, _gain);
}

} // namespace builder
