#pragma once

#include "core/Map.h"
#include "extensions/Control.h"

#include <string>
#include <unordered_map>

namespace tesmo
{
class SpriteFrame;
}

namespace tesmo::extension
{

class Scale9Sprite;

// A push button: a title node centred over a nine-slice background, both chosen per state,
// zooming while pressed. Its size follows the title unless a preferred size is set.
class ControlButton : public Control
{
public:
    // The tag of the zoom action run while pressed.
    static constexpr int kZoomActionTag = static_cast<int>(0xCCCB0001u);

    // Each creator returns null when its initialiser refuses.
    static ControlButton* create();
    static ControlButton* create(Node* label, Scale9Sprite* backgroundSprite);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    static ControlButton* create(Scale9Sprite* sprite);

    ControlButton();
    ~ControlButton() override;

    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& colour) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    bool init() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

    // Per-state tables: a state without an entry falls back to normal.
    virtual std::string getTitleForState(State state);
    virtual void setTitleForState(const std::string& title, State state);
    virtual Color3B getTitleColorForState(State state) const;
    virtual void setTitleColorForState(const Color3B& colour, State state);
    virtual Node* getTitleLabelForState(State state);
    // A node may serve several states and is a child once; a null node, or one with another
    // parent, is refused.
    virtual void setTitleLabelForState(Node* label, State state);
    virtual void setTitleTTFForState(const std::string& fontName, State state);
    virtual const std::string& getTitleTTFForState(State state);
    virtual void setTitleTTFSizeForState(float size, State state);
    virtual float getTitleTTFSizeForState(State state);
    virtual void setTitleBMFontForState(const std::string& fntFile, State state);
    virtual const std::string& getTitleBMFontForState(State state);
    virtual Scale9Sprite* getBackgroundSpriteForState(State state);
    virtual void setBackgroundSpriteForState(Scale9Sprite* sprite, State state);
    // A null frame, or one that makes no sprite, changes nothing.
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state);
    virtual void setMargins(int marginH, int marginV);
    // Refuse a null label or background, a node with another parent and a second run.
    virtual bool initWithLabelAndBackgroundSprite(Node* label, Scale9Sprite* backgroundSprite);
    virtual bool initWithBackgroundSprite(Scale9Sprite* sprite);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);
    virtual const Color3B& getCurrentTitleColor() const { return _currentTitleColor; }
    virtual Node* getTitleLabel() const { return _titleLabel; }
    virtual void setTitleLabel(Node* label);
    virtual Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    virtual void setBackgroundSprite(Scale9Sprite* sprite);
    virtual const Size& getPreferredSize() const { return _preferredSize; }
    virtual void setPreferredSize(const Size& size);
    virtual bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
    virtual void setZoomOnTouchDown(bool zoomOnTouchDown) { _zoomOnTouchDown = zoomOnTouchDown; }
    virtual float getScaleRatio() const { return _scaleRatio; }
    virtual void setScaleRatio(float scaleRatio) { _scaleRatio = scaleRatio; }
    virtual const Vec2& getLabelAnchorPoint() const { return _labelAnchorPoint; }
    virtual void setLabelAnchorPoint(const Vec2& labelAnchorPoint);
    virtual int getVerticalMargin() const { return _marginV; }
    virtual int getHorizontalOrigin() const { return _marginH; }

    void setAdjustBackgroundImage(bool adjustBackgroundImage);
    bool doesAdjustBackgroundImage() const { return _doesAdjustBackgroundImage; }
    bool isPushed() const { return _isPushed; }
    const std::string& getCurrentTitle() const { return _currentTitle; }

    void appendHeldBesideChildren(std::vector<const Ref*>& held) const override;

protected:
    // A state's title or background takes the button's inherited values, not its displayed ones.
    bool cascadesPlainlyInto(Node* child) const override;
    // Whether any state's entry holds the node.
    bool holdsTitleNode(Node* node) const;
    bool holdsBackgroundNode(Node* node) const;
    // Drops the state's entry, and the child when no other state holds it.
    void dropTitleEntry(State state);
    void dropBackgroundEntry(State state);
    bool isSelfOrAbove(const Node* node) const;
    bool canAdopt(Node* node) const;
    void centreInContent(Node* node) const;

    bool _isPushed = false;
    bool _parentInited = false;
    bool _doesAdjustBackgroundImage = false;
    std::string _currentTitle;
    Color3B _currentTitleColor = Color3B::WHITE;
    Node* _titleLabel = nullptr;
    Scale9Sprite* _backgroundSprite = nullptr;
    Size _preferredSize;
    bool _zoomOnTouchDown = false;
    float _scaleRatio = 0.0f;
    Vec2 _labelAnchorPoint;
    std::unordered_map<int, std::string> _titleDispatchTable;
    std::unordered_map<int, Color3B> _titleColorDispatchTable;
    Map<int, Node*> _titleLabelDispatchTable;
    Map<int, Scale9Sprite*> _backgroundSpriteDispatchTable;
    int _marginV = 2;
    int _marginH = 8;
};

} // namespace tesmo::extension
