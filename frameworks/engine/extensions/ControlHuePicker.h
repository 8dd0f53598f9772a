#pragma once

#include "extensions/Control.h"

namespace tesmo
{
class Sprite;
}

namespace tesmo::extension
{

// The hue ring of the colour picker. Its sprites live in the target node it is given; touches
// are measured in its parent's space, the picker's.
class ControlHuePicker : public Control
{
public:
    // Null when the target is null or a sheet frame is missing.
    static ControlHuePicker* create(Node* target, Vec2 pos);

    ControlHuePicker();
    ~ControlHuePicker() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;

    // Refuses a null target, a missing frame and a second run, changing nothing.
    virtual bool initWithTargetAndPos(Node* target, Vec2 pos);
    virtual float getHue() const { return _hue; }
    // A hue or percentage that is not finite changes nothing.
    virtual void setHue(float hue);
    virtual float getHuePercentage() const { return _huePercentage; }
    virtual void setHuePercentage(float huePercentage);
    virtual Sprite* getBackground() const { return _background; }
    virtual void setBackground(Sprite* sprite);
    virtual Sprite* getSlider() const { return _slider; }
    virtual void setSlider(Sprite* sprite);
    virtual Vec2 getStartPos() const { return _startPos; }

    void appendHeldBesideChildren(std::vector<const Ref*>& held) const override;

protected:
    bool checkSliderPosition(Vec2 location);
    void updateSliderPosition(Vec2 location);
    Vec2 ringCentre() const;

    float _hue = 0.0f;
    float _huePercentage = 0.0f;
    Sprite* _background = nullptr;
    Sprite* _slider = nullptr;
    Vec2 _startPos;
};

} // namespace tesmo::extension
