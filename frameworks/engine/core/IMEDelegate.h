#pragma once

#include "core/math/Rect.h"

#include <cstddef>
#include <string>

namespace tesmo
{

// The keyboard's frame before and after its show or hide animation, in the GL
// view's coordinates.
struct IMEKeyboardNotificationInfo
{
    Rect begin;
    Rect end;
    // Seconds.
    float duration = 0.0f;
};

// Something that can take typed text. A delegate is registered with the
// IMEDispatcher for its whole life; at most one delegate is attached to the
// keyboard at a time. The defaults refuse both attaching and detaching.
class IMEDelegate
{
public:
    virtual ~IMEDelegate();

    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    IMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // len is the byte length of the UTF-8 text.
    virtual void insertText(const char* /*text*/, size_t /*len*/) {}
    virtual void deleteBackward() {}
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}

public:
    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;
};

} // namespace tesmo
