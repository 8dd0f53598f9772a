#pragma once

#include "core/EventKeyboard.h"
#include "ui/Widget.h"

#include <algorithm>
#include <vector>

namespace tesmo
{
class EventListenerKeyboard;
} // namespace tesmo

namespace tesmo::ui
{

// Turns the direction keys into focus moves while d-pad navigation is on.
class Widget::FocusNavigationController
{
public:
    FocusNavigationController() = default;
    ~FocusNavigationController();
    FocusNavigationController(const FocusNavigationController&) = delete;
    FocusNavigationController& operator=(const FocusNavigationController&) = delete;

    // Deletes the controller, or, while its key handler runs, once that handler returns.
    static void destroy(FocusNavigationController* controller);

    void enableFocusNavigation(bool flag);
    void setFirstFocusedWidget(Widget* widget) { _firstFocusedWidget = widget; }
    Widget* getFirstFocusedWidget() const { return _firstFocusedWidget; }
    // A widget being destroyed must not stay the place the next key moves from.
    void forgetWidget(Widget* widget);

private:
    void onKeypadKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    void addKeyboardEventListener();
    void removeKeyboardEventListener();

    EventListenerKeyboard* _keyboardListener = nullptr;
    Widget* _firstFocusedWidget = nullptr;
    bool _enableFocusNavigation = false;
    int _keyboardEventPriority = 1;
    bool _handlingKey = false;
    bool _destroyPending = false;
    // Widgets destroyed while a key handler runs: a search result among them is dropped.
    std::vector<Widget*> _destroyedWhileHandling;
};

} // namespace tesmo::ui
