#pragma once

#include "core/EventListener.h"

#include <functional>
#include <string>

namespace tesmo::ui
{
class Widget;
} // namespace tesmo::ui

namespace tesmo
{

class EventListenerFocus : public EventListener
{
public:
    static const std::string LISTENER_ID;

    // Takes the widget that loses focus, then the one that gains it.
    using FocusChangedCallback = std::function<void(ui::Widget*, ui::Widget*)>;

    static EventListenerFocus* create();
    ~EventListenerFocus() override;

    bool checkAvailable() override;
    EventListenerFocus* clone() override;

    FocusChangedCallback onFocusChanged;

private:
    EventListenerFocus();
    bool init();
};

} // namespace tesmo
