/*
 * Moves widget focus with four direction keys. While navigation is enabled, a retained keyboard
 * listener passes each press to onKeypadKeyPressed, which asks the current widget for its
 * neighbour and stores the answer as the next starting point. Focus listeners run inside that
 * search and may destroy widgets or this controller, so _handlingKey marks the time when deletions
 * are only noted: widgets in _destroyedWhileHandling, the controller itself in _destroyPending.
 */
#include "ui/FocusNavigationController.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerKeyboard.h"

namespace tesmo::ui
{

namespace
{

constexpr int kKeyDpadLeft = 156;
constexpr int kKeyDpadRight = 157;
constexpr int kKeyDpadUp = 158;
constexpr int kKeyDpadDown = 159;

} // namespace

Widget::FocusNavigationController::~FocusNavigationController()
{
    removeKeyboardEventListener();
}

void Widget::FocusNavigationController::destroy(FocusNavigationController* controller)
{
    if (controller == nullptr)
        return;
    if (controller->_handlingKey)
    {
        // The handler is still on the stack: stop listening now, delete when it returns.
        controller->removeKeyboardEventListener();
        controller->_enableFocusNavigation = false;
        controller->_firstFocusedWidget = nullptr;
        controller->_destroyPending = true;
        return;
    }
    delete controller;
}

void Widget::FocusNavigationController::forgetWidget(Widget* widget)
{
    if (_firstFocusedWidget == widget)
        _firstFocusedWidget = nullptr;
    // The address is kept only for comparison with the search result and is not dereferenced, as
    // the widget is going away.
    if (_handlingKey)
        _destroyedWhileHandling.push_back(widget);
}

void Widget::FocusNavigationController::enableFocusNavigation(bool flag)
{
    if (_enableFocusNavigation == flag)
        return;
    _enableFocusNavigation = flag;
    if (flag)
        addKeyboardEventListener();
    else
        removeKeyboardEventListener();
}

void Widget::FocusNavigationController::addKeyboardEventListener()
{
    if (_keyboardListener != nullptr)
        return;
    _keyboardListener = EventListenerKeyboard::create();
    // This own reference keeps the pointer valid until removeKeyboardEventListener releases it.
    _keyboardListener->retain();
    _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode keyCode, Event* event)
    { onKeypadKeyPressed(keyCode, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_keyboardListener,
                                                                                     _keyboardEventPriority);
}

void Widget::FocusNavigationController::removeKeyboardEventListener()
{
    if (_keyboardListener == nullptr)
        return;
    // At shutdown the director may already be gone; asking for it this way does not create a new
    // one just to unregister.
    if (Director* director = Director::getInstanceIfCreated())
        director->getEventDispatcher()->removeEventListener(_keyboardListener);
    _keyboardListener->release();
    _keyboardListener = nullptr;
}

void Widget::FocusNavigationController::onKeypadKeyPressed(EventKeyboard::KeyCode keyCode, Event* /*event*/)
{
    if (!_enableFocusNavigation || _firstFocusedWidget == nullptr)
        return;
    FocusDirection direction;
    switch (static_cast<int>(keyCode))
    {
    case kKeyDpadLeft: direction = FocusDirection::LEFT; break;
    case kKeyDpadRight: direction = FocusDirection::RIGHT; break;
    case kKeyDpadUp: direction = FocusDirection::UP; break;
    case kKeyDpadDown: direction = FocusDirection::DOWN; break;
    default: return;
    }

    // Set only after the key is known to be a direction, so the early returns above leave no flag
    // behind.
    _handlingKey = true;
    Widget* from = _firstFocusedWidget;
    // Keeps the starting widget alive through its own search, even if a focus listener removes it
    // from its parent.
    from->retain();
    Widget* found = from->findNextFocusedWidget(direction, from);
    // A focus listener may have destroyed the found widget or switched navigation off meanwhile.
    if (std::find(_destroyedWhileHandling.begin(), _destroyedWhileHandling.end(), found) !=
        _destroyedWhileHandling.end())
        found = nullptr;
    _destroyedWhileHandling.clear();
    if (found != nullptr)
        found->retain();
    if (!_destroyPending)
        _firstFocusedWidget = found;
    if (found != nullptr)
        found->release();
    // This may destroy the starting widget. The flag is still set, so a forgetWidget call from
    // here adds an entry, which the next line clears.
    from->release();
    _destroyedWhileHandling.clear();
    _handlingKey = false;
    // Has to be the last step, since no member may be touched afterwards.
    if (_destroyPending)
        delete this;
}

} // namespace tesmo::ui
