#pragma once

#include "platform/linux/PlatformEvent.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

union SDL_Event;

namespace tesmo::platform
{

class GLSurface;

// Turns SDL's events into platform events:
// - the left mouse button and touch-screen fingers become touches (the mouse has
//   id kMouseTouchId; SDL's mouse copies of finger touches are left out);
// - text input becomes inserted text, text editing becomes marked text, and while
//   text input is on, Backspace becomes one backward deletion and Return inserts
//   "\n"; no key events are produced otherwise;
// - window focus and visibility become the life-cycle notices, always in the
//   order resign active, enter background / enter foreground, become active;
//   resigning active first cancels every touch still down;
// - size changes become Resize, SDL's quit becomes Quit.
// Input (touches and text) always waits in a queue until the GL view polls it at
// its frame; the notices go to the handler when one is set (at once, inside pump),
// else into the same queue. Main thread only.
class EventPump
{
public:
    static constexpr std::intptr_t kMouseTouchId = -1;
    // The queue keeps at most this many events; older ones are dropped.
    static constexpr std::size_t kMaxQueuedEvents = 4096;

    using Handler = std::function<void(const PlatformEvent&)>;

    EventPump();
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // False when SDL's event system could not start (logged); pump then does nothing.
    bool isReady() const { return ready_; }

    // The surface whose window the notices concern and whose pixels positions are
    // given in; not owned; null detaches.
    void attachSurface(const GLSurface* surface);
    void setHandler(Handler handler);

    // Moves every pending SDL event through the translation.
    void pump();

    // Oldest queued event, if any.
    std::optional<PlatformEvent> pollEvent();
    std::vector<PlatformEvent> takeEvents();
    // The queued touches and text, oldest first; queued notices stay.
    std::vector<PlatformEvent> takeInputEvents();
    std::size_t getQueuedCount() const { return queue_.size(); }

    // Opens or closes the text input (and the input method) for a text field.
    void setTextInputActive(bool active);
    bool isTextInputActive() const;
    // Where the text being typed lies, in window coordinates, so the input method's window
    // stays beside it.
    void setTextInputRect(int x, int y, int width, int height);

private:
    enum class Lifecycle
    {
        Active,
        Inactive,
        Background,
    };

    void translate(const SDL_Event& event);
    void translateMouseButton(const SDL_Event& event);
    void translateMouseMotion(const SDL_Event& event);
    void translateFinger(const SDL_Event& event);
    void translateKey(const SDL_Event& event);
    void translateWindow(const SDL_Event& event);

    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void cancelActiveTouches();

    void trackTouch(TouchPhase phase, std::intptr_t id, float x, float y);
    void emitText(PlatformEvent::Type type, std::string text);
    void emitResize();
    void emit(PlatformEvent::Type type);
    void deliver(PlatformEvent event);
    void enqueue(PlatformEvent event);

    bool concernsSurface(std::uint32_t windowId) const;
    float mouseScale() const;
    bool fingerScale(std::uint32_t windowId, float& width, float& height) const;

    bool ready_ = false;
    const GLSurface* surface_ = nullptr;
    Handler handler_;
    std::deque<PlatformEvent> queue_;
    bool droppingEvents_ = false;
    Lifecycle lifecycle_ = Lifecycle::Active;
    // Touches down now, by id, at their last position.
    std::map<std::intptr_t, TouchPoint> activeTouches_;
};

} // namespace tesmo::platform
