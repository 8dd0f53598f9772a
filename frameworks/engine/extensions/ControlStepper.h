#pragma once

#include "extensions/Control.h"

namespace tesmo
{
class Label;
class Sprite;
} // namespace tesmo

namespace tesmo::extension
{

// A minus/plus stepper that lowers or raises a value by a step within a range, optionally
// wrapping, and repeats while held. Every change reports value changed.
class ControlStepper : public Control
{
public:
    enum class Part : int
    {
        MINUS = 0,
        PLUS = 1,
        NONE = 2,
    };

    // Null when a sprite is missing or the initialiser fails.
    static ControlStepper* create(Sprite* minusSprite, Sprite* plusSprite);

    ControlStepper();
    ~ControlStepper() override;

    // Refuses a missing sprite and a second run, changing nothing.
    bool initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite);

    // The auto-repeat step.
    void update(float dt) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    // Stops the auto-repeat and the tint, as dragging out does; no step.
    void onTouchCancelled(Touch* touch, Event* event) override;

    // Numbers that are not finite change nothing and send nothing.
    virtual void setWraps(bool wraps);
    virtual void setMinimumValue(double minimumValue);
    virtual void setMaximumValue(double maximumValue);
    virtual void setValue(double value);
    virtual double getValue() const { return _value; }
    virtual void setStepValue(double stepValue);
    virtual void setValueWithSendingEvent(double value, bool send);
    virtual bool isContinuous() const { return _continuous; }
    virtual Sprite* getMinusSprite() const { return _minusSprite; }
    virtual void setMinusSprite(Sprite* sprite);
    virtual Sprite* getPlusSprite() const { return _plusSprite; }
    virtual void setPlusSprite(Sprite* sprite);
    virtual Label* getMinusLabel() const { return _minusLabel; }
    virtual void setMinusLabel(Label* label);
    virtual Label* getPlusLabel() const { return _plusLabel; }
    virtual void setPlusLabel(Label* label);

    void updateLayoutUsingTouchLocation(Vec2 location);
    void startAutorepeat();
    void stopAutorepeat();

    Part getTouchedPart() const { return _touchedPart; }
    bool isTouchInsideStepper() const { return _touchInside; }

    void appendHeldBesideChildren(std::vector<const Ref*>& held) const override;

protected:
    void applyLabelColours();
    void clearPress();

    double _value = 0.0;
    bool _continuous = false;
    bool _autorepeat = false;
    bool _wraps = false;
    double _minimumValue = 0.0;
    double _maximumValue = 0.0;
    double _stepValue = 0.0;
    bool _touchInside = false;
    Part _touchedPart = Part::NONE;
    int _autorepeatCount = 0;
    Sprite* _minusSprite = nullptr;
    Sprite* _plusSprite = nullptr;
    Label* _minusLabel = nullptr;
    Label* _plusLabel = nullptr;
};

} // namespace tesmo::extension
