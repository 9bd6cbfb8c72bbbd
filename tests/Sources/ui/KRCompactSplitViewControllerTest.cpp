/*
 * Checks how a split controller stacks a detail view over a master view, slides between the two
 * and swaps the detail. One Master object plays three roles: it is the master controller, the
 * source that hands over the detail on reloadData(), and the delegate that allows or refuses
 * showing the list. Tests steer the split by changing the Master's public fields, then drive it by
 * direct calls or by drags and taps in the window. A slide has to be finished with settle() before
 * final frames are read.
 */
#include "UIFixture.h"

#include "Sources/ui/KRCompactSplitViewController.h"

#include "RecordingAnalytics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "ui/InputSynthesis.h"

using platform::ui::ViewController;

namespace {

class Master : public KRViewController,
               public KRCompactSplitViewControllerDataSource,
               public KRCompactSplitViewControllerDelegate
{
public:
    std::optional<std::shared_ptr<ViewController>> detailedViewControllerForMasterViewController(
        ViewController *) override
    {
        return detail;
    }
    // An empty optional stands for a delegate that gives no answer. The reload test expects the
    // same result as for a refusal: no list button.
    std::optional<bool> shouldShowMasterViewForSplitViewController(KRCompactSplitViewController *) override
    {
        return allow;
    }
    std::shared_ptr<ViewController> detail;
    std::optional<bool> allow;
};

class Detail : public KRViewController
{
public:
    // Counting the calls reveals both a missed and a doubled appearance call when the split takes
    // over a detail.
    void viewWillAppear(bool animated) override
    {
        KRViewController::viewWillAppear(animated);
        ++appearances;
    }
    int appearances = 0;
};

// A detail that can also act as the split's delegate, so a replacement can bring its own delegate
// along.
class DelegateDetail : public Detail, public KRCompactSplitViewControllerDelegate
{
public:
    std::optional<bool> shouldShowMasterViewForSplitViewController(KRCompactSplitViewController *) override
    {
        return true;
    }
};

} // namespace

class KRCompactSplitViewControllerTest : public KRUITest
{
protected:
    // A 375 x 667 split in the window, its detail loaded, the master allowed.
    void install()
    {
        // The detail has to be in place before reloadData() asks the data source for it.
        master->detail = detail;
        split = std::make_shared<KRCompactSplitViewController>(master);
        split->reloadData();
        split->setDelegate(master.get());
        master->allow = true;
        window->setRootViewController(split);
    }
    void swipe(qreal fromX, qreal toX) { testsupport::drag(*window, QPointF(fromX, 300), QPointF(toX, 300), 5); }

    std::shared_ptr<Master> master = std::make_shared<Master>();
    std::shared_ptr<Detail> detail = std::make_shared<Detail>();
    std::shared_ptr<KRCompactSplitViewController> split;
};

TEST_F(KRCompactSplitViewControllerTest, ReloadShowsTheDetailOverTheMasterAndTheListButtonOnlyWhenAllowed)
{
    for (std::optional<bool> allow : { std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true) }) {
        auto m = std::make_shared<Master>();
        m->allow = allow;
        m->detail = std::make_shared<Detail>();
        KRCompactSplitViewController container(m);
        container.view()->setFrame(QRectF(0, 0, 320, 480));
        container.setDelegate(m.get());
        container.reloadData();

        EXPECT_EQ(container.detailViewController(), m->detail.get());
        EXPECT_EQ(m->detail->view()->frame(), QRectF(0, 0, 320, 480));
        EXPECT_EQ(m->view()->frame(), QRectF(0, 0, 320, 480));
        const auto &subviews = container.view()->subviews();
        // Later subviews lie on top, so the master's smaller index means it is beneath the detail.
        EXPECT_LT(std::find(subviews.begin(), subviews.end(), m->view()),
            std::find(subviews.begin(), subviews.end(), m->detail->view()));
        EXPECT_FALSE(container.isActionBarVisible());
        // A missing answer falls back to false, so of the three cases just the last expects a
        // button.
        EXPECT_EQ(container.navigationItem()->rightBarButtonItem() != nullptr, allow.value_or(false));
    }
}

TEST_F(KRCompactSplitViewControllerTest, ShowingTheMasterReportsEachTimeButSlidesOnce)
{
    testsupport::ScopedRecordingAnalytics analytics;
    install();
    split->setMasterViewControllerHidden(false);
    EXPECT_EQ(platform::ui::Animation::runningCount(), 1);
    // This call arrives while the first slide is still running. It must report the screen again
    // but start no second animation.
    split->setMasterViewControllerHidden(false);
    EXPECT_EQ(platform::ui::Animation::runningCount(), 1);
    EXPECT_EQ(analytics.lines(), QStringList({ "screen /email/folders-list", "screen /email/folders-list" }));
    settle();
    // The detail keeps its right quarter at the left edge; the master covers the rest.
    EXPECT_EQ(detail->view()->frame(), QRectF(-281.25, 0, 375, 667));
    // Three quarters of 375 is 281.25, so the detail moves left by that much and 93.75 of it stays
    // visible. The master begins exactly where the detail ends.
    EXPECT_EQ(master->view()->frame(), QRectF(93.75, 0, 375, 667));
    EXPECT_FALSE(detail->view()->isUserInteractionEnabled());
}

TEST_F(KRCompactSplitViewControllerTest, GesturesFollowTheDelegateAndTheSplitSwitch)
{
    install();
    swipe(300, 100); // left: shows the master
    EXPECT_FALSE(split->isMasterViewControllerHidden());
    settle();
    testsupport::tap(*window, QPointF(40, 300)); // on the visible quarter of the detail: hides it
    EXPECT_TRUE(split->isMasterViewControllerHidden());
    settle();
    testsupport::tap(*window, QPointF(200, 300)); // master hidden: a tap does not begin
    EXPECT_TRUE(split->isMasterViewControllerHidden());

    // With the split switched off, the swipe that showed the master and the tap that hid it above
    // must both do nothing.
    split->setAllowSplit(false);
    swipe(300, 100);
    EXPECT_TRUE(split->isMasterViewControllerHidden());
    split->showMasterViewController(); // the button still toggles
    EXPECT_FALSE(split->isMasterViewControllerHidden());
    settle();
    testsupport::tap(*window, QPointF(40, 300));
    EXPECT_FALSE(split->isMasterViewControllerHidden());

    split->setAllowSplit(true);
    // The answer changes without the split being told, so the delegate has to be asked at the time
    // of the gesture. The master is still shown here, which is why a right swipe is the one to
    // refuse.
    master->allow = false; // the delegate refuses: gestures do nothing
    swipe(100, 300);
    EXPECT_FALSE(split->isMasterViewControllerHidden());
    master->allow = true;
    swipe(40, 300); // right: hides the master
    EXPECT_TRUE(split->isMasterViewControllerHidden());
    settle();
}

TEST_F(KRCompactSplitViewControllerTest, ReplacingTheDetailKeepsAppearanceCallsAndTheDelegateSound)
{
    install(); // the detail had its calls through the reload
    EXPECT_EQ(detail->appearances, 1);

    auto shown = std::make_shared<Detail>();
    shown->view();
    // This detail has had its appearance call before the split receives it, so the count must stay
    // at 1. The delegating detail below arrives without one and must get it from the split.
    shown->viewWillAppear(false);
    split->setDetailViewController(shown);
    EXPECT_EQ(shown->appearances, 1);
    EXPECT_EQ(detail->parentViewController(), nullptr);
    EXPECT_EQ(detail->view()->superview(), nullptr);

    // With no delegate set, a new detail that implements the delegate interface takes the role,
    // and its yes brings the list button.
    split->setDelegate(nullptr);
    auto delegating = std::make_shared<DelegateDetail>();
    split->setDetailViewController(delegating);
    EXPECT_EQ(delegating->appearances, 1);
    EXPECT_EQ(split->delegate(), delegating.get());
    EXPECT_NE(split->navigationItem()->rightBarButtonItem(), nullptr);

    // The delegate was the outgoing detail, so it has to go together with it. Otherwise the split
    // would keep pointing at a controller it no longer shows.
    split->setDetailViewController(std::make_shared<Detail>()); // not a delegate: none
    EXPECT_EQ(split->delegate(), nullptr);
    EXPECT_EQ(split->navigationItem()->rightBarButtonItem(), nullptr);
}
