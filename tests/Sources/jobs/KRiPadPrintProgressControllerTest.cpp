/*
 * Drives the tablet print progress screen from the outside, by window touches, alert taps and
 * job-state reports to the printer, and checks what the user sees and what the delegate hears. The
 * fixture replaces the document loading with its own loader, and present() puts a screen over the
 * preview; from then on a test feeds the job returned by runningJob and reads alerts, buttons and
 * the delegate's call list. Delays and slides run on a manual clock, so a test moves time forward
 * itself and can look at the state just before and just after a deadline. A finishing result
 * reaches the delegate after the slide-out, not when the print ends.
 */
#include "KRiPadPrintProgressController.h"
#include "KRPrintProgressView.h"
#include "KRiPadRedirectPrintProgressHolderController.h"
#include "PrintProgressTestSupport.h"

#include "GBPrintJobState.h"

#include "RecordingAnalytics.h"
#include "RecordingAppServices.h"

#include "ui/RecordingInterface.h"

#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace printprogresstest;

namespace {

using platform::ui::Touch;

// Shared set-up for the tests below. The device idiom, the active flag and the loader factory are
// process-wide, so TearDown must put them back or a later test would start from this one's state.
struct TabletProgressTest : ::testing::Test
{
    ScopedQueue scoped;
    testsupport::ScopedRecordingAnalytics analytics;
    testsupport::RecordingInterface interface;
    testsupport::ScopedRecordingRateApp rate;
    platform::ScopedManualScheduler clock;
    std::shared_ptr<ProgressPrintService> service = std::make_shared<ProgressPrintService>(QStringLiteral("TABLET-1"));
    GBPrinter::Ptr printer = GBPrinter::printerWithPrintService(service);
    GBPrintInfo::Ptr info = std::make_shared<GBPrintInfo>();
    platform::ui::Window window { QRectF(0, 0, 768, 1024) };
    std::shared_ptr<KRViewController> preview = std::make_shared<KRViewController>();
    ProgressDelegateRecorder delegate;
    // Latest loader made by the factory; a test uses it to report a load by hand. It is null until
    // a screen asks for its document.
    std::shared_ptr<Loader> loader;
    // Read when the factory runs, so it has to be set before the screen is presented; changing it
    // later does not affect a loader already made.
    bool holdLoading = false;
    // Initialised while the fixture is constructed, before SetUp switches to Pad, so it holds the
    // idiom to restore.
    platform::Device::UserInterfaceIdiom oldIdiom = platform::Device::current().userInterfaceIdiom();

    void SetUp() override
    {
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        info->setPrinter(printer);
        window.setRootViewController(preview);
        // The lambda captures the fixture by pointer, which is why TearDown clears the factory
        // before the fixture goes away. It keeps the loader in the fixture and also returns it, so
        // the test and the screen work on the same object.
        KRDocumentManagerBinding::setFactory(
            [this](const QList<KRDocumentInfoBindingPtr> &infos, const GBPrintInfo::Ptr &) {
                loader = std::make_shared<Loader>(infos);
                loader->holds = holdLoading;
                return loader;
            });
    }
    void TearDown() override
    {
        KRDocumentManagerBinding::setFactory(nullptr);
        KRPrintProgressController::setIsActive(false);
        service->removeAllJobs();
        platform::Device::current().setUserInterfaceIdiom(oldIdiom);
    }

    // Presents and lets the bar slide in.
    std::shared_ptr<KRiPadPrintProgressController> present()
    {
        // The print info carries the printer set in SetUp, so the job ends up on this fixture's
        // service.
        auto screen = std::make_shared<KRiPadPrintProgressController>(
            QList<KRDocumentInfoBindingPtr> { Document::photo() }, info);
        screen->setDelegate(&delegate);
        // The recorder is given the screen as well, so that a test can drop its own pointer and
        // still wait for the result.
        delegate.owned = screen;
        screen->presentAnimated(false, preview.get());
        // Long enough for the slide-in to finish; tests that start from here find the bar at rest
        // and its buttons where a tap can hit them.
        clock.advance(std::chrono::milliseconds(600));
        return screen;
    }
    // Gives the first job the processor lists, or null when there is none, for example while the
    // document is still loading. Callers assert on the result before using it. After a retry the
    // same call gives the new job, so a test keeps the old pointer to compare.
    std::shared_ptr<GBPrintJob> runningJob(const KRiPadPrintProgressController &screen) const
    {
        const auto jobs = screen.printJobProcessor()->currentPrintJobs();
        return jobs.isEmpty() ? nullptr : jobs.first();
    }
    // Sends a real touch through the window at the view's centre, so the view must be on screen,
    // uncovered and enabled for the tap to have an effect. The clock moves 16 ms after each phase,
    // 32 ms in all, which counts towards any delay a test measures.
    void tapOn(platform::ui::View *view)
    {
        const QPointF point = view->convertRectToView(view->bounds(), &window).center();
        window.sendTouch(Touch::Phase::Began, point);
        clock.advance(std::chrono::milliseconds(16));
        window.sendTouch(Touch::Phase::Ended, point);
        clock.advance(std::chrono::milliseconds(16));
    }
    // An empty string stands for no alert, so a comparison with a title fails plainly instead of
    // reading through a null pointer.
    QString visibleAlertTitle() const
    {
        platform::ui::AlertView *alert = interface.visibleAlert();
        return alert ? alert->title() : QString();
    }
    // Top edge of the bar within the screen's view. In the 1024 high window, 1024 means just below
    // the bottom edge and 908 means fully in, as the bar is 116 high.
    qreal barTop(const KRiPadPrintProgressController &screen) const
    {
        return screen.progressHolderView()->frame().top();
    }
    void warn(const std::shared_ptr<GBPrintJob> &job, const QString &message)
    {
        printer->jobStateDidChange(job.get(), { { GBPrintJobState::WarningMessageKey, message } });
    }
    // Uses the same message key as warn(); the added type is what makes the screen open its error
    // alert instead of the warning. The job is not marked completed, so a retry afterwards still
    // has a run to stop.
    void fail(const std::shared_ptr<GBPrintJob> &job)
    {
        printer->jobStateDidChange(job.get(),
            { { GBPrintJobState::WarningMessageKey, QStringLiteral("Lost") }, { GBPrintJobState::WarningTypeKey, 3 } });
    }
};

} // namespace

TEST_F(TabletProgressTest, PresentingTwiceOrDismissingTwiceCallsTheCompletionOnce)
{
    int presented = 0;
    auto screen = std::make_shared<KRiPadPrintProgressController>(
        QList<KRDocumentInfoBindingPtr> { Document::photo() }, info);
    screen->setDelegate(&delegate);
    // Without animation the completion runs before the call returns, so the counter can be checked
    // with no clock step. The second call must neither count nor start a second print, hence the
    // single "start" below.
    screen->presentAnimated(false, preview.get(), [&] { ++presented; });
    screen->presentAnimated(false, preview.get(), [&] { ++presented; });
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(screen->isPresented());
    EXPECT_TRUE(KRPrintProgressController::isActive());
    EXPECT_EQ(screen->view()->superview(), preview->view());
    EXPECT_EQ(screen->view()->backgroundColor(), screen->dimmingBackgroundViewColor());
    EXPECT_EQ(delegate.calls, QStringList { "start" });
    EXPECT_EQ(screen->button(), screen->printInBackgroundButton());
    EXPECT_EQ(screen->titleLabel()->text(), text("cYouArePrinting"));
    EXPECT_EQ(screen->documentNameLabel()->text(), QStringLiteral("Beach"));

    int dismissed = 0;
    screen->dismissAnimated(false, [&] { ++dismissed; });
    // The screen is already gone here, so this completion is dropped and the counter stays at 1.
    screen->dismissAnimated(false, [&] { ++dismissed; });
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(screen->isPresented());
    EXPECT_FALSE(KRPrintProgressController::isActive());
}

TEST_F(TabletProgressTest, TheBarSlidesInAndALayoutPassDuringTheSlideKeepsIt)
{
    // Does not use present(), because the two appearance calls are made by hand to look at the bar
    // between them.
    auto screen = std::make_shared<KRiPadPrintProgressController>(
        QList<KRDocumentInfoBindingPtr> { Document::photo() }, info);
    screen->setDelegate(&delegate);
    // Held before the appearance ends: the bar waits one bar height below the edge.
    platform::ui::Animation::animate(0, [] {});
    // Nothing presents the screen here, so it gets its size from the preview directly; the
    // expected 1024 and 768 below follow from that frame.
    screen->viewController()->view()->setFrame(preview->view()->bounds());
    screen->viewWillAppear(false);
    EXPECT_TRUE(screen->slidingAnimationInProgress());
    EXPECT_DOUBLE_EQ(barTop(*screen), 1024);
    // A layout that ignored the running slide would already put the bar at its resting top, 1024 -
    // 116 = 908, and the slide would have nothing left to show.
    screen->layoutViews();
    EXPECT_DOUBLE_EQ(barTop(*screen), 1024);
    screen->viewDidAppear(false);
    EXPECT_FALSE(screen->slidingAnimationInProgress());
    // Read without moving the clock: the bar's frame has its final value as soon as the appearance
    // ends.
    EXPECT_DOUBLE_EQ(barTop(*screen), 1024 - 116);
    EXPECT_DOUBLE_EQ(screen->progressHolderView()->frame().height(), 116);
    EXPECT_DOUBLE_EQ(screen->progressHolderView()->frame().width(), 768);
    screen->printProgressView(); // keeps the screen used
    screen->willBeDissmissed();
}

TEST_F(TabletProgressTest, PrintInBackgroundIsOffWhileLoadingAndSlidesOutAtOnceWhileTheJobGoesOn)
{
    // Must come before present(), since the loader takes the value when it is made.
    holdLoading = true;
    auto screen = present();
    EXPECT_FALSE(screen->printInBackgroundButton()->isEnabled());
    // Plays the loader's part: reporting the held document as loaded is what creates the job and
    // turns the button on. Asking for the job any earlier would give null.
    loader->delegate->documentManagerDidLoadDocument(loader.get(), loader->current, loader->current);
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    EXPECT_TRUE(screen->printInBackgroundButton()->isEnabled());

    tapOn(screen->printInBackgroundButton());
    EXPECT_TRUE(screen->slidingAnimationInProgress());
    // The frame jumps to its end value at the start of the slide, while the in-progress flag stays
    // set until the clock has run through it. The delegate therefore has no result yet.
    EXPECT_DOUBLE_EQ(barTop(*screen), 1024);
    // A layout pass during the slide-out leaves the bar where it is.
    screen->layoutViews();
    EXPECT_DOUBLE_EQ(barTop(*screen), 1024);
    EXPECT_TRUE(delegate.results.isEmpty());
    // The test's own pointer is dropped in mid-slide, to show that the result still arrives
    // without it.
    screen.reset();
    clock.advance(std::chrono::milliseconds(600));
    ASSERT_EQ(delegate.results.size(), 1);
    // Sending the print to the background reports no success, because the job has not ended yet.
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(false));
    EXPECT_EQ(delegate.calls, QStringList({ "start", "finish" }));
    // The job was not stopped; it goes on in the queue.
    EXPECT_FALSE(job->isCancelled());
}

TEST_F(TabletProgressTest, AnErrorClosesTheStopConfirmationAndTheWarning)
{
    auto screen = present();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    warn(job, QStringLiteral("Jam"));
    ASSERT_TRUE(screen->warningAlertView());
    // Opens the stop confirmation while the warning is still up, so that the error below has two
    // alerts to clear away.
    tapOn(screen->stopButton());
    EXPECT_EQ(visibleAlertTitle(), text("cStopPrinting"));
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printing/stop-printing")));
    fail(job);
    // Both older alerts must be gone, otherwise answering one of them could act on a job that has
    // already failed.
    EXPECT_EQ(screen->stopJobAlertView(), nullptr);
    EXPECT_EQ(screen->warningAlertView(), nullptr);
    ASSERT_TRUE(screen->errorAlertView());
    EXPECT_EQ(interface.visibleAlert()->message(), QStringLiteral("Lost"));
    EXPECT_EQ(interface.visibleAlert()->buttonTitleAtIndex(0), text("cCancel"));
    // A second error and a warning while it is open are dropped.
    warn(job, QStringLiteral("Cover open"));
    EXPECT_EQ(screen->warningAlertView(), nullptr);
    EXPECT_EQ(delegate.calls, QStringList { "start" });
}

// A warning that arrives while the user is being asked about stopping is held back; the answer
// decides whether it is shown or dropped.
TEST_F(TabletProgressTest, AWarningWaitsBehindTheStopConfirmation)
{
    struct Case
    {
        const char *name;
        int answer; // 0 "cNo", 1 "cYes"
        bool warningShown;
        QStringList calls;
    };
    const Case cases[] = {
        { "no shows the warning", 0, true, { "start" } },
        { "yes stops and never shows it", 1, false, { "start", "stop" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by both passes, so the first pass's "start" would otherwise show
        // up in the second pass's list.
        delegate.calls.clear();
        auto screen = present();
        const auto job = runningJob(*screen);
        ASSERT_TRUE(job);
        tapOn(screen->stopButton());
        warn(job, QStringLiteral("Out of paper"));
        // The warning has already been reported, yet the confirmation is still the alert on top.
        EXPECT_EQ(visibleAlertTitle(), text("cStopPrinting"));
        ASSERT_TRUE(interface.tapAlertButton(c.answer));
        EXPECT_EQ(screen->warningAlertView() != nullptr, c.warningShown);
        if (c.warningShown)
            EXPECT_EQ(interface.visibleAlert()->message(), QStringLiteral("Out of paper"));
        else
            EXPECT_FALSE(screen->stopButton()->isEnabled());
        EXPECT_EQ(delegate.calls, c.calls);
        // Each pass presents a screen of its own on the same fixture, so the old one is told it is
        // going and then released by both holders before the next starts.
        screen->willBeDissmissed();
        screen.reset();
        delegate.owned.reset();
        // Repeats because closing one alert can bring up another. After the "no" case the warning
        // is still open and would be taken for the next pass's alert.
        while (interface.visibleAlert())
            interface.tapAlertButton(0);
        // runningJob takes the first job listed, so none may be left over for the next pass.
        service->removeAllJobs();
    }
}

// With the job already completed there is nothing to stop, so the retry leads to "start", "start"
// with no "stop" between. The next test covers a job still running, where the list is "start",
// "stop", "start".
TEST_F(TabletProgressTest, TheErrorActionAfterCompletionRestartsOnTheNextTurnWithoutStopping)
{
    auto screen = present();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    // The job ends with an error.
    printer->jobStateDidChange(job.get(),
        { { GBPrintJobState::IsCompletedKey, true },
            { GBPrintJobState::ErrorInfoKey,
                QVariant::fromValue(std::make_shared<platform::Error>(platform::Error::POSIXDomain, 5)) } });
    ASSERT_TRUE(screen->errorAlertView());
    ASSERT_TRUE(screen->isPrintingCompleted());
    ASSERT_TRUE(interface.tapAlertButton(1)); // Retry
    // The tap itself changes nothing yet: the call list and the job are the same until the clock
    // runs the next turn.
    EXPECT_EQ(delegate.calls, QStringList { "start" });
    EXPECT_EQ(runningJob(*screen), job);
    clock.advance(std::chrono::milliseconds(1));
    const auto second = runningJob(*screen);
    ASSERT_TRUE(second);
    EXPECT_NE(second, job);
    EXPECT_EQ(delegate.calls, QStringList({ "start", "start" }));
    EXPECT_TRUE(delegate.results.isEmpty());
}

// After a retry the old job may still report. Those reports must not end the screen, which now
// belongs to the new job.
TEST_F(TabletProgressTest, RetryIgnoresWhatTheStoppedRunReports)
{
    auto screen = present();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    fail(job);
    ASSERT_TRUE(interface.tapAlertButton(1)); // Retry: stop and start on the next turn
    clock.advance(std::chrono::milliseconds(1));
    const auto second = runningJob(*screen);
    ASSERT_TRUE(second);
    EXPECT_NE(second, job);
    EXPECT_EQ(delegate.calls, QStringList({ "start", "stop", "start" }));
    // The stopped run's job reports its cancellation later: the screen stays.
    job->cancel();
    printer->jobDidComplete(job.get());
    // A result would need 3 seconds of display and 600 ms of sliding at the most, so 10 seconds
    // would reveal an old report that had been accepted.
    clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(delegate.results.isEmpty());
    EXPECT_TRUE(screen->isPresented());
    EXPECT_TRUE(screen->stopButton()->isEnabled());
    EXPECT_EQ(screen->button(), screen->printInBackgroundButton());
}

// Progress levels arrive as percentages and the bar takes fractions: 20 becomes 0.2 and 40 becomes
// 0.4. The second report has no message key, which means keep the text, not clear it.
TEST_F(TabletProgressTest, ProgressWithoutATextMovesTheBarAndKeepsTheText)
{
    auto screen = present();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    printer->jobStateDidChange(job.get(),
        { { GBPrintJobState::ProgressMessageKey, QStringLiteral("Printing page 1") },
            { GBPrintJobState::ProgressLevelKey, 20 } });
    EXPECT_EQ(screen->printProgressView()->statusMessage(), QStringLiteral("Printing page 1"));
    EXPECT_FLOAT_EQ(screen->printProgressView()->progress(), 0.2f);
    printer->jobStateDidChange(job.get(), { { GBPrintJobState::ProgressLevelKey, 40 } });
    EXPECT_EQ(screen->printProgressView()->statusMessage(), QStringLiteral("Printing page 1"));
    EXPECT_FLOAT_EQ(screen->printProgressView()->progress(), 0.4f);
}

TEST_F(TabletProgressTest, SuccessShowsTheResultAndEndsThreeSecondsLaterWithTheSlide)
{
    auto screen = present();
    // The job was not cancelled and carries no error, so its completion counts as a success.
    printer->jobDidComplete(runningJob(*screen).get());
    EXPECT_TRUE(screen->didFinishSuccessfully());
    EXPECT_EQ(screen->printProgressView()->progressMessage(), text("cPrintingSuccess"));
    EXPECT_TRUE(screen->printProgressView()->showsResultImage());
    EXPECT_FALSE(screen->printProgressView()->showsProgressBar());
    EXPECT_EQ(screen->printProgressView()->statusMessage(), text("cSuccessNumberPhotoPrinted").arg(1));
    EXPECT_EQ(screen->button(), screen->doneButton());
    EXPECT_TRUE(screen->stopButton()->isHidden());
    EXPECT_EQ(rate.calls, QStringList { "increment" });
    screen.reset();
    // Brackets the deadline: nothing at 2999 ms, the slide starts at 3000 ms, and the result comes
    // once the further 600 ms have passed, 3600 ms after completion.
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(delegate.results.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(delegate.results.isEmpty()); // sliding out
    clock.advance(std::chrono::milliseconds(600));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
}

// The rate prompt takes over the finished print alone: the promotion beside it goes, its action off.
TEST_F(TabletProgressTest, TheRatePromptTakesOverFromThePromotion)
{
    // The panel is put in place before present(), because the screen must already hold its view
    // when the check after presenting runs.
    testsupport::ScopedRecordingCrossPromo promotion;
    promotion.panel = std::make_shared<testsupport::RecordingCrossPromoPanel>();
    // Makes the finished print raise the prompt. In the success test above it is left alone, and
    // the recorded calls end at "increment".
    rate.trigger = 1;
    auto screen = present();
    ASSERT_EQ(promotion.panel->view()->superview(), screen->crossPromoHolderView());
    EXPECT_FALSE(screen->crossPromoHolderView()->isHidden());
    printer->jobDidComplete(runningJob(*screen).get());
    ASSERT_EQ(rate.calls, QStringList({ "increment", "prompt" }));
    EXPECT_TRUE(screen->crossPromoHolderView()->isHidden());
    EXPECT_FALSE(promotion.panel->available);
    // "No, thanks": the screen ends as before, the promotion still away.
    screen.reset();
    rate.answer(3);
    // Covers both waits in one step after the answer: 3000 ms of showing the result and 600 ms of
    // sliding.
    clock.advance(std::chrono::milliseconds(3600));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
}

// Stopping takes the confirmation and then the job's own report that it was cancelled. With no
// promotion to show, the slide starts at once instead of after the three seconds a success gets.
TEST_F(TabletProgressTest, CancellationWithoutPromotionEndsAtOnce)
{
    auto screen = present();
    const auto job = runningJob(*screen);
    tapOn(screen->stopButton());
    ASSERT_TRUE(interface.tapAlertButton(1)); // Yes
    job->cancel();
    printer->jobDidComplete(job.get());
    EXPECT_TRUE(screen->slidingAnimationInProgress());
    screen.reset();
    clock.advance(std::chrono::milliseconds(600));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::CancelKey), QVariant(true));
    // Both keys are set for a cancelled print, so a receiver can tell it from one sent to the
    // background, where success is false as well.
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(false));
}

TEST_F(TabletProgressTest, ReturnToPreviewMakesThePromotionUnavailableAndFinishesAtOnce)
{
    testsupport::ScopedRecordingCrossPromo promotion;
    promotion.panel = std::make_shared<testsupport::RecordingCrossPromoPanel>();
    // A pending action that closes the app is what brings up the redirect bar. The rate prompt
    // test uses a panel without these settings.
    promotion.panel->pendingAction = true;
    promotion.panel->closesApp = true;
    auto screen = present();
    EXPECT_EQ(promotion.panel->view()->superview(), screen->crossPromoHolderView());
    EXPECT_EQ(screen->crossPromoHolderView()->frame().size(), QSizeF(480, 260));
    printer->jobDidComplete(runningJob(*screen).get());
    ASSERT_TRUE(screen->isRedirectControllerShown());
    // The holder getter gives the base type; the cast yields null if some other bar is showing,
    // and the assertion stops the test there.
    auto *redirect = dynamic_cast<KRiPadRedirectPrintProgressHolderController *>(screen->printProgressHolderController());
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->view()->superview(), screen->progressHolderView());
    EXPECT_TRUE(screen->doneButton()->isHidden());
    tapOn(redirect->returnToPreviewButton());
    // Only "unavailable" is recorded: returning to the preview withdraws the promotion without
    // carrying out its action.
    EXPECT_EQ(promotion.panel->calls, QStringList { "unavailable" });
    EXPECT_FALSE(screen->isRedirectControllerShown());
    // The screen has let go of the redirect bar, so the raw pointer taken above must not be used
    // from here on.
    EXPECT_EQ(screen->printProgressHolderController(), nullptr);
    screen.reset();
    // Lets the next turn run while the slide is still going. The result then follows after 600 ms,
    // with no three-second wait, since the user asked to leave.
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(delegate.results.isEmpty()); // sliding
    clock.advance(std::chrono::milliseconds(600));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
}
