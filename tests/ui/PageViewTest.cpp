/*
 * Tests a page view that lays its pages side by side, follows a finger and then glides to a page.
 * A shared fixture puts the view on screen, sends touches, and advances glides by stepping the
 * scheduler by hand, so time passes only when a test asks for it. Its listener counts turns, which
 * are reported when a glide ends and not when the finger lifts. Short cases sit in a table and run
 * against a fresh fixture each, while longer ones, about refused pages, clones and removals during
 * a touch or glide, are tests of their own.
 */
#include "ui/PageView.h"

#include "core/Scheduler.h"
#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// A 300 x 200 page view with its bottom-left corner at (100, 100) of the view.
constexpr float kPageViewLeft = 100.0f;
constexpr float kPageViewBottom = 100.0f;
constexpr float kPageViewWidth = 300.0f;
constexpr float kPageViewHeight = 200.0f;
constexpr float kPageViewMiddleY = kPageViewBottom + kPageViewHeight / 2.0f;

// Holds the view under test and the number of turns heard. showPages has to run before the other
// helpers, as they use pageView, which is null until then.
class PageViewFixture : public UiViewTest
{
public:
    // The table's cases drive the fixture from outside.
    using HeadlessView::pass;
    using UiViewTest::touchBegin;
    using UiViewTest::touchEnd;
    using UiViewTest::touchMove;

    ui::PageView* pageView = nullptr;
    int turns = 0;

    // Three pages, laid out, on screen.
    void showPages(int count = 3)
    {
        pageView = ui::PageView::create();
        pageView->setContentSize(Size(kPageViewWidth, kPageViewHeight));
        pageView->setPosition(Vec2(kPageViewLeft, kPageViewBottom));
        for (int i = 0; i < count; ++i)
            pageView->addPage(ui::Layout::create());
        // The listener captures the fixture, so a clone that shares it adds to the same count.
        pageView->addEventListener([this](Ref*, ui::PageView::EventType) { ++turns; });
        show(pageView);
    }

    // Positions are relative to the page view, so the current page at rest is at 0 and its
    // neighbours at -300 and 300.
    std::vector<float> pageXs() const
    {
        std::vector<float> xs;
        for (ui::Layout* page : pageView->getPages())
            xs.push_back(page->getPositionX());
        return xs;
    }

    // Makes `index` the current page, glided to and laid out, with no turn counted.
    void layOutOnPage(ssize_t index)
    {
        pageView->scrollToPage(index);
        // One step of 0.3 s is longer than the 0.2 s glide, so the glide is over before the layout
        // runs.
        step(0.3f);
        pageView->requestDoLayout();
        pageView->doLayout();
        // The glide that just ended has counted a turn itself, so the count is cleared last.
        turns = 0;
    }

    // A drag on the page view itself from `fromX` to `toX`, in one move, released there.
    void dragOnView(float fromX, float toX)
    {
        touchBegin(fromX, kPageViewMiddleY);
        touchMove(toX, kPageViewMiddleY);
        touchEnd(toX, kPageViewMiddleY);
    }

    void step(float seconds) { director->getScheduler()->update(seconds); }
    // Steps of 50 ms, each run through the scheduler.
    void glideFor(int steps)
    {
        for (int i = 0; i < steps; ++i)
            step(0.05f);
    }
};

// A named check that gets the fixture after showPages has put three pages on screen. The name
// becomes part of the test's name, so it has to be unique and hold no spaces.
struct PageViewEdgeCase
{
    const char* name;
    std::function<void(PageViewFixture&)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it, a failing
// parameter would be shown as raw bytes.
void PrintTo(const PageViewEdgeCase& edgeCase, std::ostream* out)
{
    *out << edgeCase.name;
}

class PageViewEdgeCaseTest : public PageViewFixture, public ::testing::WithParamInterface<PageViewEdgeCase>
{
};

TEST_P(PageViewEdgeCaseTest, Holds)
{
    showPages();
    GetParam().check(*this);
}

const PageViewEdgeCase kPageViewEdgeCases[] = {
    {"PagesSitOneViewWidthApartAroundTheCurrentOne",
     [](PageViewFixture& f)
     {
         f.layOutOnPage(1);
         EXPECT_EQ(f.pageXs(), (std::vector<float>{-300.0f, 0.0f, 300.0f}));
     }},
    {"ADragPastHalfTheWidthGlidesToTheNextPageAndTurnsOnceAtTheEnd",
     [](PageViewFixture& f)
     {
         // The drag covers 160 points, just over half the width of 300, so the release picks the
         // next page.
         f.dragOnView(300.0f, 140.0f);
         // The release itself moves nothing: the page is still where the finger left it, and the
         // glide covers the remaining 140 points.
         EXPECT_FLOAT_EQ(f.pageXs()[0], -160.0f);
         EXPECT_EQ(f.pageView->getCurPageIndex(), 1) << "the index changes on release";
         // Three steps make 0.15 s, short of the 0.2 s glide; the two after them bring it to 0.25
         // s and past the end.
         f.glideFor(3);
         EXPECT_EQ(f.turns, 0) << "the glide takes 0.2 s";
         f.glideFor(2);
         EXPECT_EQ(f.turns, 1);
         EXPECT_EQ(f.pageXs(), (std::vector<float>{-300.0f, 0.0f, 300.0f}));
         // Further steps must not report the same turn again.
         f.glideFor(4);
         EXPECT_EQ(f.turns, 1);
     }},
    {"AShortDragGlidesBackAndStillTurns",
     [](PageViewFixture& f)
     {
         // At 140 points the drag stays under the 150 needed, so the index is kept. The glide back
         // still ends in a turn event.
         f.dragOnView(300.0f, 160.0f);
         EXPECT_EQ(f.pageView->getCurPageIndex(), 0);
         f.glideFor(5);
         EXPECT_EQ(f.turns, 1);
         EXPECT_EQ(f.pageXs(), (std::vector<float>{0.0f, 300.0f, 600.0f}));
     }},
    {"TheFirstPageDoesNotMoveRightNorTheLastOneLeft",
     [](PageViewFixture& f)
     {
         f.touchBegin(150.0f, kPageViewMiddleY);
         f.touchMove(250.0f, kPageViewMiddleY);
         // There is no page to the left of the first one, so a drag of 100 points to the right
         // leaves the positions alone.
         EXPECT_EQ(f.pageXs(), (std::vector<float>{0.0f, 300.0f, 600.0f}));
         f.touchEnd(250.0f, kPageViewMiddleY);
         f.layOutOnPage(2);
         f.touchBegin(350.0f, kPageViewMiddleY);
         f.touchMove(250.0f, kPageViewMiddleY);
         // On the last page the same holds for a drag to the left.
         EXPECT_EQ(f.pageXs(), (std::vector<float>{-600.0f, -300.0f, 0.0f}));
         f.touchEnd(250.0f, kPageViewMiddleY);
     }},
    {"AButtonMovedFourPointsAcrossAndFiftyDownKeepsItsHighlightAndThePagesStill",
     [](PageViewFixture& f)
     {
         // Taller than 50 points, so the button itself keeps the finger inside.
         ui::Widget* button = touchableWidget(20.0f, 20.0f, 100.0f, 150.0f);
         std::string phases;
         recordTouches(button, phases);
         f.pageView->getPage(0)->addChild(button);
         f.touchBegin(150.0f, 130.0f);
         // Only the distance across counts: 4 points stay within the limit of 5, however far the
         // finger went along y.
         f.touchMove(154.0f, 180.0f);
         EXPECT_TRUE(button->isHighlighted());
         EXPECT_EQ(f.pageXs(), (std::vector<float>{0.0f, 300.0f, 600.0f}));
         // Now 7 points across from the start, which is over the limit, so the view takes the
         // touch from the button.
         f.touchMove(157.0f, 180.0f);
         EXPECT_FALSE(button->isHighlighted()) << "past 5 points across the pages take the touch";
         EXPECT_FLOAT_EQ(f.pageXs()[1], 300.0f) << "a move to the right on the first page stays put";
         f.touchEnd(157.0f, 180.0f);
         // The last digit is 3 and not the 2 of a touch that ended normally, so the button learns
         // that it lost the touch and does not take it for a click.
         EXPECT_EQ(phases, "0113");
     }},
    {"RemovingAllPagesLeavesIndexZeroAndADragMovesNothing",
     [](PageViewFixture& f)
     {
         // Starting from page 2 makes the reset to index 0 visible.
         f.layOutOnPage(2);
         f.pageView->removeAllPages();
         f.pass();
         EXPECT_EQ(f.pageView->getCurPageIndex(), 0);
         EXPECT_TRUE(f.pageView->getPages().empty());
         // A drag of 200 points would turn a page if there were one.
         f.dragOnView(300.0f, 100.0f);
         f.glideFor(5);
         EXPECT_EQ(f.turns, 0);
     }},
    {"TheLayoutTypeStaysAbsolute",
     [](PageViewFixture& f)
     {
         f.pageView->setLayoutType(ui::Layout::Type::VERTICAL);
         EXPECT_EQ(f.pageView->getLayoutType(), ui::Layout::Type::ABSOLUTE);
     }},
    {"APressDoesNotStopAGlide",
     [](PageViewFixture& f)
     {
         f.pageView->scrollToPage(1);
         f.glideFor(1);
         f.touchBegin(250.0f, kPageViewMiddleY);
         // One step before the press and four after it make 0.25 s, enough for the 0.2 s glide to
         // finish with the finger still down.
         f.glideFor(4);
         EXPECT_EQ(f.turns, 1);
         EXPECT_EQ(f.pageXs(), (std::vector<float>{-300.0f, 0.0f, 300.0f}));
         f.touchEnd(250.0f, kPageViewMiddleY);
     }},
    {"ATouchOnTheViewEndsAsEndedWhenReleasedOutside",
     [](PageViewFixture& f)
     {
         std::string phases;
         recordTouches(f.pageView, phases);
         f.touchBegin(300.0f, kPageViewMiddleY);
         // The view covers y 100 to 300, so the finger is far outside when it lifts; the record
         // still has to end in 2.
         f.touchMove(300.0f, 600.0f);
         f.touchEnd(300.0f, 600.0f);
         EXPECT_EQ(phases, "012");
     }},
    {"TheGlideLimitsFollowTheLastTouchDirection",
     [](PageViewFixture& f)
     {
         // The last move went right: a glide to the left is checked against the first page's
         // edge, which it never reaches, so it runs to the end.
         f.touchBegin(150.0f, kPageViewMiddleY);
         f.touchMove(160.0f, kPageViewMiddleY);
         f.pageView->scrollToPage(2);
         f.glideFor(5);
         EXPECT_EQ(f.pageXs(), (std::vector<float>{-600.0f, -300.0f, 0.0f}));
         f.touchEnd(160.0f, kPageViewMiddleY);
     }},
};

// GoogleTest accepts only letters, digits and underscores in these names, so the table's names are
// used as they are.
INSTANTIATE_TEST_SUITE_P(PageView, PageViewEdgeCaseTest, ::testing::ValuesIn(kPageViewEdgeCases),
                         [](const ::testing::TestParamInfo<PageViewEdgeCase>& info)
                         { return info.param.name; });

using PageViewTest = PageViewFixture;

TEST_F(PageViewTest, APagesHandlerMayFreeTheViewItIsAddedToOrRemovedFrom)
{
    // Serves as the tested call in the first case and as preparation in the removal cases, where
    // the widget has to enter as a page because a plain child does not count as one.
    const auto addPage = [](Node* v, ui::Widget* p) { static_cast<ui::PageView*>(v)->addPage(static_cast<ui::Layout*>(p)); };
    const ContainerFreeingCase cases[] = {
        {"added", false, addPage},
        {"inserted", false,
         [](Node* v, ui::Widget* p) { static_cast<ui::PageView*>(v)->insertPage(static_cast<ui::Layout*>(p), 0); }},
        {"removed", true,
         [](Node* v, ui::Widget* p) { static_cast<ui::PageView*>(v)->removePage(static_cast<ui::Layout*>(p)); }, addPage},
        {"all removed", true, [](Node* v, ui::Widget*) { static_cast<ui::PageView*>(v)->removeAllPages(); }, addPage},
    };
    // The second factory makes layouts, since the lambdas above cast the child to Layout without a
    // check.
    for (const ContainerFreeingCase& each : cases)
        runWhileAChildsHandlerFreesItsContainer(
            director, each, [] { return ui::PageView::create(); }, [] { return ui::Layout::create(); });
}

TEST_F(PageViewTest, AHandlerRemovingTheViewOnATurnFreesNothingUnderTheGlide)
{
    showPages();
    // This listener takes the place of the one from showPages, so it has to count the turn itself.
    pageView->addEventListener(
        [this](Ref* sender, ui::PageView::EventType)
        {
            ++turns;
            static_cast<ui::PageView*>(sender)->removeFromParent();
        });
    pageView->scrollToPage(1);
    // The turn arrives in the middle of these steps, so the remaining ones run after the view has
    // left the scene.
    glideFor(5);
    EXPECT_EQ(turns, 1);
    pass();
}

TEST_F(PageViewTest, RemovingTheCurrentLastPageWhileATouchIsDownThenReleasingReadsNoMissingPage)
{
    showPages();
    layOutOnPage(2);
    touchBegin(250.0f, kPageViewMiddleY);
    touchMove(200.0f, kPageViewMiddleY);
    // The page goes while it is current and under the finger, so the index has to drop to 1 at
    // once; the next move already uses it.
    pageView->removePage(pageView->getPage(2));
    EXPECT_EQ(pageView->getCurPageIndex(), 1);
    touchMove(150.0f, kPageViewMiddleY);
    // The finger has moved 100 points in all, under half the width, so page 1 stays current and
    // settles at 0.
    touchEnd(150.0f, kPageViewMiddleY);
    glideFor(5);
    pass();
    EXPECT_EQ(pageView->getCurPageIndex(), 1);
    EXPECT_EQ(pageXs(), (std::vector<float>{-300.0f, 0.0f}));
}

TEST_F(PageViewTest, RemovingTheLastPageDuringAGlideAndSteppingOnReadsNoFreedPage)
{
    showPages();
    pageView->scrollToPage(2);
    glideFor(1);
    // The glide is heading for the page being removed, with 0.05 of its 0.2 s gone. The remaining
    // pages still have to come to rest around the new last one.
    pageView->removePageAtIndex(2);
    EXPECT_EQ(pageView->getCurPageIndex(), 1);
    glideFor(5);
    pass();
    EXPECT_EQ(pageView->getPages().size(), 2u);
    EXPECT_EQ(pageXs(), (std::vector<float>{-300.0f, 0.0f}));
}

TEST_F(PageViewTest, APageThatIsNullOrHasAParentIsRefused)
{
    showPages(2);
    ui::Layout* stranger = ui::Layout::create();
    // Added as a plain child, this layout already has a parent but is not among the pages.
    pageView->addChild(stranger);
    const size_t children = pageView->getChildrenCount();

    pageView->addPage(stranger);
    pageView->insertPage(stranger, 0);
    pageView->addPage(pageView->getPage(0));
    pageView->insertPage(pageView->getPage(1), 0);
    pageView->addPage(nullptr);
    pageView->insertPage(nullptr, 0);
    ui::Layout* elsewhere = ui::Layout::create();
    // The parent is a loose layout outside the view, which the last check relies on to show that
    // the child was not taken over.
    ui::Layout::create()->addChild(elsewhere);
    pageView->addPage(elsewhere);

    ui::Layout* detached = pageView->getPage(1);
    // Removing a page as a child takes it off the view but leaves it in the page list. It then has
    // no parent, so the refusal that follows must come from its being a page already.
    pageView->removeChild(detached);
    pageView->addPage(detached);

    EXPECT_EQ(pageView->getPages().size(), 2u);
    // One less than before, for the detached page alone; none of the refused calls added a child.
    EXPECT_EQ(pageView->getChildrenCount(), children - 1);
    EXPECT_EQ(detached->getParent(), nullptr) << "a page taken out as a child is still a page";
    EXPECT_EQ(stranger->getParent(), pageView);
    EXPECT_EQ(elsewhere->getParent()->getParent(), nullptr);
}

TEST_F(PageViewTest, InsertedAndAddedPagesTakeTheirPlacesAndTheViewsSize)
{
    showPages(2);
    ui::Layout* first = ui::Layout::create();
    pageView->insertPage(first, 0);
    pageView->insertPage(ui::Layout::create(), -1);
    ui::Widget* widget = ui::Widget::create();
    // Index 7 lies far past the end, yet the widget ends up on the last page, number 3, instead of
    // leaving empty pages in between.
    pageView->addWidgetToPage(widget, 7, true);
    pageView->addWidgetToPage(ui::Widget::create(), 9, false);
    pass();
    // Two pages and the one inserted in front make three, so the three calls after that add just
    // one page between them.
    ASSERT_EQ(pageView->getPages().size(), 4u);
    EXPECT_EQ(pageView->getPage(0), first);
    EXPECT_EQ(widget->getParent(), pageView->getPage(3));
    EXPECT_EQ(pageView->getPage(3)->getContentSize().width, kPageViewWidth);
    EXPECT_EQ(pageView->getPage(4), nullptr);
    EXPECT_EQ(pageView->getPage(-1), nullptr);
    EXPECT_EQ(pageXs(), (std::vector<float>{0.0f, 300.0f, 600.0f, 900.0f}));
}

TEST_F(PageViewTest, AClonedViewHasClonedPagesAndTheSameListener)
{
    showPages(2);
    auto* copy = dynamic_cast<ui::PageView*>(pageView->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getPages().size(), 2u);
    EXPECT_NE(copy->getPage(0), pageView->getPage(0));
    // Two and not four: a page must not be cloned once as a child and again as a page.
    EXPECT_EQ(copy->getChildrenCount(), 2u);
    show(copy);
    copy->scrollToPage(1);
    glideFor(5);
    // Only the copy was scrolled, so this turn was heard through the listener it took over from
    // the original.
    EXPECT_EQ(turns, 1);
}

// Clipping and touch are checked because they show that the object was initialised and not merely
// constructed.
TEST(PageViewFactoryTest, TheFactoryMakesAnInitialisedPageViewByName)
{
    auto* made = dynamic_cast<ui::PageView*>(ObjectFactory::getInstance()->createObject("PageView"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isClippingEnabled());
    EXPECT_TRUE(made->isTouchEnabled());
}

} // namespace
} // namespace tesmo::test
