/*
 * Keeps a row of layouts side by side and shifts them all by one offset, either the finger's last
 * step or a step of a timed glide. Touches, the view's own or a child's passed up through
 * interceptTouchEvent, reach scrollPages by way of handleMoveLogic; a release picks a target
 * through scrollToPage, and update then advances the glide and reports its end. Page positions are
 * relative to the current page, which rests at x 0. Code that changes _pages must also renew the
 * raw boundary pointers and mark the layout dirty, as the add and remove methods do.
 */
#include "ui/PageView.h"

#include "actions/StrongHolds.h"
#include "core/Log.h"
#include "core/Touch.h"

#include <cmath>
#include <vector>

namespace tesmo::ui
{

ObjectFactory::TInfo PageView::__Type("PageView", &PageView::createInstance);

namespace
{

// A glide lasts this long whatever its distance, because scrollToPage derives the speed from it.
constexpr float kGlideSeconds = 0.2f;

// The pages are held beside the children: a script may take one off the view, and then a page
// holding the view (as its user object, say) would keep both alive for good.
void appendPagesHeld(const Ref* holder, std::vector<const Ref*>& held)
{
    if (const auto* view = dynamic_cast<const PageView*>(holder))
        held.insert(held.end(), view->getPages().begin(), view->getPages().end());
}

// The registration is a side effect of initialising this constant; its value is not read, hence
// maybe_unused.
[[maybe_unused]] const bool kPagesHeldNamed = StrongHolds::addHolderKind(&appendPagesHeld);

} // namespace

PageView* PageView::create()
{
    auto* view = new PageView();
    if (view->init())
    {
        view->autorelease();
        return view;
    }
    // An object whose init failed has not been autoreleased yet, so it is deleted here and the
    // caller gets null.
    delete view;
    return nullptr;
}

Ref* PageView::createInstance()
{
    return create();
}

PageView::PageView()
{
    setTouchEnabled(true);
    // It may hold pages outside its children for as long as it lives.
    StrongHolds::noteHeldOutsideChildren(nullptr, this);
}

PageView::~PageView()
{
    // Counterpart of the constructor's call, with the view now as the first argument instead of
    // the second.
    StrongHolds::noteHeldOutsideChildren(this, nullptr);
}

bool PageView::init()
{
    if (!Layout::init())
        return false;
    // The other pages stand beside the current one, outside the view's area, and clipping is what
    // hides them.
    setClippingEnabled(true);
    return true;
}

std::string PageView::getDescription() const
{
    return "PageView";
}

void PageView::onEnter()
{
    Layout::onEnter();
    // Glides advance in update, so without this a release would leave the pages where the finger
    // left them.
    scheduleUpdate();
}

void PageView::update(float dt)
{
    // The turn's handler may remove this view.
    KeepAlive keepAlive(this);
    if (_isAutoScrolling)
        autoScroll(dt);
}

// ---- Pages ----

bool PageView::isPageAcceptable(Layout* page, const char* operation) const
{
    if (page == nullptr)
    {
        log("PageView: %s of a null page is refused", operation);
        return false;
    }
    // Both tests are needed: a page taken off the view by other code has no parent but may still
    // be in _pages.
    if (page->getParent() != nullptr || _pages.contains(page))
    {
        log("PageView: %s of a page that already has a parent or is a page already is refused", operation);
        return false;
    }
    // Taking such a page would close a ring of holders, and neither object could then be released.
    if (StrongHolds::holds(page, this))
    {
        log("PageView: %s of a page that holds the view is refused", operation);
        return false;
    }
    page->markLinked();
    return true;
}

void PageView::addPage(Layout* page)
{
    if (!isPageAcceptable(page, "addPage"))
        return;
    // The page's enter handlers may drop the page or this view from its only holder.
    KeepAlive keep(this);
    KeepAlive keepPage(page);
    addChild(page);
    _pages.pushBack(page);
    updateBoundaryPages();
    _doLayoutDirty = true;
}

void PageView::insertPage(Layout* page, int index)
{
    // A negative index is dropped without a log line; a null or unsuitable page is logged by the
    // check.
    if (index < 0 || !isPageAcceptable(page, "insertPage"))
        return;
    // An index at or past the end appends: with 3 pages, both 3 and 7 make the new page number 3.
    if (static_cast<size_t>(index) >= _pages.size())
    {
        addPage(page);
        return;
    }
    KeepAlive keep(this);
    _pages.insert(static_cast<size_t>(index), page);
    addChild(page);
    updateBoundaryPages();
    _doLayoutDirty = true;
}

void PageView::removePage(Layout* page)
{
    if (page == nullptr)
        return;
    // The page's exit handlers may drop this view from its only holder.
    KeepAlive keep(this);
    // The page leaves the tree while _pages still retains it, so its exit handlers run on a live
    // object. Only then is it erased, and the boundary pointers are renewed so that none is left
    // on a released page.
    removeChild(page, true);
    _pages.eraseObject(page);
    updateBoundaryPages();
    clampCurPageIndex();
    _doLayoutDirty = true;
}

void PageView::removePageAtIndex(ssize_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= _pages.size())
        return;
    removePage(_pages.at(static_cast<size_t>(index)));
}

void PageView::removeAllPages()
{
    // A copy: the pages stay retained by it until every one has left the tree, as this view
    // does, whatever their exit handlers drop.
    KeepAlive keep(this);
    const Vector<Layout*> pages = _pages;
    for (Layout* page : pages)
        removeChild(page, true);
    _pages.clear();
    updateBoundaryPages();
    clampCurPageIndex();
    _doLayoutDirty = true;
}

// Adds the widget to an existing page, or with forceCreate to one new page of the view's size at
// the end. Only a single page is made however far the index lies: with 2 pages, index 5 creates
// page 2. Negative indices are ignored.
void PageView::addWidgetToPage(Widget* widget, ssize_t pageIndex, bool forceCreate)
{
    if (widget == nullptr || pageIndex < 0)
        return;
    if (static_cast<size_t>(pageIndex) < _pages.size())
    {
        _pages.at(static_cast<size_t>(pageIndex))->addChild(widget);
        return;
    }
    if (!forceCreate)
        return;
    Layout* page = Layout::create();
    page->setContentSize(getContentSize());
    page->addChild(widget);
    addPage(page);
}

Layout* PageView::getPage(ssize_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= _pages.size())
        return nullptr;
    return _pages.at(static_cast<size_t>(index));
}

void PageView::addEventListener(const ccPageViewCallback& callback)
{
    _eventCallback = callback;
}

// The boundary pointers do not retain their pages, so this must follow each change of _pages.
// scrollPages measures its limits on these two pages and refuses to move while they are null.
void PageView::updateBoundaryPages()
{
    if (_pages.empty())
    {
        _leftBoundaryChild = nullptr;
        _rightBoundaryChild = nullptr;
        return;
    }
    _leftBoundaryChild = _pages.front();
    _rightBoundaryChild = _pages.back();
}

// Brings the index back into 0 ... size - 1, or to 0 for an empty view. After the last of 3 pages
// is removed while current, index 2 becomes 1.
void PageView::clampCurPageIndex()
{
    if (_pages.empty())
        _curPageIndex = 0;
    else if (_curPageIndex >= static_cast<ssize_t>(_pages.size()))
        _curPageIndex = static_cast<ssize_t>(_pages.size()) - 1;
    else if (_curPageIndex < 0)
        _curPageIndex = 0;
}

// ---- Layout ----

void PageView::setLayoutType(Type /*type*/) {}

void PageView::onSizeChanged()
{
    Layout::onSizeChanged();
    // The left boundary stays 0, so the visible span is 0 ... width.
    _rightBoundary = getContentSize().width;
    _doLayoutDirty = true;
}

// Does nothing unless a change of the pages or of the size marked the layout dirty, so repeated
// calls do not reset pages that a drag has moved.
void PageView::doLayout()
{
    if (!_doLayoutDirty)
        return;
    updateAllPagesPosition();
    updateAllPagesSize();
    updateBoundaryPages();
    _doLayoutDirty = false;
}

void PageView::updateAllPagesPosition()
{
    clampCurPageIndex();
    const float width = getContentSize().width;
    for (size_t i = 0; i < _pages.size(); ++i)
    {
        // The index is made signed before subtracting, since pages left of the current one need
        // negative offsets. With width 300 and current page 1, pages 0, 1 and 2 go to x -300, 0
        // and 300.
        const auto offset = static_cast<float>(static_cast<ssize_t>(i) - _curPageIndex);
        _pages.at(i)->setPosition(Vec2(width * offset, 0.0f));
    }
}

void PageView::updateAllPagesSize()
{
    const Size size = getContentSize();
    for (Layout* page : _pages)
        page->setContentSize(size);
}

// ---- Moving the pages ----

void PageView::movePages(float offset)
{
    for (Layout* page : _pages)
        page->setPosition(Vec2(page->getPositionX() + offset, page->getPositionY()));
}

// Moves all pages by the offset, but not past the end of the row. Returns false when there is
// nothing to move or when the row was stopped at its limit, true after a full move.
bool PageView::scrollPages(float offset)
{
    if (_pages.empty() || _leftBoundaryChild == nullptr || _rightBoundaryChild == nullptr)
        return false;
    // The limits follow the last touch direction, also while a glide runs.
    if (_touchMoveDirection == TouchDirection::LEFT)
    {
        const float rightEdge = _rightBoundaryChild->getRightBoundary();
        // The last page's right edge may not come inside the view. With a width of 300, an edge at
        // 320 and an offset of -50, the result would be 270, so the pages move by -20 only.
        if (rightEdge + offset <= _rightBoundary)
        {
            movePages(_rightBoundary - rightEdge);
            return false;
        }
    }
    else
    {
        const float leftEdge = _leftBoundaryChild->getLeftBoundary();
        // The same limit for the first page: a left edge at -10 with an offset of 30 would reach
        // 20, so the pages move by 10 and stop at 0.
        if (leftEdge + offset >= _leftBoundary)
        {
            movePages(_leftBoundary - leftEdge);
            return false;
        }
    }
    movePages(offset);
    return true;
}

// Starts a glide that brings the page to x 0. The current index changes at once, before the pages
// arrive. A page at x 300 gives a distance of -300, a speed of 1500 per second and direction LEFT.
// A page already at 0 gives speed 0, so the next update ends the glide and still reports a turn.
void PageView::scrollToPage(ssize_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= _pages.size())
        return;
    _curPageIndex = index;
    const float x = _pages.at(static_cast<size_t>(index))->getPositionX();
    _autoScrollDistance = -x;
    _autoScrollSpeed = std::fabs(x) / kGlideSeconds;
    _autoScrollDirection = x < 0.0f ? TouchDirection::RIGHT : TouchDirection::LEFT;
    _isAutoScrolling = true;
}

// Advances the glide by one frame. _autoScrollDistance is the signed remainder: it rises to 0 when
// gliding left and falls to 0 when gliding right. At speed 1500 and dt 0.016 a step is 24.
void PageView::autoScroll(float dt)
{
    float step = _autoScrollSpeed * dt;
    if (_autoScrollDirection == TouchDirection::LEFT)
    {
        if (_autoScrollDistance + step >= 0.0f)
        {
            // The last step is cut to the remainder so the page lands exactly: with -12 left and a
            // step of 24, it moves 12.
            step = -_autoScrollDistance;
            _autoScrollDistance = 0.0f;
            _isAutoScrolling = false;
        }
        else
        {
            _autoScrollDistance += step;
        }
        scrollPages(-step);
    }
    else
    {
        if (_autoScrollDistance - step <= 0.0f)
        {
            step = _autoScrollDistance;
            _autoScrollDistance = 0.0f;
            _isAutoScrolling = false;
        }
        else
        {
            _autoScrollDistance -= step;
        }
        scrollPages(step);
    }
    // The flag is already cleared when the event goes out, so a handler can start a new glide with
    // scrollToPage without it being cancelled here.
    if (!_isAutoScrolling)
        pageTurningEvent();
}

void PageView::pageTurningEvent()
{
    if (!_eventCallback)
        return;
    // The lambda owns a copy of the callback, so a handler that replaces the listener does not
    // destroy the function it is running in.
    sendWidgetEvent([this, callback = _eventCallback] { callback(this, EventType::TURNING); });
}

// ---- Touches ----

bool PageView::onTouchBegan(Touch* touch, Event* event)
{
    const bool hit = Layout::onTouchBegan(touch, event);
    if (hit)
        handlePressLogic(touch);
    return hit;
}

void PageView::onTouchMoved(Touch* touch, Event* /*event*/)
{
    // Neither the move position nor the highlight follow the finger: a touch that began on the
    // view ends as ended wherever it is released.
    handleMoveLogic(touch);
    // A container around this view is told of the move too, and may react to it with its own
    // scrolling.
    if (Widget* widgetParent = getWidgetParent())
        widgetParent->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void PageView::onTouchEnded(Touch* touch, Event* event)
{
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(touch);
}

void PageView::onTouchCancelled(Touch* touch, Event* event)
{
    Layout::onTouchCancelled(touch, event);
    // A cancelled touch settles the pages just like a release; otherwise they could stay halfway
    // between two positions.
    handleReleaseLogic(touch);
}

// Handles touches that began on a child widget, so the pages can be dragged by a button lying on
// them.
void PageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    switch (event)
    {
    case TouchEventType::BEGAN:
        handlePressLogic(touch);
        break;
    case TouchEventType::MOVED:
        // The finger must be more than 5 units sideways from where it began before the drag
        // counts: at 3 the child keeps its highlight, at 6 it loses it and the pages follow.
        if (std::fabs(sender->getTouchBeganPosition().x - touch->getLocation().x) > _childFocusCancelOffset)
        {
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        handleReleaseLogic(touch);
        break;
    }
}

void PageView::handlePressLogic(Touch* /*touch*/)
{
    // A press leaves a running glide alone.
}

void PageView::handleMoveLogic(Touch* touch)
{
    // Only the step since the previous event counts. A step of 0, such as a purely vertical move,
    // keeps the last direction and with it the limit scrollPages applies.
    const float offset = touch->getLocation().x - touch->getPreviousLocation().x;
    if (offset < 0.0f)
        _touchMoveDirection = TouchDirection::LEFT;
    else if (offset > 0.0f)
        _touchMoveDirection = TouchDirection::RIGHT;
    scrollPages(offset);
}

// Decides where the pages settle from the current page's x. With width 300, x -150 or less leads
// to the next page, 150 or more to the previous one, and anything between glides back. At either
// end of the row there is no neighbour, so the pages are shifted back at once, without a glide or
// a turn event.
void PageView::handleReleaseLogic(Touch* /*touch*/)
{
    if (_pages.empty() || _curPageIndex < 0 || static_cast<size_t>(_curPageIndex) >= _pages.size())
        return;
    const float x = _pages.at(static_cast<size_t>(_curPageIndex))->getPositionX();
    const float halfWidth = getContentSize().width * 0.5f;
    const auto lastIndex = static_cast<ssize_t>(_pages.size()) - 1;
    if (x <= -halfWidth)
    {
        if (_curPageIndex >= lastIndex)
            scrollPages(-x);
        else
            scrollToPage(_curPageIndex + 1);
    }
    else if (x >= halfWidth)
    {
        if (_curPageIndex <= 0)
            scrollPages(-x);
        else
            scrollToPage(_curPageIndex - 1);
    }
    else
    {
        scrollToPage(_curPageIndex);
    }
}

// ---- Clone ----

Widget* PageView::createCloneInstance()
{
    return create();
}

// Clones the pages through addPage, so that the copies land in _pages and not just among the
// children. A model of another type adds nothing.
void PageView::copyClonedWidgetChildren(Widget* model)
{
    auto* pageView = dynamic_cast<PageView*>(model);
    if (pageView == nullptr)
        return;
    for (Layout* page : pageView->getPages())
    {
        if (auto* copy = dynamic_cast<Layout*>(page->clone()))
            addPage(copy);
    }
}

void PageView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<PageView*>(widget);
    if (model == nullptr)
        return;
    Layout::copySpecialProperties(model);
    // The clone shares the listener's target, but its events pass the clone itself as the sender.
    _eventCallback = model->_eventCallback;
}

} // namespace tesmo::ui
