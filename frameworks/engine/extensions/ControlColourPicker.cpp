/*
 * Combines a hue picker and a saturation and brightness picker over a shared background and keeps
 * their joint result in _hsv. A change in either comes back as VALUE_CHANGED, updates _hsv and
 * this node's colour, and is sent on to this control's own targets. In the other direction,
 * setColor turns a colour into _hsv and pushes it to both pickers. The setters and the destructor
 * detach this control from a picker before letting it go.
 */
#include "extensions/ControlColourPicker.h"

#include "extensions/ControlHuePicker.h"
#include "extensions/ControlSaturationBrightnessPicker.h"
#include "extensions/RetainedField.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteBatchNode.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "sprites-text-menus/SpriteFrameLookup.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tesmo::extension
{

namespace
{

constexpr ssize_t kSheetCapacity = 29;
constexpr const char* kColourPickerPartRefused =
    "ControlColourPicker: a part that is or holds the picker is refused";
constexpr const char* kSheetFrames[] = {"menuColourPanelBackground.png", "huePickerBackground.png",
                                        "colourPickerBackground.png",    "colourPickerOverlay.png",
                                        "colourPickerShadow.png",        "colourPicker.png"};

// NaN needs its own test because it compares false with 0; both it and a negative hue become 0, so
// a colour without a hue can still be converted and shown.
double definedHue(double hue)
{
    return std::isnan(hue) || hue < 0.0 ? 0.0 : hue;
}

// Clamping comes first because converting an out-of-range double to a byte is undefined. The
// fraction is cut off, not rounded: 0.5 gives 127.5 and so 127.
uint8_t channelByte(double channel)
{
    return static_cast<uint8_t>(std::clamp(channel, 0.0, 1.0) * 255.0);
}

} // namespace

ControlColourPicker* ControlColourPicker::create()
{
    auto* picker = new ControlColourPicker();
    if (picker->init())
    {
        picker->autorelease();
        return picker;
    }
    delete picker;
    return nullptr;
}

ControlColourPicker::ControlColourPicker() = default;

ControlColourPicker::~ControlColourPicker()
{
    // A script may keep a sub-picker; it must not call back into this picker.
    setHuePicker(nullptr);
    setcolourPicker(nullptr);
    dropRetained(_background);
}

bool ControlColourPicker::init()
{
    if (isControlInitialised())
        return false;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kSheetPlist);
    // Checked before anything is built, so a sheet that lacks one of the frames refuses the picker
    // while it has no children yet.
    for (const char* name : kSheetFrames)
        if (SpriteFrameLookup::find(name) == nullptr)
            return false;
    SpriteBatchNode* batch = SpriteBatchNode::create(kSheetImage, kSheetCapacity);
    if (batch == nullptr || !Control::init())
        return false;
    addChild(batch);
    _hsv = HSV{};

    setBackground(ControlUtils::addSpriteToTargetWithPosAndAnchor("menuColourPanelBackground.png", batch,
                                                                  Vec2(0.0f, 0.0f), Vec2(0.5f, 0.5f)));
    if (_background == nullptr)
        return false;
    const Size backgroundSize = _background->getContentSize();
    // The background is anchored at its middle, so half its size is taken off to reach the lower
    // left corner from which both pickers are placed.
    const Vec2 corner = _background->getPosition() - Vec2(backgroundSize.width / 2, backgroundSize.height / 2);

    auto* huePicker = new ControlHuePicker();
    huePicker->initWithTargetAndPos(batch, corner + Vec2(8.0f, 8.0f));
    auto* colourPicker = new ControlSaturationBrightnessPicker();
    colourPicker->initWithTargetAndPos(batch, corner + Vec2(28.0f, 28.0f));
    setHuePicker(huePicker);
    setcolourPicker(colourPicker);
    // The setters have retained the pickers, so the references from new are given back here; doing
    // this before the setters would free them.
    huePicker->release();
    colourPicker->release();

    _huePicker->addTargetWithActionForControlEvents(this, controlHandler(&ControlColourPicker::hueSliderValueChanged),
                                                    EventType::VALUE_CHANGED);
    _colourPicker->addTargetWithActionForControlEvents(
        this, controlHandler(&ControlColourPicker::colourSliderValueChanged), EventType::VALUE_CHANGED);

    updateHueAndControlPicker();
    addChild(_huePicker);
    addChild(_colourPicker);
    setContentSize(backgroundSize);
    return true;
}

void ControlColourPicker::setcolourPicker(ControlSaturationBrightnessPicker* picker)
{
    // Refused before the current picker lets go of this one.
    if (picker == _colourPicker || refusesHolders({picker}, kColourPickerPartRefused))
        return;
    if (_colourPicker != nullptr)
        _colourPicker->removeTargetWithActionForControlEvents(this, nullptr, EventType::VALUE_CHANGED);
    setRetained(this, _colourPicker, picker, kColourPickerPartRefused);
}

void ControlColourPicker::setHuePicker(ControlHuePicker* picker)
{
    if (picker == _huePicker || refusesHolders({picker}, kColourPickerPartRefused))
        return;
    if (_huePicker != nullptr)
        _huePicker->removeTargetWithActionForControlEvents(this, nullptr, EventType::VALUE_CHANGED);
    setRetained(this, _huePicker, picker, kColourPickerPartRefused);
}

void ControlColourPicker::setBackground(Sprite* sprite)
{
    setRetained(this, _background, sprite, kColourPickerPartRefused);
}

void ControlColourPicker::appendHeldBesideChildren(std::vector<const Ref*>& held) const
{
    held.insert(held.end(), {_colourPicker, _huePicker, _background});
}

void ControlColourPicker::applyOwnColour()
{
    // Works on a copy so that _hsv keeps its hue as it is. Node::setColor is called directly
    // because this class's setColor would work out _hsv anew from the rounded bytes: at brightness
    // 0 the result is black, and the chosen hue and saturation would be lost.
    HSV colour = _hsv;
    colour.h = definedHue(colour.h);
    const RGBA rgb = ControlUtils::RGBfromHSV(colour);
    Node::setColor(Color3B(channelByte(rgb.r), channelByte(rgb.g), channelByte(rgb.b)));
}

void ControlColourPicker::hueSliderValueChanged(Ref* /*sender*/, ControlEventType /*controlEvent*/)
{
    if (_huePicker == nullptr)
        return;
    // Writes to itself after its own handlers ran.
    KeepAlive keep(this);
    _hsv.h = _huePicker->getHue();
    applyOwnColour();
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
    // Runs after the targets, so a colour that one of them sets from its handler is the one passed
    // on. The dragger is left alone, as a new hue does not change saturation or brightness.
    updateControlPicker();
}

void ControlColourPicker::colourSliderValueChanged(Ref* /*sender*/, ControlEventType /*controlEvent*/)
{
    if (_colourPicker == nullptr)
        return;
    KeepAlive keep(this);
    // The hue stays as it was, so unlike a hue change this needs no update of the pickers.
    _hsv.s = _colourPicker->getSaturation();
    _hsv.v = _colourPicker->getBrightness();
    applyOwnColour();
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlColourPicker::setColor(const Color3B& colour)
{
    Node::setColor(colour);
    RGBA rgba;
    // Dividing by 255.0 keeps the fraction that integer division would lose. Pure red, 255, 0, 0,
    // becomes 1, 0, 0 and so hue 0 with full saturation and brightness.
    rgba.r = colour.r / 255.0;
    rgba.g = colour.g / 255.0;
    rgba.b = colour.b / 255.0;
    rgba.a = 1.0;
    _hsv = ControlUtils::HSVfromRGB(rgba);
    updateHueAndControlPicker();
}

void ControlColourPicker::updateControlPicker()
{
    // The hue picker gets a cleaned hue, while the other picker receives _hsv unchanged.
    if (_huePicker != nullptr)
        _huePicker->setHue(static_cast<float>(definedHue(_hsv.h)));
    if (_colourPicker != nullptr)
        _colourPicker->updateWithHSV(_hsv);
}

void ControlColourPicker::updateHueAndControlPicker()
{
    updateControlPicker();
    // The dragger is moved only on this path, used when the whole colour is set at once and not
    // while the user drags the hue.
    if (_colourPicker != nullptr)
        _colourPicker->updateDraggerWithHSV(_hsv);
}

void ControlColourPicker::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_huePicker != nullptr)
        _huePicker->setEnabled(enabled);
    if (_colourPicker != nullptr)
        _colourPicker->setEnabled(enabled);
}

bool ControlColourPicker::onTouchBegan(Touch* /*touch*/, Event* /*event*/)
{
    // The picker claims no touch itself; its two sub-pickers are controls with touch listeners of
    // their own and take the touches.
    return false;
}

} // namespace tesmo::extension
