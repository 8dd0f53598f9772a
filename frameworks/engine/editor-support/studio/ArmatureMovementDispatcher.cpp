/*
 * Passes the movement events of one armature's animation on to registered member functions. The
 * constructor installs a listener that reaches the callback list through a weak pointer, and both
 * that listener and animationEvent end in forward, which does the calling. The list is shared
 * state that may change during a pass, so forward works on a copy and checks each entry against
 * the real list before its call.
 */
#include "editor-support/studio/ArmatureMovementDispatcher.h"

#include "core/KeepAlive.h"
#include "editor-support/studio/armature/Armature.h"

#include <algorithm>

namespace studio
{

ArmatureMovementDispatcher::ArmatureMovementDispatcher(Armature* armature) : _armature(armature)
{
    if (armature == nullptr || armature->getAnimation() == nullptr)
        return;
    // Capturing the shared pointer itself would keep the list alive as long as the animation's
    // listener, and events would go on after the dispatcher is gone.
    std::weak_ptr<CallBacks> callBacks = _callBacks;
    armature->getAnimation()->setMovementEventCallFunc(
        [callBacks](Armature* from, MovementEventType type, const std::string& movementID)
        {
            if (std::shared_ptr<CallBacks> alive = callBacks.lock())
                forward(alive, from, type, movementID);
        });
}

void ArmatureMovementDispatcher::addAnimationEventCallBack(tesmo::Ref* target, MovementEventSelector selector)
{
    if (target == nullptr || selector == nullptr)
        return;
    std::vector<CallBack>& entries = _callBacks->entries;
    // Entries of targets that died go first: a new target may have the old one's address.
    std::erase_if(entries, [](const CallBack& entry) { return entry.target.get() == nullptr; });
    // The target goes in twice, as the weak reference to call through and as the plain address to
    // compare by.
    const CallBack callBack{target, target, selector};
    if (isRegistered(*_callBacks, callBack))
        return;
    entries.push_back(callBack);
}

void ArmatureMovementDispatcher::removeAnimationEventCallBack(tesmo::Ref* target, MovementEventSelector selector)
{
    // Compares the stored address, which is never dereferenced, so an entry is found even when its
    // target has died.
    std::erase_if(_callBacks->entries, [target, selector](const CallBack& entry)
                  { return entry.key == target && entry.selector == selector; });
}

void ArmatureMovementDispatcher::animationEvent(Armature* armature, MovementEventType type,
                                               const std::string& movementID)
{
    forward(_callBacks, armature, type, movementID);
}

size_t ArmatureMovementDispatcher::getCallBackCount() const
{
    // Dead entries stay in the list until the next add or the end of the next pass, so the list's
    // size could be too high.
    return static_cast<size_t>(std::count_if(_callBacks->entries.begin(), _callBacks->entries.end(),
                                             [](const CallBack& entry) { return entry.target.get() != nullptr; }));
}

bool ArmatureMovementDispatcher::isRegistered(const CallBacks& callBacks, const CallBack& callBack)
{
    return std::any_of(callBacks.entries.begin(), callBacks.entries.end(),
                       [&callBack](const CallBack& entry)
                       {
                           return entry.key == callBack.key && entry.selector == callBack.selector &&
                                  entry.target.get() != nullptr;
                       });
}

void ArmatureMovementDispatcher::forward(const std::shared_ptr<CallBacks>& callBacks, Armature* armature,
                                         MovementEventType type, const std::string& movementID)
{
    // Held for the whole pass: a callback may remove callbacks or delete the dispatcher.
    const std::shared_ptr<CallBacks> held = callBacks;
    // Callbacks may add or remove entries, which would invalidate iterators into the real list.
    // One added during the pass is first called at the next event.
    const std::vector<CallBack> snapshot = held->entries;
    for (const CallBack& callBack : snapshot)
    {
        tesmo::Ref* target = callBack.target.get();
        // The second test drops a callback that an earlier one in this pass has removed.
        if (target == nullptr || !isRegistered(*held, callBack))
            continue;
        tesmo::KeepAlive keepTarget(target);
        (target->*callBack.selector)(armature, type, movementID);
    }
    std::erase_if(held->entries, [](const CallBack& entry) { return entry.target.get() == nullptr; });
}

} // namespace studio
