#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace tesmo
{

class IMEDelegate;
struct IMEKeyboardNotificationInfo;

// Routes the system keyboard: text and deletions to the one attached delegate,
// show and hide notices to every registered delegate. Main thread only.
class IMEDispatcher
{
public:
    // Created on the first call, destroyed at process exit.
    static IMEDispatcher* sharedDispatcher();

    ~IMEDispatcher();

    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);

    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

    // len is the byte length; empty text reaches nobody.
    void dispatchInsertText(const char* text, size_t len);
    void dispatchDeleteBackward();
    // The text of the attached delegate, or the empty string.
    const std::string& getContentText();

    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    bool isRegistered(IMEDelegate* delegate) const;
    IMEDelegate* getAttachedDelegate() const;

    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

private:
    friend class IMEDelegate;

    IMEDispatcher();

    // Unregisters without creating the dispatcher, and is safe after it is gone.
    static void forgetDelegate(IMEDelegate* delegate);

    template<class Notice>
    void notifyAll(Notice notice, IMEKeyboardNotificationInfo& info);

    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace tesmo
