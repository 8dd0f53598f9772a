/*
 * Translates SDL's events into PlatformEvents. pump drains SDL's queue through translate, whose
 * helpers turn mouse and fingers into touches, keys and composition into text events, and window
 * changes into lifecycle steps. Everything ends in deliver: touches and text wait in the queue
 * until they are polled or taken, while other events go straight to the handler if one is set and
 * are queued if not. activeTouches_ and lifecycle_ hold the state that keeps touch phases and
 * lifecycle events paired.
 */
#include "platform/linux/EventPump.h"

#include "core/Log.h"
#include "platform/linux/GLSurface.h"

#include <SDL.h>

namespace tesmo::platform
{

namespace
{

bool isInputEvent(const PlatformEvent& event)
{
    using Type = PlatformEvent::Type;
    return event.type == Type::Touches || event.type == Type::InsertText ||
           event.type == Type::DeleteBackward || event.type == Type::MarkedText;
}

} // namespace

EventPump::EventPump()
{
    ready_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    if (!ready_)
    {
        log("Cannot start SDL's events: %s", SDL_GetError());
        return;
    }
    // The keyboard stays closed until a text field opens it.
    SDL_StopTextInput();
}

EventPump::~EventPump()
{
    // SDL counts subsystem starts, so only a start that succeeded may be undone here; an extra
    // quit could end the events for another user of them.
    if (ready_)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void EventPump::attachSurface(const GLSurface* surface)
{
    surface_ = surface;
}

void EventPump::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void EventPump::pump()
{
    if (!ready_)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1)
        translate(event);
}

std::optional<PlatformEvent> EventPump::pollEvent()
{
    if (queue_.empty())
        return std::nullopt;
    PlatformEvent event = std::move(queue_.front());
    queue_.pop_front();
    // Reading makes room, so a later overflow is a new one and is logged again.
    droppingEvents_ = false;
    return event;
}

std::vector<PlatformEvent> EventPump::takeEvents()
{
    std::vector<PlatformEvent> events(std::make_move_iterator(queue_.begin()),
                                      std::make_move_iterator(queue_.end()));
    queue_.clear();
    droppingEvents_ = false;
    return events;
}

// Splits the queue in one pass and keeps the order within both halves. Lifecycle, resize and quit
// events stay queued for pollEvent or takeEvents.
std::vector<PlatformEvent> EventPump::takeInputEvents()
{
    std::vector<PlatformEvent> input;
    std::deque<PlatformEvent> rest;
    for (PlatformEvent& event : queue_)
    {
        if (isInputEvent(event))
            input.push_back(std::move(event));
        else
            rest.push_back(std::move(event));
    }
    queue_ = std::move(rest);
    // With no input taken the queue is as full as before, so the overflow notice stays silenced.
    if (!input.empty())
        droppingEvents_ = false;
    return input;
}

void EventPump::setTextInputActive(bool active)
{
    if (active)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

bool EventPump::isTextInputActive() const
{
    return SDL_IsTextInputActive() == SDL_TRUE;
}

void EventPump::setTextInputRect(int x, int y, int width, int height)
{
    SDL_Rect area{x, y, width, height};
    SDL_SetTextInputRect(&area);
}

void EventPump::translate(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        translateMouseButton(event);
        break;
    case SDL_MOUSEMOTION:
        translateMouseMotion(event);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        translateFinger(event);
        break;
    case SDL_TEXTINPUT:
        emitText(PlatformEvent::Type::InsertText, event.text.text);
        break;
    case SDL_TEXTEDITING:
        emitText(PlatformEvent::Type::MarkedText, event.edit.text);
        break;
    // SDL allocates the text of this event and leaves freeing it to the receiver. emitText takes
    // its own copy as a std::string, so the buffer can go right after the call.
    case SDL_TEXTEDITING_EXT:
        emitText(PlatformEvent::Type::MarkedText, event.editExt.text != nullptr ? event.editExt.text : "");
        SDL_free(event.editExt.text);
        break;
    case SDL_KEYDOWN:
        translateKey(event);
        break;
    case SDL_WINDOWEVENT:
        translateWindow(event);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        enterBackground();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        enterForeground();
        break;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        emit(PlatformEvent::Type::Quit);
        break;
    default:
        break;
    }
}

void EventPump::translateMouseButton(const SDL_Event& event)
{
    const SDL_MouseButtonEvent& button = event.button;
    // SDL also reports fingers as a mouse with this ID; taking both would give two touches for one
    // finger.
    if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT)
        return;
    float scale = mouseScale();
    float x = static_cast<float>(button.x) * scale;
    float y = static_cast<float>(button.y) * scale;
    // A release counts only if its press is still tracked. After a focus loss has cancelled the
    // touch, the late button release yields nothing, so a touch is not both cancelled and ended.
    bool down = activeTouches_.count(kMouseTouchId) != 0;
    if (event.type == SDL_MOUSEBUTTONDOWN && !down)
        trackTouch(TouchPhase::Began, kMouseTouchId, x, y);
    else if (event.type == SDL_MOUSEBUTTONUP && down)
        trackTouch(TouchPhase::Ended, kMouseTouchId, x, y);
}

void EventPump::translateMouseMotion(const SDL_Event& event)
{
    const SDL_MouseMotionEvent& motion = event.motion;
    // Motion without the left button held makes no touch, as touches have no hovering.
    if (motion.which == SDL_TOUCH_MOUSEID || activeTouches_.count(kMouseTouchId) == 0)
        return;
    float scale = mouseScale();
    trackTouch(TouchPhase::Moved, kMouseTouchId, static_cast<float>(motion.x) * scale,
               static_cast<float>(motion.y) * scale);
}

void EventPump::translateFinger(const SDL_Event& event)
{
    const SDL_TouchFingerEvent& finger = event.tfinger;
    float width = 0.0f;
    float height = 0.0f;
    if (!fingerScale(finger.windowID, width, height))
        return;
    auto id = static_cast<std::intptr_t>(finger.fingerId);
    bool down = activeTouches_.count(id) != 0;
    float x = finger.x * width;
    float y = finger.y * height;
    // A second down for a tracked finger becomes a move, so an id does not begin twice; moves and
    // releases of an unknown finger are dropped.
    if (event.type == SDL_FINGERDOWN)
        trackTouch(down ? TouchPhase::Moved : TouchPhase::Began, id, x, y);
    else if (down)
        trackTouch(event.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, id, x, y);
}

void EventPump::translateKey(const SDL_Event& event)
{
    // Only editing keys are handled here, and only while text input is on. Typed characters arrive
    // separately as SDL_TEXTINPUT.
    if (!isTextInputActive())
        return;
    switch (event.key.keysym.sym)
    {
    case SDLK_BACKSPACE:
        emit(PlatformEvent::Type::DeleteBackward);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        emitText(PlatformEvent::Type::InsertText, "\n");
        break;
    default:
        break;
    }
}

void EventPump::translateWindow(const SDL_Event& event)
{
    if (!concernsSurface(event.window.windowID))
        return;
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        resignActive();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Focus may return before the shown or restored event. Going through enterForeground keeps
        // WillEnterForeground ahead of DidBecomeActive, and the later window event then finds
        // nothing to do.
        if (lifecycle_ == Lifecycle::Background)
            enterForeground();
        else
            becomeActive();
        break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
        enterBackground();
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        enterForeground();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        emitResize();
        break;
    default:
        break;
    }
}

void EventPump::resignActive()
{
    if (lifecycle_ != Lifecycle::Active)
        return;
    // Touches are cancelled first, so when no handler is set the cancellation is queued ahead of
    // WillResignActive.
    cancelActiveTouches();
    lifecycle_ = Lifecycle::Inactive;
    emit(PlatformEvent::Type::WillResignActive);
}

void EventPump::enterBackground()
{
    // An active app resigns first, so a minimize while active gives WillResignActive and then
    // DidEnterBackground. If hidden and minimized are both reported, the second stops at the check
    // below.
    resignActive();
    if (lifecycle_ == Lifecycle::Background)
        return;
    lifecycle_ = Lifecycle::Background;
    emit(PlatformEvent::Type::DidEnterBackground);
}

void EventPump::enterForeground()
{
    if (lifecycle_ != Lifecycle::Background)
        return;
    // Passing through Inactive is required, because becomeActive acts from that state alone.
    lifecycle_ = Lifecycle::Inactive;
    emit(PlatformEvent::Type::WillEnterForeground);
    // Coming back always ends active; focus may never be reported without a window manager.
    becomeActive();
}

void EventPump::becomeActive()
{
    if (lifecycle_ != Lifecycle::Inactive)
        return;
    lifecycle_ = Lifecycle::Active;
    emit(PlatformEvent::Type::DidBecomeActive);
}

void EventPump::cancelActiveTouches()
{
    if (activeTouches_.empty())
        return;
    PlatformEvent event;
    event.type = PlatformEvent::Type::Touches;
    event.phase = TouchPhase::Cancelled;
    for (const auto& entry : activeTouches_)
        event.touches.push_back(entry.second);
    // Forgetting the touches makes later moves and releases of the same ids count as untracked,
    // until a new press begins one.
    activeTouches_.clear();
    deliver(std::move(event));
}

void EventPump::trackTouch(TouchPhase phase, std::intptr_t id, float x, float y)
{
    TouchPoint point{id, x, y};
    // The map holds only touches still down. The event below carries the final position even
    // though the entry is gone.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        activeTouches_.erase(id);
    else
        activeTouches_[id] = point;
    PlatformEvent event;
    event.type = PlatformEvent::Type::Touches;
    event.phase = phase;
    event.touches.push_back(point);
    deliver(std::move(event));
}

void EventPump::emitText(PlatformEvent::Type type, std::string text)
{
    PlatformEvent event;
    event.type = type;
    event.text = std::move(text);
    deliver(std::move(event));
}

void EventPump::emitResize()
{
    PlatformEvent event;
    event.type = PlatformEvent::Type::Resize;
    // Without a surface the event still goes out, with its width and height left at their
    // defaults.
    if (surface_ != nullptr)
    {
        event.width = surface_->getPixelWidth();
        event.height = surface_->getPixelHeight();
    }
    deliver(std::move(event));
}

void EventPump::emit(PlatformEvent::Type type)
{
    PlatformEvent event;
    event.type = type;
    deliver(std::move(event));
}

void EventPump::deliver(PlatformEvent event)
{
    // Input is queued even when a handler is set, so that takeInputEvents can collect it later.
    // Other events reach the handler during pump, and so may overtake input that is still waiting.
    if (handler_ && !isInputEvent(event))
    {
        // A copy, because the handler may replace itself.
        Handler handler = handler_;
        handler(event);
        return;
    }
    enqueue(std::move(event));
}

void EventPump::enqueue(PlatformEvent event)
{
    // The queue never grows past kMaxQueuedEvents: the front event goes, whatever its type, to
    // admit the new one. The flag limits the log to one line until events are read.
    if (queue_.size() >= kMaxQueuedEvents)
    {
        if (!droppingEvents_)
            log("Input events are not being read; dropping the oldest");
        droppingEvents_ = true;
        queue_.pop_front();
    }
    queue_.push_back(std::move(event));
}

bool EventPump::concernsSurface(std::uint32_t windowId) const
{
    // With no surface attached, window events from every window are accepted.
    return surface_ == nullptr || surface_->getWindowId() == windowId;
}

float EventPump::mouseScale() const
{
    // Mouse positions come in window units, touches in pixels: at 2 pixels per unit, x = 100
    // becomes 200. Without a surface the positions pass unscaled.
    return surface_ != nullptr ? surface_->getPixelsPerWindowUnit() : 1.0f;
}

bool EventPump::fingerScale(std::uint32_t windowId, float& width, float& height) const
{
    // Finger positions are fractions of the window.
    if (surface_ != nullptr)
    {
        // On a surface 1280 pixels wide, a finger at 0.25 lands at x = 320.
        width = static_cast<float>(surface_->getPixelWidth());
        height = static_cast<float>(surface_->getPixelHeight());
        return true;
    }
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    // SDL finds no window for an ID it does not know, for instance one already destroyed; with no
    // size to scale by, the caller drops the finger event.
    if (window == nullptr)
        return false;
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return true;
}

} // namespace tesmo::platform
