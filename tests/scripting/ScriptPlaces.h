#pragma once

namespace tesmo::test
{

// Where a script runs in a frame: its body is the global function `body`, run once, with the
// Director in the global `director`.
struct ScriptPlace
{
    const char* name;
    const char* script;
    // The body runs after the frame's scene was visited, so a pass it leaves open takes none of it.
    bool afterTheVisit;
};

inline constexpr ScriptPlace kScriptPlaces[] = {
    {"between frames", "body()", false},
    {"a scheduled function",
     "local scheduler = director:getScheduler() local entry entry = scheduler:scheduleScriptFunc(function() "
     "scheduler:unscheduleScriptEntry(entry) body() end, 0, false)",
     false},
    {"a director_after_visit listener",
     "local dispatcher = director:getEventDispatcher() local listener listener = "
     "cc.EventListenerCustom:create('director_after_visit', function() "
     "dispatcher:removeEventListener(listener) "
     "body() end) dispatcher:addEventListenerWithFixedPriority(listener, 1)",
     true},
    {"a director_after_draw listener",
     "local dispatcher = director:getEventDispatcher() local listener listener = "
     "cc.EventListenerCustom:create('director_after_draw', function() "
     "dispatcher:removeEventListener(listener) "
     "body() end) dispatcher:addEventListenerWithFixedPriority(listener, 1)",
     true},
};

} // namespace tesmo::test
