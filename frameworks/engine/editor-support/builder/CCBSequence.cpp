/*
 * Manages the references a sequence keeps on its two channels.
 */
#include "editor-support/builder/CCBSequence.h"

namespace builder
{

CCBSequence::~CCBSequence()
{
    hold(_callbackChannel, nullptr);
    hold(_soundChannel, nullptr);
}

void CCBSequence::hold(CCBSequenceProperty*& field, CCBSequenceProperty* channel)
{
    // Retaining first keeps a channel alive when it is set again over itself.
    if (channel != nullptr)
        channel->retain();
    if (field != nullptr)
        field->release();
    field = channel;
}

} // namespace builder
