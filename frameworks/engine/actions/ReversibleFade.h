#pragma once

#include "actions/FadeTo.h"

#include <cstdint>

namespace tesmo
{

// FadeIn and FadeOut: a fade to the start opacity of its partner when one is set, else to its
// own end opacity, so that a fade and its reverse end where the other began.
class ReversibleFade : public FadeTo
{
public:
    ~ReversibleFade() override;

    // Held until replaced or until this action dies.
    void setReverseAction(FadeTo* partner);

    void startWithTarget(Node* target) override;

protected:
    void appendHeldActions(std::vector<const Action*>& held) const override
    {
        held.push_back(_reverseAction);
    }
    explicit ReversibleFade(uint8_t endOpacity) : _endOpacity(endOpacity) {}
    bool initWithDuration(float duration) { return FadeTo::initWithDuration(duration, _endOpacity); }

private:
    FadeTo* _reverseAction = nullptr;
    uint8_t _endOpacity;
};

} // namespace tesmo
