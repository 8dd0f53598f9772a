#pragma once

#include "core/Layer.h"
#include "core/Vector.h"
#include "extensions/ControlEvents.h"
#include "extensions/Invocation.h"
#include "core/KeepAlive.h"

#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace tesmo
{
class Touch;
class Event;
} // namespace tesmo

namespace tesmo::extension
{

// Base of the target-action controls: a layer with a state, three flags, a swallowing touch
// listener of its own and, per event bit, an ordered list of invocations. A control reports an
// event to its invocations and, under Lua, to the script engine once per bit.
class Control : public Layer
{
public:
    using State = ControlState;
    using EventType = ControlEventType;
    using Handler = ControlHandler;

    static Control* create();

    Control();
    ~Control() override;

    // Refuses a second run: the control would get a second touch listener.
    bool init() override;

    void setOpacityModifyRGB(bool opacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return _selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return _highlighted; }
    virtual void needsLayout() {}
    // Each bit's invocations run on a retained snapshot of its list, so they may add or
    // remove invocations; the control lives until the call returns. Events raised from inside
    // its own handlers are not sent (ReentryGuard), so a handler may set its control's value.
    virtual void sendActionsForControlEvents(EventType events);
    virtual void addTargetWithActionForControlEvents(Ref* target, Handler action, EventType events);
    virtual void removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType events);
    // In this node's space; the origin for a null touch.
    virtual Vec2 getTouchLocation(Touch* touch);
    // False for a null touch and for a control without a parent.
    virtual bool isTouchInside(Touch* touch);
    virtual State getState() const { return _state; }

    bool hasVisibleParents() const;

    // The list of one event bit, made empty on first use.
    Vector<Invocation*>& dispatchListforControlEvent(EventType controlEvent);
    void addTargetWithActionForControlEvent(Ref* target, Handler action, EventType controlEvent);
    void removeTargetWithActionForControlEvent(Ref* target, Handler action, EventType controlEvent);

    // Whether Control::init has run through.
    bool isControlInitialised() const { return _controlInitialised; }

    // Appends the nodes this control retains beside its children (sprites and labels a script
    // may set): they are walked for loops of holds like its children.
    virtual void appendHeldBesideChildren(std::vector<const Ref*>& /*held*/) const {}

protected:
    // True, with the refusal as log line, when one of parts is or holds this control: an
    // initialiser taking them would retain a loop nothing frees.
    bool refusesHolders(std::initializer_list<const Node*> parts, const char* refusal) const;

    bool _enabled = false;
    bool _selected = false;
    bool _highlighted = false;
    std::unordered_map<int, Vector<Invocation*>*> _dispatchTable;
    bool _isOpacityModifyRGB = false;
    State _state = State::NORMAL;

private:
    void sendScriptControlEvent(int* mask);

    bool _controlInitialised = false;
};

} // namespace tesmo::extension
