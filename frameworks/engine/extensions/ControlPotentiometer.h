#pragma once

#include "extensions/Control.h"

namespace tesmo
{
class ProgressTimer;
class Sprite;
} // namespace tesmo

namespace tesmo::extension
{

// A rotary knob: a track, a progress timer that fills with the value and a thumb that turns
// with it. One full clockwise turn covers the range. Every change reports value changed.
class ControlPotentiometer : public Control
{
public:
    // Null when an image cannot be loaded or the initialiser fails.
    static ControlPotentiometer* create(const char* backgroundFile, const char* progressFile, const char* thumbFile);

    ControlPotentiometer();
    ~ControlPotentiometer() override;

    // Refuses a missing part and a second run, changing nothing.
    bool initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite, ProgressTimer* progressTimer,
                                                        Sprite* thumbSprite);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;
    bool isTouchInside(Touch* touch) override;

    // Numbers that are not finite, and an empty range, change nothing and send nothing.
    void setValue(float value);
    float getValue() const { return _value; }
    void setMinimumValue(float minimumValue);
    float getMinimumValue() const { return _minimumValue; }
    void setMaximumValue(float maximumValue);
    float getMaximumValue() const { return _maximumValue; }

    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual ProgressTimer* getProgressTimer() const { return _progressTimer; }
    virtual void setProgressTimer(ProgressTimer* progressTimer);
    virtual Vec2 getPreviousLocation() const { return _previousLocation; }
    virtual void setPreviousLocation(Vec2 location) { _previousLocation = location; }

    void potentiometerBegan(Vec2 location);
    void potentiometerMoved(Vec2 location);
    void potentiometerEnded(Vec2 location);

    float distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2);
    // Degrees between the two lines, measured from the y axis, growing clockwise.
    float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(Vec2 beginLineA, Vec2 endLineA,
                                                                              Vec2 beginLineB, Vec2 endLineB);

    void appendHeldBesideChildren(std::vector<const Ref*>& held) const override;

protected:
    float _value = 0.0f;
    float _minimumValue = 0.0f;
    float _maximumValue = 0.0f;
    Sprite* _thumbSprite = nullptr;
    ProgressTimer* _progressTimer = nullptr;
    Vec2 _previousLocation;
};

} // namespace tesmo::extension
