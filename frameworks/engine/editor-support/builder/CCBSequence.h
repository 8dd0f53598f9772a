/*
 * Holds the data of one timeline as plain values plus two reference-counted channels, whose
 * setters share one retain-and-release helper.
 */
#pragma once

#include "core/Ref.h"
#include "editor-support/builder/CCBSequenceProperty.h"

#include <string>

namespace builder
{

// One timeline of a document: its length, name, id, the sequence that follows it, and its
// callback and sound channels.
class CCBSequence : public tesmo::Ref
{
public:
    CCBSequence() = default;
    ~CCBSequence() override;

    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    const char* getName() const { return _name.c_str(); }
    // Null is stored as an empty name, since building a std::string from a null pointer is
    // undefined.
    void setName(const char* name) { _name = name != nullptr ? name : ""; }
    int getSequenceId() const { return _sequenceId; }
    void setSequenceId(int sequenceId) { _sequenceId = sequenceId; }
    int getChainedSequenceId() const { return _chainedSequenceId; }
    void setChainedSequenceId(int chainedSequenceId) { _chainedSequenceId = chainedSequenceId; }
    CCBSequenceProperty* getCallbackChannel() const { return _callbackChannel; }
    void setCallbackChannel(CCBSequenceProperty* channel) { hold(_callbackChannel, channel); }
    CCBSequenceProperty* getSoundChannel() const { return _soundChannel; }
    void setSoundChannel(CCBSequenceProperty* channel) { hold(_soundChannel, channel); }

private:
    // Takes the field by reference so that one helper serves both channels; a null channel just
    // lets the old one go.
    static void hold(CCBSequenceProperty*& field, CCBSequenceProperty* channel);

    float _duration = 0.0f;
    std::string _name;
    int _sequenceId = 0;
    int _chainedSequenceId = 0;
    // Both channels are owned references: change them only through hold, or the counts no longer
    // balance.
    CCBSequenceProperty* _callbackChannel = nullptr;
    CCBSequenceProperty* _soundChannel = nullptr;
};

} // namespace builder
