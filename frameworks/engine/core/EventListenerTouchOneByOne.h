#pragma once

#include "core/EventListener.h"
#include "core/Touch.h"
#include "core/Vector.h"

#include <functional>
#include <string>

namespace tesmo
{

// Offered each touch on its own; a touch claimed on "began" brings its later
// phases, and a swallowing listener keeps it from the listeners after it.
class EventListenerTouchOneByOne : public EventListener
{
public:
    static const std::string LISTENER_ID;

    using TouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();
    ~EventListenerTouchOneByOne() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    // The touches this listener claimed and that have not ended yet. Each is
    // retained, so an ended touch can never be mistaken for a new one.
    const Vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }
    bool hasClaimed(Touch* touch) const { return _claimedTouches.contains(touch); }
    void claimTouch(Touch* touch) { _claimedTouches.pushBack(touch); }
    void releaseClaimedTouch(Touch* touch) { _claimedTouches.eraseObject(touch, true); }

    // Drops an ended or cancelled touch from every live one-by-one listener,
    // registered or not, so none keeps it past its end.
    static void forgetTouchEverywhere(Touch* touch);

    TouchBeganCallback onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

private:
    EventListenerTouchOneByOne();
    bool init();

    Vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

} // namespace tesmo
