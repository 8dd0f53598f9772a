/*
 * Checks when a widget's event reaches its handler: at once when raised outside a visit, at the
 * next scheduler update when raised during one. A probe widget raises a named event from its
 * renderer hook and appends that name to a log when the event is delivered, so the log shows both
 * order and timing. The tests show the tree, then arm the probe, then run a visit and an update,
 * either by hand or as whole frames through pass().
 */
#include "ui/WidgetEventQueue.h"

#include "core/Scene.h"
#include "core/Scheduler.h"
#include "ui/Layout.h"
#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// A widget that reports an event from its next visit, as a container whose layout pass resizes
// something that reports does.
class VisitReportingWidget : public ui::Widget
{
public:
    // The widget keeps the log by reference and the flag by pointer, so both must outlive it, its
    // destructor included.
    static VisitReportingWidget* create(std::string& log, bool* destroyed = nullptr)
    {
        auto* widget = new VisitReportingWidget(log, destroyed);
        widget->init();
        widget->autorelease();
        return widget;
    }
    ~VisitReportingWidget() override
    {
        if (_destroyed != nullptr)
            *_destroyed = true;
    }

    // Arms one report. Call it after show(), whose two frames would otherwise use the name up; an
    // empty name arms nothing.
    void reportOnNextVisit(const std::string& name,
                           std::function<void(VisitReportingWidget*)> handler = nullptr)
    {
        _pendingName = name;
        _handler = std::move(handler);
    }
    // What a script calling a layout method directly would do.
    void reportNow(const std::string& name) { report(name); }
    // Tells where the event was raised, not where it was delivered.
    bool wasLastEventRaisedInVisit() const { return _raisedInVisit; }

protected:
    void adaptRenderers() override
    {
        if (_pendingName.empty())
            return;
        const std::string name = _pendingName;
        // Cleared before the report, so a later visit does not repeat it and a handler that runs
        // at once can arm the widget again.
        _pendingName.clear();
        report(name);
    }

private:
    VisitReportingWidget(std::string& log, bool* destroyed) : _log(log), _destroyed(destroyed) {}

    void report(const std::string& name)
    {
        // Sampled here because the function below may run later, when the visit is over.
        _raisedInVisit = ui::WidgetEventQueue::isVisitRunning();
        sendWidgetEvent(
            [this, name]
            {
                // A delivery inside a visit adds a suffix, which makes the exact log comparisons
                // in the tests fail.
                _log += name + (ui::WidgetEventQueue::isVisitRunning() ? "(in visit)" : "") + ";";
                // Read at delivery, so arming the widget again before then replaces the handler of
                // an event still held.
                if (_handler)
                    _handler(this);
            });
    }

    std::string& _log;
    bool* _destroyed;
    std::string _pendingName;
    std::function<void(VisitReportingWidget*)> _handler;
    bool _raisedInVisit = false;
};

using WidgetEventQueueTest = UiViewTest;

TEST_F(WidgetEventQueueTest, AnEventRaisedInAVisitArrivesAtTheNextUpdateInTheOrderRaised)
{
    std::string log;
    ui::Layout* root = ui::Layout::create();
    VisitReportingWidget* first = VisitReportingWidget::create(log);
    VisitReportingWidget* second = VisitReportingWidget::create(log);
    root->addChild(first);
    root->addChild(second);
    show(root);

    first->reportOnNextVisit("first");
    second->reportOnNextVisit("second");
    // Visits the scene by hand with no scheduler update, so both events stay held and can be
    // counted.
    director->getRunningScene()->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_TRUE(first->wasLastEventRaisedInVisit());
    EXPECT_EQ(log, "");
    EXPECT_EQ(ui::WidgetEventQueue::getHeldCount(), 2u);

    director->getScheduler()->update(0.016f);
    EXPECT_EQ(log, "first;second;");
    EXPECT_EQ(ui::WidgetEventQueue::getHeldCount(), 0u);

    pass();
    EXPECT_EQ(log, "first;second;") << "a held event goes out once";
}

TEST_F(WidgetEventQueueTest, AnEventRaisedOutsideAVisitArrivesAtOnce)
{
    std::string log;
    VisitReportingWidget* widget = VisitReportingWidget::create(log);
    show(widget);
    widget->reportNow("direct");
    EXPECT_EQ(log, "direct;");
    EXPECT_EQ(ui::WidgetEventQueue::getHeldCount(), 0u);
}

// A frame updates before it draws: the first pass raises the event in its drawing, too late for
// its own update, and the second pass delivers it.
TEST_F(WidgetEventQueueTest, TheFramesOfTheMainLoopDeliverAHeldEventBeforeTheNextDrawing)
{
    std::string log;
    VisitReportingWidget* widget = VisitReportingWidget::create(log);
    show(widget);
    widget->reportOnNextVisit("drawn");
    pass();
    EXPECT_EQ(log, "");
    pass();
    EXPECT_EQ(log, "drawn;");
}

TEST_F(WidgetEventQueueTest, AnEventWhoseSenderLeftTheSceneIsDroppedAndTheSenderFreed)
{
    std::string log;
    bool destroyed = false;
    ui::Layout* root = ui::Layout::create();
    VisitReportingWidget* widget = VisitReportingWidget::create(log, &destroyed);
    root->addChild(widget);
    show(root);

    widget->reportOnNextVisit("gone");
    pass();
    // The tree lets go of the widget here, which leaves the held event as its last holder until
    // the next pass drops the event.
    root->removeChild(widget);
    EXPECT_FALSE(destroyed) << "the held event keeps its sender";
    pass();
    EXPECT_EQ(log, "");
    EXPECT_TRUE(destroyed);
}

TEST_F(WidgetEventQueueTest, AHandlerRemovingItsSenderFreesNothingUnderTheDelivery)
{
    std::string log;
    bool destroyed = false;
    ui::Layout* root = ui::Layout::create();
    VisitReportingWidget* widget = VisitReportingWidget::create(log, &destroyed);
    VisitReportingWidget* later = VisitReportingWidget::create(log);
    root->addChild(widget);
    root->addChild(later);
    show(root);

    // The sender leaves the tree in the middle of the delivery, with a second event still waiting
    // behind it that must arrive all the same.
    widget->reportOnNextVisit("removing", [](VisitReportingWidget* sender) { sender->removeFromParent(); });
    later->reportOnNextVisit("later");
    pass();
    pass();
    EXPECT_EQ(log, "removing;later;");
    EXPECT_TRUE(destroyed);
}

TEST_F(WidgetEventQueueTest, AVisitRunByAHandlerHoldsItsEventsForTheUpdateAfter)
{
    std::string log;
    ui::Layout* root = ui::Layout::create();
    VisitReportingWidget* widget = VisitReportingWidget::create(log);
    VisitReportingWidget* redrawn = VisitReportingWidget::create(log);
    root->addChild(widget);
    root->addChild(redrawn);
    show(root);

    widget->reportOnNextVisit("outer",
                              [redrawn, this](VisitReportingWidget*)
                              {
                                  redrawn->reportOnNextVisit("inner");
                                  // This visit runs inside the scheduler update that delivers
                                  // "outer". Its event waits for another update, so a handler that
                                  // redraws cannot keep one delivery going without end.
                                  redrawn->visit(director->getRenderer(), Mat4::IDENTITY, 0);
                              });
    widget->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    director->getScheduler()->update(0.016f);
    EXPECT_EQ(log, "outer;");
    director->getScheduler()->update(0.016f);
    EXPECT_EQ(log, "outer;inner;");
}

TEST_F(WidgetEventQueueTest, ATouchEventRaisedInAVisitIsHeldToo)
{
    std::string phases;
    ui::Widget* widget = touchableWidget(0, 0, 10, 10);
    recordTouches(widget, phases);
    show(widget);
    {
        // Marks a visit as running until the closing brace, so the cancel is raised as if from a
        // layout pass; its digit is 3.
        ui::WidgetEventQueue::VisitScope visiting;
        widget->onTouchCancelled(nullptr, nullptr);
    }
    EXPECT_EQ(phases, "");
    pass();
    EXPECT_EQ(phases, "3");
}

} // namespace
} // namespace tesmo::test
