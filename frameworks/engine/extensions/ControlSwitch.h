#pragma once

#include "extensions/Control.h"

namespace tesmo
{
class Label;
class Sprite;
} // namespace tesmo

namespace tesmo::extension
{

class ControlSwitchSprite;

// An on/off switch: a tap toggles it, a drag slides its picture and snaps to the nearer side
// on release. Every change reports value changed.
class ControlSwitch : public Control
{
public:
    // Null when a sprite is missing or the initialiser fails; the labels are optional.
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                 Label* onLabel, Label* offLabel);

    ControlSwitch();
    ~ControlSwitch() override;

    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);

    void setOn(bool isOn);
    void setOn(bool isOn, bool animated);
    bool isOn() const { return _on; }
    bool hasMoved() const { return _moved; }

    // Stores the flag only; the state stays as it was.
    void setEnabled(bool enabled) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    // As an end: a cancelled tap toggles.
    void onTouchCancelled(Touch* touch, Event* event) override;

    // In this node's space; the origin for a null touch.
    Vec2 locationFromTouch(Touch* touch);

    ControlSwitchSprite* getSwitchSprite() const { return _switchSprite; }

    void appendHeldBesideChildren(std::vector<const Ref*>& held) const override;

protected:
    void finishTouch(Touch* touch);

    ControlSwitchSprite* _switchSprite = nullptr;
    float _initialTouchXPosition = 0.0f;
    bool _moved = false;
    bool _on = false;
};

} // namespace tesmo::extension
