#pragma once

#include "core/Event.h"

namespace tesmo::ui
{
class Widget;
} // namespace tesmo::ui

namespace tesmo
{

// A change of focus between two widgets; either may be null. The widgets are
// only carried, never dereferenced here.
class EventFocus : public Event
{
public:
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);
    ~EventFocus() override;

    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }
    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }

private:
    ui::Widget* _widgetGetFocus;
    ui::Widget* _widgetLoseFocus;
};

} // namespace tesmo
