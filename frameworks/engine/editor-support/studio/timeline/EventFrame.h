#pragma once

#include "editor-support/studio/timeline/Frame.h"

#include <string>

namespace studio::timeline
{

// Reports itself to the owning action's frame-event listener when entered at or after its
// own index; entered before it (the timeline stands before its first key frame) it waits.
// Entered again from inside its own report (a listener jumping back onto it) it stays silent,
// so that such a listener does not call itself without end.
class EventFrame : public Frame
{
public:
    static EventFrame* create();
    EventFrame() = default;

    void onEnter(Frame* nextFrame) override;
    Frame* clone() override;

    const std::string& getEvent() const { return _event; }
    void setEvent(const std::string& event) { _event = event; }

private:
    std::string _event;
};

} // namespace studio::timeline
