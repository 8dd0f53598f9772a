#pragma once

#include "core/Event.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tesmo
{

class Touch;

// One phase of a batch of touches, as the GL view reports it.
class EventTouch : public Event
{
public:
    // The GL view tracks at most this many fingers.
    static constexpr size_t MAX_TOUCHES = 5;

    enum class EventCode : int32_t
    {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    // The producer sets the event code before dispatching.
    EventTouch();
    ~EventTouch() override;

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode eventCode) { _eventCode = eventCode; }

    // Not retained: the producer keeps its touches alive during the dispatch.
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

} // namespace tesmo
