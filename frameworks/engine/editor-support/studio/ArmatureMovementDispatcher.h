#pragma once

#include "core/Ref.h"
#include "core/WeakRef.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"

#include <memory>
#include <string>
#include <vector>

namespace studio
{

class Armature;

// A member function of a target that hears an armature's movement events.
using MovementEventSelector = void (tesmo::Ref::*)(Armature*, MovementEventType, const std::string&);

// Turns a member function of any Ref-derived class into a MovementEventSelector.
template<class T>
constexpr MovementEventSelector movementEventSelector(void (T::*method)(Armature*, MovementEventType,
                                                                        const std::string&))
{
    return static_cast<MovementEventSelector>(method);
}

// Hears one armature's movement events (it becomes its animation's movement listener) and passes
// each to the callbacks registered on it, in the order they were added. The armature and the
// targets are held weakly: a target that died is skipped and forgotten, and once the dispatcher is
// gone the listener it left in a living animation does nothing.
class ArmatureMovementDispatcher
{
public:
    explicit ArmatureMovementDispatcher(Armature* armature);

    ArmatureMovementDispatcher(const ArmatureMovementDispatcher&) = delete;
    ArmatureMovementDispatcher& operator=(const ArmatureMovementDispatcher&) = delete;

    // A pair already added, a null target or a null selector adds nothing.
    void addAnimationEventCallBack(tesmo::Ref* target, MovementEventSelector selector);
    void removeAnimationEventCallBack(tesmo::Ref* target, MovementEventSelector selector);
    // Calls every callback registered when the event comes and still registered when its turn
    // comes; each target is kept alive through its call.
    void animationEvent(Armature* armature, MovementEventType type, const std::string& movementID);

    // The armature while it lives, else null.
    Armature* getArmature() const { return _armature.get(); }
    size_t getCallBackCount() const;

private:
    struct CallBack
    {
        tesmo::WeakRef<tesmo::Ref> target;
        // The target's address, to find the entry again after the target died.
        const tesmo::Ref* key = nullptr;
        MovementEventSelector selector = nullptr;
    };
    // Shared with the animation's listener, so that a dispatcher deleted by a callback (or before
    // its armature) leaves nothing behind that the listener could reach.
    struct CallBacks
    {
        std::vector<CallBack> entries;
    };

    static void forward(const std::shared_ptr<CallBacks>& callBacks, Armature* armature, MovementEventType type,
                        const std::string& movementID);
    static bool isRegistered(const CallBacks& callBacks, const CallBack& callBack);

    tesmo::WeakRef<Armature> _armature;
    std::shared_ptr<CallBacks> _callBacks = std::make_shared<CallBacks>();
};

} // namespace studio
