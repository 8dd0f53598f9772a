#pragma once

#include "actions/ActionInstant.h"

namespace tesmo
{
class SpriteFrame;
}

namespace builder
{

// Shows a sprite frame on the sprite it runs on, once.
class CCBSetSpriteFrame : public tesmo::ActionInstant
{
public:
    // The frame is held while the action lives; null does nothing when run.
    static CCBSetSpriteFrame* create(tesmo::SpriteFrame* spriteFrame);

    ~CCBSetSpriteFrame() override;
    CCBSetSpriteFrame* clone() const override;
    CCBSetSpriteFrame* reverse() const override;
    // Only a sprite takes the frame; any other target is left as it is, with a log line.
    void update(float time) override;

protected:
    CCBSetSpriteFrame() = default;

private:
    tesmo::SpriteFrame* _spriteFrame = nullptr;
};

} // namespace builder
