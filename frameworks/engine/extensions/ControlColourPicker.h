#pragma once

#include "extensions/Control.h"
#include "extensions/ControlUtils.h"

namespace tesmo
{
class Sprite;
class SpriteBatchNode;
} // namespace tesmo

namespace tesmo::extension
{

class ControlHuePicker;
class ControlSaturationBrightnessPicker;

// A hue ring around a saturation/brightness square, drawn from one sprite sheet. The chosen
// colour is kept as HSV and is also the node's own colour.
class ControlColourPicker : public Control
{
public:
    static constexpr const char* kSheetPlist = "extensions/CCControlColourPickerSpriteSheet.plist";
    static constexpr const char* kSheetImage = "extensions/CCControlColourPickerSpriteSheet.png";

    // Null when the sheet or one of its frames is missing.
    static ControlColourPicker* create();

    ControlColourPicker();
    ~ControlColourPicker() override;

    // Sends nothing; an undefined hue (black, a grey) places the ring at 0.
    void setColor(const Color3B& colour) override;
    // Refuses a missing sheet frame and a second run, changing nothing.
    bool init() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;

    virtual ControlSaturationBrightnessPicker* getcolourPicker() const { return _colourPicker; }
    // A replaced sub-picker loses this picker's invocations.
    virtual void setcolourPicker(ControlSaturationBrightnessPicker* picker);
    virtual ControlHuePicker* getHuePicker() const { return _huePicker; }
    virtual void setHuePicker(ControlHuePicker* picker);
    virtual Sprite* getBackground() const { return _background; }
    virtual void setBackground(Sprite* sprite);

    void hueSliderValueChanged(Ref* sender, ControlEventType controlEvent);
    void colourSliderValueChanged(Ref* sender, ControlEventType controlEvent);

    const HSV& getHSV() const { return _hsv; }

    void appendHeldBesideChildren(std::vector<const Ref*>& held) const override;

protected:
    void updateControlPicker();
    void updateHueAndControlPicker();
    // The node's own colour from the HSV, an undefined hue counting as 0.
    void applyOwnColour();

    HSV _hsv;
    ControlSaturationBrightnessPicker* _colourPicker = nullptr;
    ControlHuePicker* _huePicker = nullptr;
    Sprite* _background = nullptr;
};

} // namespace tesmo::extension
