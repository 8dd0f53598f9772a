/*
 * Keeps the registered delegates in order of registration, with at most one of them attached.
 * Text, deletions and content queries go to the attached delegate, while keyboard notices go to
 * all registered ones. A delegate has to be registered before it can attach, and removing it also
 * ends its attachment. Callbacks may call back into the dispatcher, so state is updated before the
 * delegates are told.
 */
#include "core/IMEDispatcher.h"

#include "core/Constants.h"
#include "core/IMEDelegate.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <vector>

namespace tesmo
{

class IMEDispatcher::Impl
{
public:
    // A delegate destroyed during a notice may hand its address to a delegate
    // created in the same callback; the registration number tells the two apart.
    struct Registration
    {
        IMEDelegate* delegate;
        uint64_t number;

        bool operator==(const Registration&) const = default;
    };

    std::list<Registration>::iterator find(IMEDelegate* delegate)
    {
        return std::find_if(delegates.begin(), delegates.end(),
                            [delegate](const Registration& entry) { return entry.delegate == delegate; });
    }
    bool contains(IMEDelegate* delegate) { return find(delegate) != delegates.end(); }
    // If a delegate registered as number 3 is destroyed and a new one takes its address as number
    // 4, the old entry no longer matches here, though the overload by address would still find
    // one.
    bool contains(const Registration& registration)
    {
        return std::find(delegates.begin(), delegates.end(), registration) != delegates.end();
    }

    std::list<Registration> delegates;
    // Raised before use, so the first registration gets 1, and not lowered on removal, so numbers
    // are not reused.
    uint64_t registrations = 0;
    IMEDelegate* attached = nullptr;
};

namespace
{

// Set while the process-wide dispatcher exists; cleared by its destruction, so
// delegates destroyed later at exit do not reach a dead object.
IMEDispatcher* s_liveDispatcher = nullptr;

} // namespace

IMEDispatcher* IMEDispatcher::sharedDispatcher()
{
    // A function-local static is created once, also with concurrent first callers.
    static IMEDispatcher instance;
    return &instance;
}

IMEDispatcher::IMEDispatcher() : _impl(std::make_unique<Impl>())
{
    s_liveDispatcher = this;
}

IMEDispatcher::~IMEDispatcher()
{
    if (s_liveDispatcher == this)
        s_liveDispatcher = nullptr;
}

void IMEDispatcher::forgetDelegate(IMEDelegate* delegate)
{
    if (s_liveDispatcher != nullptr)
        s_liveDispatcher->removeDelegate(delegate);
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    // A delegate is listed once at most; removeDelegate relies on this, as it erases only the
    // first match.
    if (delegate == nullptr || _impl->contains(delegate))
        return;
    _impl->delegates.push_back({delegate, ++_impl->registrations});
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    if (delegate == nullptr)
        return;
    auto it = _impl->find(delegate);
    if (it == _impl->delegates.end())
        return;
    // No didDetachWithIME here: when the call comes from IMEDelegate's destructor, the derived
    // part of the object is already gone.
    if (_impl->attached == delegate)
        _impl->attached = nullptr;
    _impl->delegates.erase(it);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    if (delegate == nullptr || !_impl->contains(delegate))
        return false;

    if (IMEDelegate* previous = _impl->attached; previous != nullptr)
    {
        // Both sides are asked before anything changes, so a refusal by either leaves the previous
        // delegate attached. Attaching the delegate that is already attached also comes through
        // here: it is detached and then attached again.
        if (!previous->canDetachWithIME() || !delegate->canAttachWithIME())
            return false;
        // Cleared first, so that didDetachWithIME finds no delegate attached if it queries the
        // dispatcher.
        _impl->attached = nullptr;
        previous->didDetachWithIME();
    }
    else if (!delegate->canAttachWithIME())
    {
        return false;
    }

    // Set before the notice, so that didAttachWithIME can already use the dispatcher as the
    // attached delegate.
    _impl->attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate)
{
    // A request from a delegate that has since lost the keyboard to another fails here and leaves
    // the current one attached.
    if (delegate == nullptr || delegate != _impl->attached || !delegate->canDetachWithIME())
        return false;
    _impl->attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t len)
{
    if (text == nullptr || len == 0 || _impl->attached == nullptr)
        return;
    _impl->attached->insertText(text, len);
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (_impl->attached != nullptr)
        _impl->attached->deleteBackward();
}

const std::string& IMEDispatcher::getContentText()
{
    if (_impl->attached != nullptr)
        return _impl->attached->getContentText();
    return STD_STRING_EMPTY;
}

// Notice is a pointer to one of IMEDelegate's virtual methods, so the four keyboard notices share
// this walk and overrides are still called. The same info object goes to each delegate in turn, so
// a change made by one is seen by the next.
template<class Notice>
void IMEDispatcher::notifyAll(Notice notice, IMEKeyboardNotificationInfo& info)
{
    // Callbacks may register or unregister delegates: walk a snapshot, and skip
    // the registrations that ended meanwhile. Newcomers wait for the next notice.
    const std::vector<Impl::Registration> snapshot(_impl->delegates.begin(), _impl->delegates.end());
    for (const Impl::Registration& registration : snapshot)
    {
        // Checked right before each call, since any earlier callback in this walk may have
        // destroyed the delegate.
        if (_impl->contains(registration))
            (registration.delegate->*notice)(info);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardDidHide, info);
}

bool IMEDispatcher::isRegistered(IMEDelegate* delegate) const
{
    return delegate != nullptr && _impl->contains(delegate);
}

IMEDelegate* IMEDispatcher::getAttachedDelegate() const
{
    return _impl->attached;
}

} // namespace tesmo
