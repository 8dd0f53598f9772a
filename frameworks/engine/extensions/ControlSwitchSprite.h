#pragma once

#include "actions/ActionTweenDelegate.h"
#include "sprites-text-menus/Sprite.h"

#include <vector>

namespace tesmo
{
class Label;
class Texture2D;
} // namespace tesmo

namespace tesmo::extension
{

// The switch's picture: on and off images side by side with the thumb between them, seen
// through the mask and slid between the off and on positions.
class ControlSwitchSprite : public Sprite, public ActionTweenDelegate
{
public:
    // Null when a sprite (not a label) is missing or the mask has no texture.
    static ControlSwitchSprite* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                       Label* onLabel, Label* offLabel);

    ControlSwitchSprite();
    ~ControlSwitchSprite() override;

    // Refuses missing sprites and a second run, changing nothing.
    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);
    void needsLayout();

    // Any key moves the images.
    void updateTweenAction(float value, const std::string& key) override;

    // Held within [off position, on position]; a value that is not finite is ignored.
    void setSliderXPosition(float sliderXPosition);
    float getSliderXPosition() const { return _sliderXPosition; }
    float getOnSideWidth() const;
    float getOffSideWidth() const;

    virtual float getOnPosition() const { return _onPosition; }
    virtual void setOnPosition(float onPosition) { _onPosition = onPosition; }
    virtual float getOffPosition() const { return _offPosition; }
    virtual void setOffPosition(float offPosition) { _offPosition = offPosition; }
    virtual Texture2D* getMaskTexture() const { return _maskTexture; }
    virtual void setMaskTexture(Texture2D* texture);
    // Appends the sprites and labels it retains beside its children, for the walk of holds.
    void appendHeldBesideChildren(std::vector<const Ref*>& held) const;
    virtual unsigned int getTextureLocation() const { return _textureLocation; }
    virtual void setTextureLocation(unsigned int location) { _textureLocation = location; }
    virtual unsigned int getMaskLocation() const { return _maskLocation; }
    virtual void setMaskLocation(unsigned int location) { _maskLocation = location; }
    virtual Sprite* getOnSprite() const { return _onSprite; }
    virtual void setOnSprite(Sprite* sprite);
    virtual Sprite* getOffSprite() const { return _offSprite; }
    virtual void setOffSprite(Sprite* sprite);
    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Label* getOnLabel() const { return _onLabel; }
    virtual void setOnLabel(Label* label);
    virtual Label* getOffLabel() const { return _offLabel; }
    virtual void setOffLabel(Label* label);

private:
    float _sliderXPosition = 0.0f;
    float _onPosition = 0.0f;
    float _offPosition = 0.0f;
    Texture2D* _maskTexture = nullptr;
    unsigned int _textureLocation = 0;
    unsigned int _maskLocation = 0;
    Sprite* _onSprite = nullptr;
    Sprite* _offSprite = nullptr;
    Sprite* _thumbSprite = nullptr;
    Label* _onLabel = nullptr;
    Label* _offLabel = nullptr;
    Sprite* _clipperStencil = nullptr;
    bool _switchInitialised = false;
};

} // namespace tesmo::extension
