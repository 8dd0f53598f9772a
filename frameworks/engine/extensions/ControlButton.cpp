/*
 * Builds a push button from title and background nodes kept in tables by state, and turns touches
 * into control events. The setters fill the tables, and needsLayout picks the entries for _state,
 * falls back to the normal ones, sizes the background and shows the chosen pair. Touch handlers
 * change the highlight first, which runs that layout and the zoom, and send the event last. Nodes
 * of the other states stay hidden children, so the colour and opacity setters walk the tables to
 * reach them too. Layout does nothing until the shared initialiser has set _parentInited.
 */
#include "extensions/ControlButton.h"

#include "actions/ScaleTo.h"
#include "core/Log.h"
#include "core/Touch.h"
#include "extensions/ControlUtils.h"
#include "extensions/RetainedField.h"
#include "extensions/Scale9Sprite.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/LabelProtocol.h"

#include <algorithm>
#include <vector>

namespace tesmo::extension
{

namespace
{

constexpr float kZoomSeconds = 0.05f;
constexpr float kDefaultScaleRatio = 1.1f;
// Getters that return a reference hand this out when there is no label to ask; it lives as long as
// the program, so the reference stays valid.
const std::string kNoText;
constexpr const char* kButtonPartRefused =
    "ControlButton: a label or sprite that is or holds the button is refused";

int stateKey(ControlState state)
{
    return static_cast<int>(state);
}

// The initialiser runs while the new button still has its first reference. Success passes that
// reference to the autorelease pool, so a caller who wants to keep the button must retain it or
// add it to a parent; failure deletes the button at once and gives null.
template<class T>
ControlButton* createInitialised(T&& initialise)
{
    auto* button = new ControlButton();
    if (initialise(button))
    {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

} // namespace

ControlButton* ControlButton::create()
{
    return createInitialised([](ControlButton* button) { return button->init(); });
}

ControlButton* ControlButton::create(Node* label, Scale9Sprite* backgroundSprite)
{
    return createInitialised([&](ControlButton* button)
                             { return button->initWithLabelAndBackgroundSprite(label, backgroundSprite); });
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize)
{
    return createInitialised([&](ControlButton* button)
                             { return button->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

ControlButton* ControlButton::create(Scale9Sprite* sprite)
{
    return createInitialised([&](ControlButton* button) { return button->initWithBackgroundSprite(sprite); });
}

ControlButton::ControlButton() = default;

ControlButton::~ControlButton()
{
    dropRetained(_titleLabel);
    dropRetained(_backgroundSprite);
}

bool ControlButton::init()
{
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Helvetica", 12), Scale9Sprite::create());
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize)
{
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont(title, fontName, fontSize),
                                            Scale9Sprite::create());
}

bool ControlButton::initWithBackgroundSprite(Scale9Sprite* sprite)
{
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Arial", 30), sprite);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* label, Scale9Sprite* backgroundSprite)
{
    // The order matters: the null tests come before canAdopt, which dereferences its node, and
    // Control::init comes last, so refused arguments leave the control uninitialised and another
    // attempt with good ones is still possible.
    if (label == nullptr || backgroundSprite == nullptr || label == backgroundSprite || isControlInitialised() ||
        !canAdopt(label) || !canAdopt(backgroundSprite) || !Control::init())
        return false;
    _isPushed = false;
    // From here on needsLayout does real work; the calls below already run it with empty tables,
    // which the null tests in it allow for.
    _parentInited = true;
    _doesAdjustBackgroundImage = true;
    needsLayout();
    setPreferredSize(Size::ZERO);
    _zoomOnTouchDown = true;
    _scaleRatio = kDefaultScaleRatio;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTitleLabel(label);
    setBackgroundSprite(backgroundSprite);
    // The tables are still empty, so the loops in setColor and setOpacity do not reach the label,
    // and its own colour can still be read below as the normal title colour.
    setColor(Color3B::WHITE);
    setOpacity(255);
    setOpacityModifyRGB(true);

    // A node without the label protocol keeps its own text and gives no title.
    const auto* protocol = dynamic_cast<LabelProtocol*>(label);
    // This runs a layout while no label or background is in the tables yet, which clears the two
    // shown nodes set above. The two ForState calls below enter the nodes, and the layouts they
    // start show them again.
    setTitleForState(protocol != nullptr ? protocol->getString() : kNoText, State::NORMAL);
    setTitleColorForState(label->getColor(), State::NORMAL);
    setTitleLabelForState(label, State::NORMAL);
    setBackgroundSpriteForState(backgroundSprite, State::NORMAL);
    setLabelAnchorPoint(Vec2(0.5f, 0.5f));
    needsLayout();
    return true;
}

// ---- Per-state tables ----

std::string ControlButton::getTitleForState(State state)
{
    auto found = _titleDispatchTable.find(stateKey(state));
    if (found == _titleDispatchTable.end())
        found = _titleDispatchTable.find(stateKey(State::NORMAL));
    return found != _titleDispatchTable.end() ? found->second : std::string();
}

// An empty title removes the entry instead of storing it, so the state goes back to the normal
// title. With "Play" for normal, setting "" for highlighted makes getTitleForState give "Play"
// there.
void ControlButton::setTitleForState(const std::string& title, State state)
{
    _titleDispatchTable.erase(stateKey(state));
    if (!title.empty())
        _titleDispatchTable[stateKey(state)] = title;
    if (state == _state)
        needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const
{
    auto found = _titleColorDispatchTable.find(stateKey(state));
    if (found == _titleColorDispatchTable.end())
        found = _titleColorDispatchTable.find(stateKey(State::NORMAL));
    return found != _titleColorDispatchTable.end() ? found->second : Color3B::WHITE;
}

void ControlButton::setTitleColorForState(const Color3B& colour, State state)
{
    _titleColorDispatchTable[stateKey(state)] = colour;
    if (state == _state)
        needsLayout();
}

// Gives null only when neither the state nor normal has a label. The tables must be read with at,
// which yields null for a missing key here; callers rely on that instead of testing for presence.
Node* ControlButton::getTitleLabelForState(State state)
{
    Node* label = _titleLabelDispatchTable.at(stateKey(state));
    return label != nullptr ? label : _titleLabelDispatchTable.at(stateKey(State::NORMAL));
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state)
{
    Scale9Sprite* sprite = _backgroundSpriteDispatchTable.at(stateKey(state));
    return sprite != nullptr ? sprite : _backgroundSpriteDispatchTable.at(stateKey(State::NORMAL));
}

bool ControlButton::holdsTitleNode(Node* node) const
{
    for (const auto& entry : _titleLabelDispatchTable)
        if (entry.second == node)
            return true;
    return false;
}

bool ControlButton::holdsBackgroundNode(Node* node) const
{
    for (const auto& entry : _backgroundSpriteDispatchTable)
        if (entry.second == node)
            return true;
    return false;
}

bool ControlButton::isSelfOrAbove(const Node* node) const
{
    // The button itself or a node above it would make the button part of itself: every colour and
    // opacity pass over the parts would come round to it again, for ever, and the button would hold
    // itself, never to be freed.
    for (const Node* above = this; above != nullptr; above = above->getParent())
    {
        if (above == node)
        {
            log("ControlButton: the button or a node above it cannot be one of its parts");
            return true;
        }
    }
    return false;
}

// The node must not be null, since its parent is read. A parent other than this button is refused
// because the node could not become a child here, and refusesHolders catches nodes that hold the
// button by another way than the parent chain walked above.
bool ControlButton::canAdopt(Node* node) const
{
    return !isSelfOrAbove(node) && (node->getParent() == nullptr || node->getParent() == this) &&
           !refusesHolders({node}, kButtonPartRefused);
}

void ControlButton::dropTitleEntry(State state)
{
    Node* old = _titleLabelDispatchTable.at(stateKey(state));
    if (old == nullptr)
        return;
    // Erasing the entry may drop the last reference to the node, and it is still compared and
    // perhaps removed as a child afterwards.
    KeepAlive keep(old);
    _titleLabelDispatchTable.erase(stateKey(state));
    // The entry is erased first so that these searches see only the remaining uses. If one node
    // serves normal and highlighted, dropping the highlighted entry finds it under normal and
    // leaves it a child. Both tables are searched because a sprite can also serve as a title.
    if (!holdsTitleNode(old) && !holdsBackgroundNode(old))
        removeChild(old, true);
}

void ControlButton::dropBackgroundEntry(State state)
{
    Scale9Sprite* old = _backgroundSpriteDispatchTable.at(stateKey(state));
    if (old == nullptr)
        return;
    KeepAlive keep(old);
    _backgroundSpriteDispatchTable.erase(stateKey(state));
    if (!holdsTitleNode(old) && !holdsBackgroundNode(old))
        removeChild(old, true);
}

void ControlButton::setTitleLabelForState(Node* label, State state)
{
    if (label == nullptr || _titleLabelDispatchTable.at(stateKey(state)) == label || !canAdopt(label))
        return;
    dropTitleEntry(state);
    // The entry is made before the node becomes a child, so cascadesPlainlyInto already recognises
    // it as a part while it is being added.
    _titleLabelDispatchTable.insert(stateKey(state), label);
    label->markLinked();
    // The node shown now may also serve another state; it stays shown.
    if (label != _titleLabel)
        label->setVisible(false);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    // A node that serves another state is a child already and must not be added twice. Order 1
    // draws the title above the backgrounds, which are added with the default order.
    if (label->getParent() == nullptr)
        addChild(label, 1);
    if (state == _state)
        needsLayout();
}

void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, State state)
{
    if (sprite == nullptr || _backgroundSpriteDispatchTable.at(stateKey(state)) == sprite || !canAdopt(sprite))
        return;
    dropBackgroundEntry(state);
    _backgroundSpriteDispatchTable.insert(stateKey(state), sprite);
    sprite->markLinked();
    if (sprite != _backgroundSprite)
        sprite->setVisible(false);
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (sprite->getParent() == nullptr)
        addChild(sprite);
    // setPreferredSize reaches only the sprites present when it is called, so one that is added
    // later takes over the button's size here.
    if (_preferredSize.width != 0.0f || _preferredSize.height != 0.0f)
        sprite->setPreferredSize(_preferredSize);
    if (state == _state)
        needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state)
{
    if (spriteFrame == nullptr)
        return;
    if (Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(spriteFrame))
        setBackgroundSpriteForState(sprite, state);
}

void ControlButton::setTitleTTFForState(const std::string& fontName, State state)
{
    // The new label replaces the state's old one and starts at size 12, so set the font before the
    // size: a size set earlier is lost with the old label.
    setTitleLabelForState(Label::createWithSystemFont(getTitleForState(state), fontName, 12), state);
}

const std::string& ControlButton::getTitleTTFForState(State state)
{
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label != nullptr ? label->getSystemFontName() : kNoText;
}

void ControlButton::setTitleTTFSizeForState(float size, State state)
{
    // For a state without a label of its own this finds the normal label, so the new size shows in
    // each state that shares it.
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state)))
        label->setSystemFontSize(size);
}

float ControlButton::getTitleTTFSizeForState(State state)
{
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label != nullptr ? label->getSystemFontSize() : 0.0f;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, State state)
{
    setTitleLabelForState(
        Label::createWithBMFont(fntFile, getTitleForState(state), TextHAlignment::LEFT, 0, Vec2::ZERO), state);
}

const std::string& ControlButton::getTitleBMFontForState(State state)
{
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label != nullptr ? label->getBMFontFilePath() : kNoText;
}

// ---- Other settings ----

void ControlButton::setTitleLabel(Node* label)
{
    // Sets only the node shown at the moment. The next needsLayout replaces it with the table's
    // choice for _state, so a lasting change has to go through setTitleLabelForState.
    if (label == nullptr || !isSelfOrAbove(label))
        setRetained(this, _titleLabel, label, kButtonPartRefused);
}

void ControlButton::setBackgroundSprite(Scale9Sprite* sprite)
{
    if (sprite == nullptr || !isSelfOrAbove(sprite))
        setRetained(this, _backgroundSprite, sprite, kButtonPartRefused);
}

void ControlButton::appendHeldBesideChildren(std::vector<const Ref*>& held) const
{
    // The list can hold nulls and repeats: the shown nodes may be unset, and they normally appear
    // in the tables as well.
    held.push_back(_titleLabel);
    held.push_back(_backgroundSprite);
    for (const auto& entry : _titleLabelDispatchTable)
        held.push_back(entry.second);
    for (const auto& entry : _backgroundSpriteDispatchTable)
        held.push_back(entry.second);
}

void ControlButton::setAdjustBackgroundImage(bool adjustBackgroundImage)
{
    _doesAdjustBackgroundImage = adjustBackgroundImage;
    needsLayout();
}

void ControlButton::setPreferredSize(const Size& size)
{
    // Only a size that is zero both ways makes the background follow the title again. A size of
    // 120 by 0 counts as preferred: it turns the fitting off, and needsLayout later takes just the
    // height from the title.
    if (size.width == 0.0f && size.height == 0.0f)
    {
        _doesAdjustBackgroundImage = true;
    }
    else
    {
        _doesAdjustBackgroundImage = false;
        for (const auto& entry : _backgroundSpriteDispatchTable)
            entry.second->setPreferredSize(size);
    }
    _preferredSize = size;
    needsLayout();
}

void ControlButton::setMargins(int marginH, int marginV)
{
    _marginH = marginH;
    _marginV = marginV;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& labelAnchorPoint)
{
    _labelAnchorPoint = labelAnchorPoint;
    if (_titleLabel != nullptr)
        _titleLabel->setAnchorPoint(labelAnchorPoint);
}

void ControlButton::setOpacity(uint8_t opacity)
{
    Control::setOpacity(opacity);
    // A node that serves several states is visited once per entry; this does no harm, as it gets
    // the same value each time.
    for (const auto& entry : _backgroundSpriteDispatchTable)
        entry.second->setOpacity(opacity);
    for (const auto& entry : _titleLabelDispatchTable)
        entry.second->setOpacity(opacity);
}

void ControlButton::updateDisplayedOpacity(uint8_t parentOpacity)
{
    Control::updateDisplayedOpacity(parentOpacity);
    // The parts are given the parent's value and not the button's displayed one, because
    // setOpacity has already put the button's opacity on them and it would count twice.
    for (const auto& entry : _backgroundSpriteDispatchTable)
        entry.second->updateDisplayedOpacity(parentOpacity);
    for (const auto& entry : _titleLabelDispatchTable)
        entry.second->updateDisplayedOpacity(parentOpacity);
}

void ControlButton::setColor(const Color3B& colour)
{
    Control::setColor(colour);
    for (const auto& entry : _backgroundSpriteDispatchTable)
        entry.second->setColor(colour);
    // This also tints the titles, but the state colours in _titleColorDispatchTable stay as they
    // were. The next needsLayout gives the shown title its state colour back, so a lasting title
    // colour belongs in setTitleColorForState.
    for (const auto& entry : _titleLabelDispatchTable)
        entry.second->setColor(colour);
}

void ControlButton::updateDisplayedColor(const Color3B& parentColor)
{
    Control::updateDisplayedColor(parentColor);
    for (const auto& entry : _backgroundSpriteDispatchTable)
        entry.second->updateDisplayedColor(parentColor);
    for (const auto& entry : _titleLabelDispatchTable)
        entry.second->updateDisplayedColor(parentColor);
}

bool ControlButton::cascadesPlainlyInto(Node* child) const
{
    // Answering false for the parts keeps the ordinary cascade off them; they get their colour and
    // opacity from the table loops above. Other children cascade as usual.
    return !holdsTitleNode(child) && !holdsBackgroundNode(child);
}

void ControlButton::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    needsLayout();
}

void ControlButton::setSelected(bool selected)
{
    Control::setSelected(selected);
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted)
{
    // The state has to change before needsLayout, which chooses title, colour and background by
    // it.
    _state = highlighted ? State::HIGHLIGHTED : State::NORMAL;
    Control::setHighlighted(highlighted);
    // A zoom still running from the last change would pull the scale towards its old target while
    // the new one runs.
    stopActionByTag(kZoomActionTag);
    needsLayout();
    if (!_zoomOnTouchDown)
        return;
    // With the default ratio a press grows the button to 1.1 in 0.05 seconds, and a release brings
    // it back to 1. A disabled or selected button also goes to 1, whatever its highlight.
    const float scale = isHighlighted() && isEnabled() && !isSelected() ? _scaleRatio : 1.0f;
    auto* zoom = ScaleTo::create(kZoomSeconds, scale);
    if (zoom == nullptr)
        return;
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

// ---- Layout ----

void ControlButton::centreInContent(Node* node) const
{
    const Size size = getContentSize();
    node->setPosition(Vec2(size.width / 2, size.height / 2));
}

void ControlButton::needsLayout()
{
    if (!_parentInited)
        return;
    // The nodes shown so far are hidden before new ones are chosen; otherwise the old state's
    // title or background would stay visible under or over the new one.
    if (_titleLabel != nullptr)
        _titleLabel->setVisible(false);
    if (_backgroundSprite != nullptr)
        _backgroundSprite->setVisible(false);
    setLabelAnchorPoint(_labelAnchorPoint);

    _currentTitle = getTitleForState(_state);
    _currentTitleColor = getTitleColorForState(_state);
    setTitleLabel(getTitleLabelForState(_state));
    if (auto* protocol = dynamic_cast<LabelProtocol*>(_titleLabel); protocol != nullptr && !_currentTitle.empty())
        protocol->setString(_currentTitle);
    if (_titleLabel != nullptr)
    {
        _titleLabel->setColor(_currentTitleColor);
        centreInContent(_titleLabel);
    }
    setBackgroundSprite(getBackgroundSpriteForState(_state));
    if (_backgroundSprite != nullptr)
        centreInContent(_backgroundSprite);

    // Measured after the text is set, since the new string decides the size.
    const Size titleSize = _titleLabel != nullptr ? _titleLabel->getBoundingBox().size : Size::ZERO;
    if (_backgroundSprite != nullptr)
    {
        // With the default margins of 8 and 2, a title of 100 by 20 gets a background of 116 by
        // 24, as each margin counts on both sides.
        if (_doesAdjustBackgroundImage)
        {
            // Negative margins never make a negative size.
            _backgroundSprite->setContentSize(
                Size(std::max(0.0f, titleSize.width + static_cast<float>(_marginH) * 2),
                     std::max(0.0f, titleSize.height + static_cast<float>(_marginV) * 2)));
        }
        else
        {
            // Each dimension falls back on its own: a preferred size of 120 by 0 with a title of
            // 100 by 20 gives 120 by 20.
            Size preferred = _backgroundSprite->getPreferredSize();
            if (preferred.width <= 0)
                preferred.width = titleSize.width;
            if (preferred.height <= 0)
                preferred.height = titleSize.height;
            _backgroundSprite->setContentSize(preferred);
        }
    }

    const Rect titleRect = _titleLabel != nullptr ? _titleLabel->getBoundingBox() : Rect::ZERO;
    const Rect backgroundRect = _backgroundSprite != nullptr ? _backgroundSprite->getBoundingBox() : Rect::ZERO;
    // Both nodes were centred on the same point above, so the union is the size they cover
    // together, even where the title is larger than the background.
    setContentSize(ControlUtils::RectUnion(titleRect, backgroundRect).size);

    if (_titleLabel != nullptr)
    {
        // The first centring used the old content size. If the button has just grown to 116 by 24,
        // the centre is now at 58, 12, and both nodes must move there.
        centreInContent(_titleLabel);
        _titleLabel->setVisible(true);
    }
    if (_backgroundSprite != nullptr)
    {
        centreInContent(_backgroundSprite);
        _backgroundSprite->setVisible(true);
    }
}

// ---- Touches ----

bool ControlButton::onTouchBegan(Touch* touch, Event* /*event*/)
{
    // Returning false leaves the touch unclaimed. The null test comes first, and a button under a
    // hidden parent refuses even though it is visible itself.
    if (touch == nullptr || !isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents())
        return false;
    _isPushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(EventType::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event* /*event*/)
{
    if (touch == nullptr)
        return;
    // A button disabled or selected during a press loses its highlight here without an event being
    // sent.
    if (!isEnabled() || !isPushed() || isSelected())
    {
        if (isHighlighted())
            setHighlighted(false);
        return;
    }
    // The highlight serves as memory of whether the last position was inside. Sliding off and back
    // gives DRAG_EXIT, then DRAG_OUTSIDE for further moves out there, then DRAG_ENTER, and
    // DRAG_INSIDE from then on.
    const bool inside = isTouchInside(touch);
    if (inside && !isHighlighted())
    {
        setHighlighted(true);
        sendActionsForControlEvents(EventType::DRAG_ENTER);
    }
    else if (inside)
    {
        sendActionsForControlEvents(EventType::DRAG_INSIDE);
    }
    else if (isHighlighted())
    {
        setHighlighted(false);
        sendActionsForControlEvents(EventType::DRAG_EXIT);
    }
    else
    {
        sendActionsForControlEvents(EventType::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event* /*event*/)
{
    // Push and highlight are cleared before the event goes out, so a handler that asks the button
    // finds it already released.
    _isPushed = false;
    setHighlighted(false);
    const bool inside = touch != nullptr && isTouchInside(touch);
    // A null touch counts as outside. The event must stay the last step: a handler may drop the
    // last reference, and the button is only kept alive until this call returns.
    sendActionsForControlEvents(inside ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled(Touch* /*touch*/, Event* /*event*/)
{
    _isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

} // namespace tesmo::extension
