/*
 * Plays the part of a scroll view for a pull-to-refresh table controller and checks its header,
 * its loading state and the table's top inset. A pull goes through the callbacks in the order
 * begin, scroll, end, with the offset set before the scroll callback. The controller under test
 * only counts its refresh calls, so loading lasts until a test stops it or turns the feature off.
 * Time passes only through the fixture's helpers, which lets a test look just before and just
 * after a delay.
 */
#include "UIFixture.h"

#include "Sources/ui/KRPullToRefreshTableViewController.h"
#include "Sources/ui/KRPullToRefreshView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

class RefreshingController : public KRPullToRefreshTableViewController
{
public:
    void pullToRefreshAction() override { ++refreshes; }
    int refreshes = 0;
};

class KRPullToRefreshTableViewControllerTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        controller = std::make_shared<RefreshingController>();
        // The header takes its width of 320 from this frame, which is set before the view appears.
        controller->view()->setFrame(QRectF(0, 0, 320, 480));
        controller->viewWillAppear(false);
        // The header stays hidden and pulls do nothing until this is switched on.
        controller->setPullToRefreshFunctionalityEnabled(true);
    }
    // Drags the table to the offset and lets go.
    void pullTo(qreal y)
    {
        TableView *table = controller->tableView();
        controller->scrollViewWillBeginDragging(table);
        table->setContentOffset(QPointF(0, y));
        controller->scrollViewDidScroll(table);
        // The false means that the table does not go on scrolling after the finger lifts.
        controller->scrollViewDidEndDragging(table, false);
    }
    std::shared_ptr<RefreshingController> controller;
};

TEST_F(KRPullToRefreshTableViewControllerTest, ReleaseThresholdOnAPhone)
{
    KRPullToRefreshView *header = controller->refreshHeaderView();
    EXPECT_EQ(controller->refreshHeaderHeight(), 52);
    EXPECT_EQ(header->frame(), QRectF(0, -52, 320, 52));
    EXPECT_EQ(header->state(), KRPullToRefreshPull);
    EXPECT_EQ(header->textLabel()->text(), "Pull to refresh…");

    // One point short of the header's height of 52, so letting go starts nothing.
    pullTo(-51);
    EXPECT_EQ(header->state(), KRPullToRefreshPull);
    EXPECT_FALSE(controller->isLoading());
    EXPECT_EQ(controller->refreshes, 0);

    TableView *table = controller->tableView();
    controller->scrollViewWillBeginDragging(table);
    // One point past the height turns the header to its release state while the finger is still
    // down.
    table->setContentOffset(QPointF(0, -53));
    controller->scrollViewDidScroll(table);
    EXPECT_EQ(header->state(), KRPullToRefreshRelease);
    EXPECT_DOUBLE_EQ(header->arrowRotation(), M_PI);
    EXPECT_EQ(header->textLabel()->text(), "Release to refresh…");
    // Letting go at exactly 52 points still counts as a full pull.
    table->setContentOffset(QPointF(0, -52));
    controller->scrollViewDidEndDragging(table, false);
    EXPECT_TRUE(controller->isLoading());
    EXPECT_EQ(controller->refreshes, 1);
    EXPECT_EQ(header->state(), KRPullToRefreshLoading);
    EXPECT_EQ(header->textLabel()->text(), "Loading…");
    EXPECT_EQ(header->arrowView()->alpha(), 0);
    // The inset equals the header's height, which keeps the header in view above the rows while
    // loading.
    EXPECT_EQ(table->contentInset().top(), 52);

    // A second pull while loading starts nothing.
    pullTo(-80);
    EXPECT_EQ(controller->refreshes, 1);
}

TEST_F(KRPullToRefreshTableViewControllerTest, StopLeavesLoadingHalfASecondLater)
{
    controller->startPullToRefreshAnimated(false);
    ASSERT_TRUE(controller->isLoading());
    controller->stopPullToRefreshAnimated(true);
    // 450 is still inside the half second; 60 more makes 510, just past it.
    advance(450);
    EXPECT_TRUE(controller->isLoading());
    advance(60);
    EXPECT_FALSE(controller->isLoading());
    EXPECT_EQ(controller->tableView()->contentInset().top(), 0);
    settle();
    EXPECT_EQ(controller->refreshHeaderView()->state(), KRPullToRefreshPull);
    EXPECT_EQ(controller->refreshHeaderView()->frame().y(), -52);
}

TEST_F(KRPullToRefreshTableViewControllerTest, DisablingHidesAndEndsLoading)
{
    auto *background = new View;
    controller->setRefreshBackgroundView(background);
    EXPECT_EQ(background->superview(), controller->tableView());
    // The background starts level with the header but is one point taller: -52 + 53 = 1, so it
    // reaches just below the top of the content.
    EXPECT_EQ(background->frame(), QRectF(0, -52, 320, 53));

    controller->startPullToRefreshAnimated(false);
    // Loading ends at once here, without the half second that an animated stop takes.
    controller->setPullToRefreshFunctionalityEnabled(false);
    EXPECT_FALSE(controller->isLoading());
    EXPECT_TRUE(controller->refreshHeaderView()->isHidden());
    EXPECT_TRUE(background->isHidden());
    pullTo(-100);
    // Zero also shows that starting from code does not call the refresh action; that belongs to a
    // finished pull.
    EXPECT_EQ(controller->refreshes, 0);
    EXPECT_FALSE(controller->isLoading());
}

TEST_F(KRPullToRefreshTableViewControllerTest, TabletHeaderSitsAboveTheStatusBarOffset)
{
    // The fixture's controller was already set up before this change, so the test builds a second
    // one under the tablet idiom.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    RefreshingController tablet;
    tablet.view()->setFrame(QRectF(0, 0, 768, 1024));
    tablet.viewWillAppear(false);
    EXPECT_EQ(tablet.refreshHeaderHeight(), 50);
    EXPECT_EQ(tablet.topOffset(), 20);
    EXPECT_EQ(tablet.tableView()->contentInset().top(), 20);
    // The header's 50 points and the offset of 20 put its top at -70 and its bottom at -20, where
    // the inset begins.
    EXPECT_EQ(tablet.refreshHeaderView()->frame(), QRectF(0, -70, 768, 50));
    EXPECT_TRUE(tablet.refreshHeaderView()->isHidden()); // off until enabled
}

} // namespace
