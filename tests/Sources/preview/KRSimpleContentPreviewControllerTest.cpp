/*
 * Exercises a preview controller through its appearance callbacks: when the coach mark comes up
 * and goes for good, and where a holder's view lies after a failed load. The tests call the
 * callbacks themselves and use a manual scheduler, so deferred work waits until the clock is
 * advanced. The analytics backend, the device idiom and the stored coach mark list are shared by
 * the process; the fixture installs a recorder as the backend and resets all three after each
 * test.
 */
#include "Sources/preview/KRSimpleContentPreviewController.h"
#include "Sources/preview/KRUnknownPreviewHolderController.h"

#include "PreviewHolderTestSupport.h"
#include "RecordingAnalytics.h"

#include "foundation/KRGATracker.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

class KRSimpleContentPreviewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { KRGATracker::setBackend(analytics); }
    void TearDown() override
    {
        KRGATracker::setBackend(nullptr);
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        // Storing an empty variant forgets the coach marks already tapped away, which would
        // otherwise stay hidden in later tests.
        platform::UserDefaults::standard().setObject(QVariant(), KRCoachMarkViewController::CoachmarksListKey);
    }
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
};

} // namespace

TEST_F(KRSimpleContentPreviewControllerTest, CoachMarkReturnsUntilTheUserTapsItAway)
{
    // Declared before the preview, so it is destroyed after it and the preview spends its whole
    // life on the manual clock.
    platform::ScopedManualScheduler clock;
    auto document = standInDocument();
    document->setTitle("Report.pdf");
    auto preview = std::make_shared<KRSimpleContentPreviewController>(KRDocumentInfoList { document }, nullptr);
    EXPECT_EQ(preview->title(), "Report.pdf");

    // The coach mark comes on the turn after the screen appears.
    for (const bool byUser : { false, true }) {
        // The order of the two rounds matters: a dismissal not made by the user must let the mark
        // return in the second round, and the user's own dismissal there ends it.
        SCOPED_TRACE(byUser);
        // Emptied in each round, so the screen line found below cannot be left over from the round
        // before.
        analytics->clear();
        preview->viewWillAppear(false);
        preview->viewDidAppear(false);
        EXPECT_FALSE(preview->coachMarkController());
        clock.advance(std::chrono::milliseconds(1));
        ASSERT_TRUE(preview->coachMarkController());
        EXPECT_TRUE(analytics->lines().contains("screen /preview/coachmark"));
        preview->coachMarkViewControllerDidDismiss(preview->coachMarkController(), byUser);
        EXPECT_FALSE(preview->coachMarkController());
        preview->viewWillDisappear(false);
        preview->viewDidDisappear(false);
    }

    // Tapped away: never again.
    preview->viewWillAppear(false);
    preview->viewDidAppear(false);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(preview->coachMarkController());

    // Leaving before the turn cancels the coach mark.
    platform::UserDefaults::standard().setObject(QVariant(), KRCoachMarkViewController::CoachmarksListKey);
    // The stored list has just been cleared, so a missing coach mark can only come from the
    // cancelled turn, not from the earlier tap. The clock moves only after viewWillDisappear, when
    // the pending work must already be gone.
    preview->viewWillDisappear(false);
    preview->viewDidAppear(false);
    preview->viewWillDisappear(false);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(preview->coachMarkController());
}

TEST_F(KRSimpleContentPreviewControllerTest, TheFactoryMakesItForANonZeroType)
{
    const auto preview = KRContentPreviewController::printPreviewWithDocumentInfos({ standInDocument() }, 1, nullptr);
    // The factory belongs to the base class, so the cast is what tells which concrete controller
    // it made.
    EXPECT_TRUE(std::dynamic_pointer_cast<KRSimpleContentPreviewController>(preview));
}

TEST_F(KRSimpleContentPreviewControllerTest, AFailedLoadOnAPhoneReachesUnderTheNavigationBar)
{
    platform::ScopedManualScheduler clock;
    using Idiom = platform::Device::UserInterfaceIdiom;
    for (const auto idiom : { Idiom::Phone, Idiom::Pad }) {
        SCOPED_TRACE(idiom == Idiom::Pad ? "tablet" : "phone");
        // Set before the controllers are built, so the whole round runs under one idiom.
        platform::Device::current().setUserInterfaceIdiom(idiom);
        const KRDocumentInfoList documents { standInDocument() };
        auto preview = std::make_shared<KRSimpleContentPreviewController>(documents, nullptr);
        auto navigation = std::make_shared<platform::ui::NavigationController>(preview);
        platform::ui::Window window;
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        auto holder = std::make_shared<KRUnknownPreviewHolderController>(documents, nullptr);
        preview->showPreviewHolder(holder);
        // The holder's view is a direct child of the preview's view, so its frame can be compared
        // with those bounds without converting coordinates.
        ASSERT_EQ(holder->view()->superview(), preview->view());
        const QRectF bounds = preview->view()->bounds();

        // Content shown: the holder fills the screen.
        preview->previewHolderControllerDidFailLoadContent(holder.get(), nullptr);
        EXPECT_EQ(holder->view()->frame(), bounds);

        // The same failure call is repeated; only the installed error view differs, and that is
        // what makes the phone layout change.
        holder->installNoPreviewAvailableErrorView();
        preview->previewHolderControllerDidFailLoadContent(holder.get(), nullptr);
        const qreal bar = navigation->navigationBar()->frame().height();
        // With a bar of no height the phone and tablet frames would be equal and the next check
        // would prove nothing.
        ASSERT_GT(bar, 0);
        // Only the top edge moves. With a bar of 44 and bounds 480 high, the frame starts at -44
        // and is 524 high, its bottom unchanged.
        EXPECT_EQ(holder->view()->frame(), idiom == Idiom::Phone ? bounds.adjusted(0, -bar, 0, 0) : bounds);
        window.setRootViewController(nullptr);
    }
}
