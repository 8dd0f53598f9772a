#pragma once

#include "extensions/Control.h"
#include "extensions/ControlUtils.h"

namespace tesmo
{
class Sprite;
}

namespace tesmo::extension
{

// The saturation/brightness square of the colour picker. Its four sprites live in the target
// node it is given and are retained here too, so that clearing that node leaves none dangling.
class ControlSaturationBrightnessPicker : public Control
{
public:
    // Null when the target is null or a sheet frame is missing.
    static ControlSaturationBrightnessPicker* create(Node* target, Vec2 pos);

    ControlSaturationBrightnessPicker();
    ~ControlSaturationBrightnessPicker() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;

    virtual float getSaturation() const { return _saturation; }
    virtual float getBrightness() const { return _brightness; }
    virtual Sprite* getBackground() const { return _background; }
    virtual Sprite* getOverlay() const { return _overlay; }
    virtual Sprite* getShadow() const { return _shadow; }
    virtual Sprite* getSlider() const { return _slider; }
    virtual Vec2 getStartPos() const { return _startPos; }
    // Refuses a null target, a missing frame and a second run, changing nothing.
    virtual bool initWithTargetAndPos(Node* target, Vec2 pos);
    // An undefined hue counts as 0.
    virtual void updateWithHSV(HSV hsv);
    virtual void updateDraggerWithHSV(HSV hsv);

    void appendHeldBesideChildren(std::vector<const Ref*>& held) const override;

protected:
    bool checkSliderPosition(Vec2 location);
    // False, changing nothing, for a position that is not finite or a box too small to measure.
    bool updateSliderPosition(Vec2 location);
    Vec2 squareCentre() const;
    float squareRadius() const;

    float _saturation = 0.0f;
    float _brightness = 0.0f;
    Sprite* _background = nullptr;
    Sprite* _overlay = nullptr;
    Sprite* _shadow = nullptr;
    Sprite* _slider = nullptr;
    Vec2 _startPos;
    int _boxPos = 0;
    int _boxSize = 0;
};

} // namespace tesmo::extension
