/*
 * Turns show and hide requests into SDL text input calls and pairs of keyboard notices. The shared
 * flag s_shown lets a request through only when it changes the state, so the notices alternate
 * between shown and hidden.
 */
#include "platform/linux/ScreenKeyboard.h"

#include "platform/linux/KeyboardNotification.h"
#include "platform/linux/KeyboardNotificationCenter.h"

#include <SDL.h>

namespace tesmo::platform
{

namespace
{

bool s_shown = false;

void announce(KeyboardNotification::Name name, const Rect& screen)
{
    KeyboardNotification notification;
    notification.name = name;
    // A screen at 0, 0 of 320 x 480 gives a frame at 0, 480 of 320 x 0.
    const Rect bottomEdge(screen.origin.x, screen.origin.y + screen.size.height, screen.size.width, 0.0f);
    notification.beginFrame = bottomEdge;
    notification.endFrame = bottomEdge;
    KeyboardNotificationCenter::getInstance().post(notification);
}

} // namespace

void ScreenKeyboard::show(const Rect& screen)
{
    if (s_shown)
        return;
    // Set before the notices are posted, so a receiver that calls show() again returns early
    // instead of announcing twice.
    s_shown = true;
    SDL_StartTextInput();
    announce(KeyboardNotification::Name::WillShow, screen);
    announce(KeyboardNotification::Name::DidShow, screen);
}

void ScreenKeyboard::hide(const Rect& screen)
{
    if (!s_shown)
        return;
    s_shown = false;
    SDL_StopTextInput();
    announce(KeyboardNotification::Name::WillHide, screen);
    announce(KeyboardNotification::Name::DidHide, screen);
}

bool ScreenKeyboard::isShown()
{
    return s_shown;
}

} // namespace tesmo::platform
