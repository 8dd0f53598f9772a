#pragma once

#include "actions/ActionInterval.h"

namespace tesmo
{

// Runs an inner interval action over the inner action's own duration, handing it this
// action's progress bent through an easing curve. The inner action is started, updated and
// stopped with this one and never stepped, so its own elapsed time stays 0.
class ActionEase : public ActionInterval
{
public:
    ~ActionEase() override;

    // Null when the inner action has no copy.
    ActionEase* clone() const override = 0;
    // Null when the inner action has no reverse.
    ActionEase* reverse() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Hands the inner action the time unchanged; the curves override it.
    void update(float time) override;

    virtual ActionInterval* getInnerAction();

    // Takes the inner action's current duration and holds the action; false for no action, for this
    // ease itself, and for an action that holds this ease when anything besides its maker holds it.
    bool initWithAction(ActionInterval* action);

protected:
    void appendHeldActions(std::vector<const Action*>& held) const override { held.push_back(_inner); }
    ActionEase() = default;

    // The end of every create: the new ease autoreleased, or null (and gone) without an action.
    template<class Ease>
    static Ease* created(Ease* ease, ActionInterval* action)
    {
        if (ease->initWithAction(action))
        {
            ease->autorelease();
            return ease;
        }
        ease->release();
        return nullptr;
    }

    // An ease of the class over the inner action, or null for none.
    template<class Ease, class... Parameters>
    static Ease* over(ActionInterval* inner, Parameters... parameters)
    {
        return inner != nullptr ? Ease::create(inner, parameters...) : nullptr;
    }

    ActionInterval* innerClone() const;
    ActionInterval* innerReverse() const;
    // The eased time reaches the inner action only while this one runs on the node it started on.
    void updateInner(float easedTime);

    ActionInterval* _inner = nullptr;
};

} // namespace tesmo
