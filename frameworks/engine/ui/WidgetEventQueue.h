#pragma once

#include <cstddef>
#include <functional>

namespace tesmo::ui
{

class Widget;

// Widget events raised while a widget draws (a layout pass run by `visit` may resize or move
// things that report) wait here, their senders retained, and go out at the next scheduler update
// in the order raised: no handler can change the tree under a running visit. Events raised
// anywhere else go out at once, with the sender kept alive until the handler returns.
class WidgetEventQueue
{
public:
    // Marks a widget visit under way for as long as it lives.
    class VisitScope
    {
    public:
        VisitScope();
        ~VisitScope();
        VisitScope(const VisitScope&) = delete;
        VisitScope& operator=(const VisitScope&) = delete;
    };

    static bool isVisitRunning();
    static void send(Widget* sender, std::function<void()> event);

    static std::size_t getHeldCount();
    // Sends the held events whose senders are still in a running scene; the others are dropped.
    static void flush();
    // Drops every held event (the Director is going away).
    static void clear();
};

} // namespace tesmo::ui
