#pragma once

namespace builder
{

// Told when a sequence of a document completes.
class CCBAnimationManagerDelegate
{
public:
    virtual ~CCBAnimationManagerDelegate() = default;
    virtual void onSequenceCompleted(const char* name) = 0;
};

} // namespace builder
