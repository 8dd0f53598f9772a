/*
 * Tags the event as FOCUS and stores both widget pointers as given, null included.
 */
#include "core/EventFocus.h"

namespace tesmo
{

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus)
{
}

EventFocus::~EventFocus() = default;

} // namespace tesmo
