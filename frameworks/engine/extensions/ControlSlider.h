#pragma once

#include "extensions/Control.h"

namespace tesmo
{
class Sprite;
}

namespace tesmo::extension
{

// A horizontal slider: a background bar, a progress bar cut at the thumb, a thumb and a second
// thumb shown while dragging. Every value set reports value changed.
class ControlSlider : public Control
{
public:
    // Null when an image cannot be loaded.
    static ControlSlider* create(const char* bgFile, const char* progressFile, const char* thumbFile);
    static ControlSlider* create(const char* bgFile, const char* progressFile, const char* thumbFile,
                                 const char* selectedThumbFile);
    // Null when a sprite is missing or the initialiser fails.
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);

    ControlSlider();
    ~ControlSlider() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;
    void needsLayout() override;
    bool isTouchInside(Touch* touch) override;

    // Refuse a missing sprite and a second initialisation, changing nothing.
    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);
    // A value or limit that is not finite changes nothing and sends nothing.
    virtual void setMaximumValue(float maximumValue);
    virtual void setValue(float value);
    virtual void setMinimumValue(float minimumValue);
    virtual float getValue() const { return _value; }
    virtual float getMinimumValue() const { return _minimumValue; }
    virtual float getMaximumValue() const { return _maximumValue; }
    virtual float getMinimumAllowedValue() const { return _minimumAllowedValue; }
    virtual void setMinimumAllowedValue(float value);
    virtual float getMaximumAllowedValue() const { return _maximumAllowedValue; }
    virtual void setMaximumAllowedValue(float value);
    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Sprite* getSelectedThumbSprite() const { return _selectedThumbSprite; }
    virtual void setSelectedThumbSprite(Sprite* sprite);
    virtual Sprite* getProgressSprite() const { return _progressSprite; }
    virtual void setProgressSprite(Sprite* sprite);
    virtual Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    virtual void setBackgroundSprite(Sprite* sprite);

    // In this node's space, x held within the background's width; the origin for a null touch.
    Vec2 locationFromTouch(Touch* touch);

    void appendHeldBesideChildren(std::vector<const Ref*>& held) const override;

protected:
    void sliderBegan(Vec2 location);
    void sliderMoved(Vec2 location);
    void sliderEnded(Vec2 location);
    // False when the bar's width or the range gives no value for a position.
    bool valueForLocation(Vec2 location, float* value) const;
    void setValueForLocation(Vec2 location);

    float _value = 0.0f;
    float _minimumValue = 0.0f;
    float _maximumValue = 0.0f;
    float _minimumAllowedValue = 0.0f;
    float _maximumAllowedValue = 0.0f;
    Sprite* _thumbSprite = nullptr;
    Sprite* _selectedThumbSprite = nullptr;
    Sprite* _progressSprite = nullptr;
    Sprite* _backgroundSprite = nullptr;
};

} // namespace tesmo::extension
