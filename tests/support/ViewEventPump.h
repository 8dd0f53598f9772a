#pragma once

// Feeding a test's own SDL events to a HeadlessView the way the device loop would.

#include "platform/ios/CCEAGLView.h"
#include "platform/linux/EventPump.h"
#include "platform/linux/RunLoop.h"

namespace tesmo::test
{

// Makes the pump the main run loop's, reading the view's surface, with the events queued so far
// taken away; false when SDL's events cannot be read.
inline bool pumpEventsOf(platform::EventPump& pump, CCEAGLView* eaglView)
{
    if (!pump.isReady())
        return false;
    pump.attachSurface(eaglView->context());
    pump.pump();
    pump.takeEvents();
    platform::RunLoop::main().setEventPump(&pump);
    return true;
}

} // namespace tesmo::test
