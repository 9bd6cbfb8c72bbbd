/*
 * Drives the phone print progress screen from presentation to final result, with a fake print
 * service, a manual clock and recorders in place of the printer, real time and the app's services.
 * A test usually presents the screen through the fixture, takes the running job, and then plays
 * the printer by reporting state changes or completion on that job. Taps and alert answers play
 * the user. The outcome is read from the delegate recorder: its calls hold start and stop, its
 * results hold the finishing dictionaries. Endings that wait are checked by moving the clock to
 * one millisecond short of the limit and then over it.
 */
#include "KRiPhonePrintProgressController.h"
#include "KRiPhonePrintProgressBars.h"
#include "KRiPhonePrintProgressViewController.h"
#include "PrintProgressTestSupport.h"

#include "GBPrintJobState.h"
#include "GBPrinterKinds.h"

#include "RecordingAnalytics.h"
#include "RecordingAppServices.h"

#include "platform/Application.h"
#include "ui/RecordingInterface.h"

#include "foundation/ImageExtension.h"
#include "platform/Dispatch.h"
#include "platform/Scheduler.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <gtest/gtest.h>

using namespace printprogresstest;

namespace {

using platform::ui::Touch;

// Member order matters, because C++ destroys members in reverse: the queue, the recorders and the
// clock are declared first, so they outlive the printer, window, preview and delegate recorder
// that follow. TearDown runs before any of them goes.
struct PhoneProgressTest : ::testing::Test
{
    ScopedQueue scoped;
    testsupport::ScopedRecordingAnalytics analytics;
    testsupport::RecordingInterface interface;
    platform::ScopedManualScheduler clock;
    // The printer is built on this service, and the fixture keeps its own reference so that
    // TearDown can empty the job list through it.
    std::shared_ptr<ProgressPrintService> service = std::make_shared<ProgressPrintService>(QStringLiteral("PHONE-1"));
    GBPrinter::Ptr printer = GBPrinter::printerWithPrintService(service);
    GBPrintInfo::Ptr info = std::make_shared<GBPrintInfo>();
    platform::ui::Window window { QRectF(0, 0, 320, 568) };
    std::shared_ptr<KRViewController> preview = std::make_shared<KRViewController>();
    ProgressDelegateRecorder delegate;
    // The loader made last by the factory below. A second screen in the same test replaces it, so
    // fetch it after presenting the screen it belongs to.
    std::shared_ptr<Loader> loader;
    // Copied into a loader when the factory makes it, so set it before present(); changing it
    // later doesn't affect a loader that already exists.
    bool holdLoading = false;

    void SetUp() override
    {
        // The mode is static and outlives the fixture, which is why TearDown sets it back to
        // Clocked. With Immediate, animations need no clock steps of their own, so the clock steps
        // in the tests measure only the screen's timers.
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate);
        info->setPrinter(printer);
        window.setRootViewController(preview);
        // The factory is static too and this lambda captures the fixture, so it must not stay
        // installed after the fixture is gone.
        KRDocumentManagerBinding::setFactory(
            [this](const QList<KRDocumentInfoBindingPtr> &infos, const GBPrintInfo::Ptr &) {
                loader = std::make_shared<Loader>(infos);
                loader->holds = holdLoading;
                // The controller and the fixture get the same loader, which lets a test finish a
                // held load by hand.
                return loader;
            });
    }
    void TearDown() override
    {
        // Drops the lambda that captures this fixture before its members are destroyed.
        KRDocumentManagerBinding::setFactory(nullptr);
        // Several tests end with the screen still up. The flag is static, so without this line the
        // next test would begin with printing marked as active.
        KRPrintProgressController::setIsActive(false);
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Clocked);
        // The fake jobs never end, so the service would keep them, and through their print info
        // the printer that holds the service.
        service->removeAllJobs();
    }

    // Presents a one-photo screen and returns once it is up. The delegate is set before
    // presenting, since the start call is recorded during presentation. The recorder also gets a
    // strong reference, so a test may reset its own pointer and the screen still lives through its
    // countdown.
    std::shared_ptr<KRiPhonePrintProgressController> present()
    {
        auto screen = std::make_shared<KRiPhonePrintProgressController>(
            QList<KRDocumentInfoBindingPtr> { Document::photo() }, info);
        screen->setDelegate(&delegate);
        delegate.owned = screen;
        screen->presentAnimated(false, preview.get());
        // The blurred picture is made off the interface thread, so presentAnimated returns before
        // the screen is up. Without this wait a caller would find no running job yet.
        waitForPresentation();
        return screen;
    }
    // Gives null once the screen has swapped its progress bar for the finished or the redirect
    // bar. Callers dereference the result directly, so use it only while the progress bar is
    // expected.
    KRiPhonePrintProgressBarController *progressBar(const KRiPhonePrintProgressController &screen) const
    {
        return dynamic_cast<KRiPhonePrintProgressBarController *>(screen.printProgressBar());
    }
    // Gives null when the processor has no current job. The result is a snapshot: after a retry,
    // call it again to get the job of the new run.
    std::shared_ptr<GBPrintJob> runningJob(const KRiPhonePrintProgressController &screen) const
    {
        const auto jobs = screen.printJobProcessor()->currentPrintJobs();
        return jobs.isEmpty() ? nullptr : jobs.first();
    }
    // Sends a press and a release to the middle of the view through the window, so the window
    // finds the target by position as for a real touch. Each tap moves the manual clock by 16 + 16
    // = 32 ms, which also counts towards a countdown already running.
    void tapOn(platform::ui::View *view)
    {
        // Touches are sent in window coordinates, while a view's bounds are in its own, hence the
        // conversion before taking the centre.
        const QPointF point = view->convertRectToView(view->bounds(), &window).center();
        window.sendTouch(Touch::Phase::Began, point);
        clock.advance(std::chrono::milliseconds(16));
        window.sendTouch(Touch::Phase::Ended, point);
        clock.advance(std::chrono::milliseconds(16));
    }
    // Without an alert the result is a null string, so a comparison with an expected title fails
    // cleanly where a dereference would crash.
    QString visibleAlertTitle() const
    {
        platform::ui::AlertView *alert = interface.visibleAlert();
        return alert ? alert->title() : QString();
    }
};

} // namespace

// Calls presentAnimated once normally, once while the first is still pending and once after the
// screen is up. Only the first may run its completion and start the request; dismissal is checked
// the same way with two calls.
TEST_F(PhoneProgressTest, PresentingStartsOnceAndLaysThePanelOverThePreview)
{
    int presented = 0;
    auto screen = std::make_shared<KRiPhonePrintProgressController>(
        QList<KRDocumentInfoBindingPtr> { Document::photo() }, info);
    screen->setDelegate(&delegate);
    EXPECT_TRUE(screen->canSwipeBack());
    screen->presentAnimated(false, preview.get(), [&] { ++presented; });
    screen->presentAnimated(false, preview.get(), [&] { ++presented; });
    waitForPresentation();
    screen->presentAnimated(false, preview.get(), [&] { ++presented; });
    waitForPresentation();
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(KRPrintProgressController::isActive());
    EXPECT_TRUE(screen->isPresented());
    EXPECT_FALSE(screen->canSwipeBack());
    EXPECT_TRUE(screen->printJobStarted());
    EXPECT_EQ(delegate.calls, QStringList { "start" });
    EXPECT_EQ(screen->viewController()->view()->superview(), preview->view());
    // The panel is 132 high and sits on the bottom edge of the 568-high window, so its top is at
    // 568 - 132 = 436.
    EXPECT_EQ(screen->progressHolder()->frame(), QRectF(0, 568 - 132, 320, 132));
    EXPECT_EQ(analytics.lines().first(), QStringLiteral("screen /printing"));

    int dismissed = 0;
    // Without animation the dismissal finishes inside the call, so the count can be checked with
    // no wait. The second call finds nothing to dismiss and its completion doesn't run.
    screen->dismissAnimated(false, [&] { ++dismissed; });
    screen->dismissAnimated(false, [&] { ++dismissed; });
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(screen->isPresented());
    EXPECT_TRUE(screen->canSwipeBack());
    EXPECT_FALSE(KRPrintProgressController::isActive());
}

// Notes what the progress screen's blurred picture holds at the moment its view joins the host.
class ArrivalWatch : public QObject
{
public:
    // Keeps raw pointers, and the destructor still uses the host, so both host and screen have to
    // outlive the watch while events can arrive. Install it before presenting, or the arrival is
    // missed.
    ArrivalWatch(platform::ui::View *host, KRiPhonePrintProgressController *screen)
        : host(host)
        , screen(screen)
    {
        host->installEventFilter(this);
    }
    ~ArrivalWatch() override { host->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt delivers ChildAdded synchronously while the child is being attached, so the code
        // below sees the screen's state at that very moment and not after the presentation has
        // settled.
        if (event->type() != QEvent::ChildAdded)
            return false;
        const auto *added = static_cast<QChildEvent *>(event);
        if (added->child() == screen->viewController()->view()) {
            ++arrivals;
            platform::ui::ImageView *blur = screen->blurImageView();
            // A null picture here means the view joined without its blur. QImage shares its data
            // by reference count, so the copy stays valid after the blur view is removed.
            pictureOnArrival = blur ? blur->image().image : QImage();
            startedBeforeArrival = screen->printJobStarted();
        }
        // Returning false passes the event on, so watching doesn't change how the host handles its
        // children.
        return false;
    }
    platform::ui::View *host;
    KRiPhonePrintProgressController *screen;
    int arrivals = 0;
    QImage pictureOnArrival;
    bool startedBeforeArrival = false;
};

// The screen comes up over the blurred picture of the preview, made off the interface thread:
// until the picture is ready nothing is shown and the request has not started; the screen's view
// joins the preview with the picture already in place.
TEST_F(PhoneProgressTest, TheScreenComesUpOverItsBlurredPicture)
{
    // A black square on white gives the blur a sharp edge to soften; on a plain background a
    // blurred and an unblurred picture would look alike.
    preview->view()->setBackgroundColor(Qt::white);
    auto *mark = new platform::ui::View(QRectF(100, 200, 40, 40));
    mark->setBackgroundColor(Qt::black);
    preview->view()->addSubview(mark);
    // Taken before presenting, since a later snapshot of the preview would include the screen's
    // own view.
    const QImage expected = GBExtension::applyBlurWithRadius(preview->view()->snapshotImage(), 0.075);

    auto screen = std::make_shared<KRiPhonePrintProgressController>(
        QList<KRDocumentInfoBindingPtr> { Document::photo() }, info);
    screen->setDelegate(&delegate);
    ArrivalWatch watch(preview->view(), screen.get());
    int presented = 0;
    screen->presentAnimated(false, preview.get(), [&] { ++presented; });
    // The pending state already counts as active and blocks swiping back, although nothing is
    // shown and no request has started. These checks must come before the wait, which ends that
    // state.
    EXPECT_TRUE(KRPrintProgressController::isActive());
    EXPECT_TRUE(screen->isPresentationPending());
    EXPECT_FALSE(screen->isPresented());
    EXPECT_FALSE(screen->canSwipeBack());
    EXPECT_FALSE(screen->printJobStarted());
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_EQ(screen->blurImageView(), nullptr);

    waitForPresentation();
    ASSERT_EQ(watch.arrivals, 1);
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(screen->isPresented());
    EXPECT_FALSE(screen->isPresentationPending());
    // Compares whole images, so the picture must be complete and identical to the expected one at
    // the moment of arrival, not merely present.
    EXPECT_EQ(watch.pictureOnArrival, expected);
    // The request starts as the screen is about to appear, before its view is shown.
    EXPECT_TRUE(watch.startedBeforeArrival);
    EXPECT_EQ(delegate.calls, QStringList { "start" });
    platform::ui::ImageView *blur = screen->blurImageView();
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->superview(), screen->viewController()->view());
    // The mark's edge is softened: a grey step between black and white.
    const QRgb edge = blur->image().image.pixel(99, 220);
    // The mark spans x 100 to 140 and y 200 to 240, so pixel (99, 220) lies just outside its left
    // edge at half height. It was pure white, 255, before the blur; a value strictly between 0 and
    // 255 shows that black has bled into it.
    EXPECT_GT(qGray(edge), 0);
    EXPECT_LT(qGray(edge), 255);

    screen->dismissAnimated(false);
    EXPECT_EQ(screen->blurImageView(), nullptr);
}

// Dismissed, or let go, while its picture is made: the screen never comes up and its request
// never starts; presented again, it comes up as usual.
TEST_F(PhoneProgressTest, AScreenDismissedBeforeItsPictureIsReadyNeverComesUp)
{
    // One screen object is used for both the abandoned and the repeated presentation, which shows
    // that a cancelled attempt leaves no state that blocks the next one.
    auto screen = std::make_shared<KRiPhonePrintProgressController>(
        QList<KRDocumentInfoBindingPtr> { Document::photo() }, info);
    screen->setDelegate(&delegate);
    ArrivalWatch watch(preview->view(), screen.get());
    int presented = 0;
    int dismissed = 0;
    screen->presentAnimated(false, preview.get(), [&] { ++presented; });
    // Arrives while the picture is still being made, so it only withdraws the pending
    // presentation. As nothing was on screen, neither completion is called, and both counters stay
    // at 0 below.
    screen->dismissAnimated(false, [&] { ++dismissed; });
    EXPECT_FALSE(screen->isPresentationPending());
    EXPECT_TRUE(screen->canSwipeBack());
    EXPECT_FALSE(KRPrintProgressController::isActive());
    // Gives the abandoned picture time to finish. Without the wait the zero counts would hold
    // simply because nothing had happened yet.
    waitForPresentation();
    EXPECT_EQ(watch.arrivals, 0);
    EXPECT_EQ(presented, 0);
    EXPECT_EQ(dismissed, 0);
    EXPECT_FALSE(screen->isPresented());
    EXPECT_FALSE(screen->printJobStarted());
    EXPECT_TRUE(delegate.calls.isEmpty());

    screen->presentAnimated(false, preview.get(), [&] { ++presented; });
    waitForPresentation();
    EXPECT_EQ(watch.arrivals, 1);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(delegate.calls, QStringList { "start" });
    screen->dismissAnimated(false);
    service->removeAllJobs();

    auto gone = std::make_shared<KRiPhonePrintProgressController>(
        QList<KRDocumentInfoBindingPtr> { Document::photo() }, info);
    // This screen has no delegate and isn't handed to the recorder, so the reset below gives up
    // the test's only reference while the picture is pending.
    gone->presentAnimated(false, preview.get());
    // QPointer turns null when the view is deleted, so the final check can accept either a deleted
    // view or one that never got a superview, without touching freed memory.
    const QPointer<platform::ui::View> goneView = gone->viewController()->view();
    gone.reset();
    waitForPresentation();
    EXPECT_TRUE(goneView.isNull() || !goneView->superview());
}

// With loading held there is no job to leave running, so only the stop button is enabled.
// Finishing the load starts the job and enables the other one.
TEST_F(PhoneProgressTest, PrintInBackgroundIsOffWhileDocumentsLoad)
{
    // Has to precede present(), because the loader copies the flag when it is created.
    holdLoading = true;
    const auto screen = present();
    EXPECT_FALSE(progressBar(*screen)->printInBackgroundButton()->isEnabled());
    EXPECT_TRUE(progressBar(*screen)->stopButton()->isEnabled());
    // Plays the loader reporting its document as done, which lets the processor go on to create
    // the job.
    loader->delegate->documentManagerDidLoadDocument(loader.get(), loader->current, loader->current);
    ASSERT_TRUE(runningJob(*screen));
    EXPECT_TRUE(progressBar(*screen)->printInBackgroundButton()->isEnabled());

    // Printing in the background ends the screen at once, successfully.
    tapOn(progressBar(*screen)->printInBackgroundButton());
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
}

TEST_F(PhoneProgressTest, AWarningDuringTheStopQuestionWaitsForNo)
{
    // Only a weak pointer is kept from the returned value; the recorder's reference keeps the
    // screen alive until lock(). The last line uses it to check that the screen outlives the
    // test's own reference while the job is unfinished.
    std::weak_ptr<KRiPhonePrintProgressController> weak = present();
    auto screen = weak.lock();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    tapOn(progressBar(*screen)->stopButton());
    EXPECT_EQ(visibleAlertTitle(), text("cStopPrinting"));
    // Reported while the stop question is open. The question must stay in front, and the warning
    // is kept until it has been answered.
    printer->jobStateDidChange(job.get(),
        { { GBPrintJobState::WarningMessageKey, QStringLiteral("Out of paper") },
            { GBPrintJobState::WarningTypeKey, 2 } });
    EXPECT_EQ(visibleAlertTitle(), text("cStopPrinting"));
    ASSERT_TRUE(interface.tapAlertButton(0)); // No
    ASSERT_TRUE(interface.visibleAlert());
    EXPECT_EQ(interface.visibleAlert()->message(), QStringLiteral("Out of paper"));
    EXPECT_EQ(interface.visibleAlert()->buttonTitleAtIndex(1), text("cRetry"));
    // For this warning the retry button resolves the existing job through the queue: one resolved
    // entry and no result, so printing goes on in the same run.
    ASSERT_TRUE(interface.tapAlertButton(1)); // resolves
    EXPECT_EQ(scoped.queue->resolved.size(), 1);
    EXPECT_TRUE(delegate.results.isEmpty());
    screen.reset();
    EXPECT_FALSE(weak.expired());
}

TEST_F(PhoneProgressTest, YesStopsAndTheScreenEndsThreeSecondsAfterTheCancellation)
{
    auto screen = present();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    tapOn(progressBar(*screen)->stopButton());
    // The warning is left waiting behind the stop question, so that answering Yes can be shown to
    // discard it.
    printer->jobStateDidChange(job.get(), { { GBPrintJobState::WarningMessageKey, QStringLiteral("Jam") } });
    ASSERT_TRUE(interface.tapAlertButton(1)); // Yes
    EXPECT_EQ(interface.visibleAlert(), nullptr); // the waiting warning is not shown
    // Both buttons go off as soon as the stop is requested, although the job itself hasn't ended,
    // so the user can't ask twice.
    EXPECT_FALSE(progressBar(*screen)->stopButton()->isEnabled());
    EXPECT_FALSE(progressBar(*screen)->printInBackgroundButton()->isEnabled());
    EXPECT_EQ(delegate.calls, QStringList({ "start", "stop" }));

    // The printer's cancellation of the job ends the request.
    job->cancel();
    // Completion alone doesn't say how the job ended. Because cancel() came first, this call leads
    // to the cancelled status; the same call without it gives the finished bar in the success
    // test.
    printer->jobDidComplete(job.get());
    EXPECT_EQ(progressBar(*screen)->statusLabel()->text(), text("cPrintJobCancelled"));
    screen.reset();
    // 2999 ms must give no result and the next 1 ms exactly one, which fixes the delay at 3000 ms
    // counted from the completion.
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(delegate.results.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(delegate.results.size(), 1);
    // Compares the whole map, so an additional key such as CloseKey would fail the test as well as
    // a wrong value.
    EXPECT_EQ(delegate.results.first(),
        QVariantMap({ { KRPrintJobProgressFinishingResultInfo::SuccessKey, false },
            { KRPrintJobProgressFinishingResultInfo::CancelKey, true },
            { KRPrintJobProgressFinishingResultInfo::PageNumberKey, quint64(2) } }));
}

TEST_F(PhoneProgressTest, ABackgroundStopEndsOnlyThreeSecondsAfterTheReturn)
{
    auto screen = present();
    // The processor's suspend and restore callbacks are called by hand below, with the screen's
    // own processor as the sender.
    KRPrintJobProcessor *processor = screen->printJobProcessor().get();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    // Background time ran out: the request is stopped, and the job's cancellation comes later.
    screen->printJobProcessorWillBeSuspended(processor);
    EXPECT_EQ(delegate.calls, QStringList({ "start", "stop" }));
    job->cancel();
    printer->jobDidComplete(job.get());
    EXPECT_TRUE(screen->printingIsCanceled());
    // Ten seconds is well past the usual three, so the empty results show that the countdown
    // doesn't run while suspended.
    clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(delegate.results.isEmpty());

    // The countdown starts here, not at the cancellation: the ten seconds already spent don't
    // count, and the full 3000 ms must pass again.
    screen->printJobProcessorWillBeRestored(processor);
    screen.reset();
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(delegate.results.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(false));
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::CancelKey), QVariant(true));
    // Runs on to show that the ending is reported once and not repeated by a leftover timer.
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(delegate.results.size(), 1);
}

TEST_F(PhoneProgressTest, SuccessShowsTheFinishedBarAndDoneEndsAtOnce)
{
    auto screen = present();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    printer->jobDidComplete(job.get());
    // The bar object has been replaced, so it is fetched afresh and cast to the finished type;
    // progressBar() would give null here.
    auto *finished = dynamic_cast<KRiPhonePrintFinishedBarController *>(screen->printProgressBar());
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->statusLabel()->text(), text("cSuccessNumberPhotoPrinted").arg(1));
    screen.reset();
    tapOn(finished->doneButton());
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
    // Five seconds passes the automatic three-second ending, so a single result shows that Done
    // has taken its place.
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(delegate.results.size(), 1);
}

TEST_F(PhoneProgressTest, RetryAfterAnErrorRunsAgainInTheSameScreen)
{
    auto screen = present();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    printer->jobStateDidChange(job.get(),
        { { GBPrintJobState::WarningMessageKey, QStringLiteral("Lost") }, { GBPrintJobState::WarningTypeKey, 3 } });
    EXPECT_EQ(interface.visibleAlert()->buttonTitleAtIndex(1), text("cRetry"));
    ASSERT_TRUE(interface.tapAlertButton(1));
    // Retry creates a new job, so it has to be fetched again. The old pointer is kept on purpose,
    // to report its late end below.
    const auto second = runningJob(*screen);
    ASSERT_TRUE(second);
    EXPECT_NE(second, job);
    // The first run's job ends later as cancelled; it does not end the screen.
    job->cancel();
    printer->jobDidComplete(job.get());
    // A cancelled current job would end the screen after three seconds. Ten seconds without a
    // result shows that the old job's end is ignored.
    clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(delegate.results.isEmpty());
    EXPECT_TRUE(progressBar(*screen)->stopButton()->isEnabled());
    EXPECT_TRUE(screen->isPresented());
}

TEST_F(PhoneProgressTest, TheRatePromptHoldsTheEndUntilAnswered)
{
    testsupport::ScopedRecordingRateApp rate;
    // Makes the recorder ask for the prompt at the first counted print; tests that leave the
    // trigger alone see only the increment.
    rate.trigger = 1;
    auto screen = present();
    printer->jobDidComplete(runningJob(*screen).get());
    EXPECT_EQ(rate.calls, QStringList({ "increment", "prompt" }));
    screen.reset();
    // The prompt is still open, so no countdown runs. It starts with the answer, and the full 3000
    // ms follow from there.
    clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(delegate.results.isEmpty());
    rate.answer(1);
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /app-rate/success")));
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(delegate.results.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
}

// The rate prompt takes over from the promotion: its panel steps aside (and its action is off)
// while the prompt is up, and stays away after "No, thanks" until the end three seconds later.
TEST_F(PhoneProgressTest, TheRatePromptTakesOverFromThePromotionUntilTheScreenEnds)
{
    testsupport::ScopedRecordingCrossPromo promotion;
    testsupport::ScopedRecordingRateApp rate;
    rate.trigger = 1;
    // Set before present(), because the panel is chosen while the screen comes up.
    promotion.panel = std::make_shared<testsupport::RecordingCrossPromoPanel>();
    auto screen = present();
    platform::ui::View *screenView = screen->viewController()->view();
    ASSERT_EQ(promotion.panel->view()->superview(), screenView);
    EXPECT_FALSE(promotion.panel->view()->isHidden());
    printer->jobDidComplete(runningJob(*screen).get());
    ASSERT_EQ(rate.calls, QStringList({ "increment", "prompt" }));
    // Hiding the view isn't enough: the panel must also report itself unavailable, or its action
    // could still be taken behind the prompt.
    EXPECT_FALSE(promotion.panel->available);
    EXPECT_TRUE(promotion.panel->view()->isHidden());
    screen.reset();
    rate.answer(3);
    EXPECT_FALSE(promotion.panel->available);
    EXPECT_TRUE(promotion.panel->view()->isHidden());
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(delegate.results.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
    // Until the end the panel was only hidden; now it has left the screen's view.
    EXPECT_EQ(promotion.panel->view()->superview(), nullptr);
}

TEST_F(PhoneProgressTest, APrintReachesTheAppServicesPromotionWithoutATestDouble)
{
    // No recording factory: the one the app services register at load chooses the panel. A cloud
    // printer gets the print-locations promotion, which needs no supply levels.
    GBPrinterKinds::hooks().isWiFiPrinter = [](const GBPrinter &) { return false; };
    GBPrinterKinds::hooks().isCloudPrintPrinter = [](const GBPrinter &) { return true; };
    auto screen = present();
    clock.advance(std::chrono::milliseconds(10));
    // The hooks are global, so they are cleared before the first assertion: a failing ASSERT
    // returns from the test at once and would leave them set for later tests.
    GBPrinterKinds::hooks().isWiFiPrinter = nullptr;
    GBPrinterKinds::hooks().isCloudPrintPrinter = nullptr;
    const auto panel = screen->crossPromoController();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->view(), nullptr);
    EXPECT_EQ(panel->view()->superview(), screen->viewController()->view());
    EXPECT_TRUE(panel->isAvailable());
    EXPECT_FALSE(panel->hasPendingAction());
    EXPECT_FALSE(panel->shouldCloseAppForAction());
}

TEST_F(PhoneProgressTest, APendingPromotionActionRedirectsAfterTheCountdown)
{
    testsupport::ScopedRecordingCrossPromo promotion;
    promotion.panel = std::make_shared<testsupport::RecordingCrossPromoPanel>();
    auto screen = present();
    EXPECT_EQ(promotion.calls, QStringList { "select" });
    // The cast selects the controller's data source base, whose address may differ from that of
    // the controller object itself.
    EXPECT_EQ(promotion.dataSource, static_cast<KRCrossPromoManagerBindingDataSource *>(screen.get()));
    // The panel sits above the bottom panel, over the dimmed picture.
    EXPECT_EQ(promotion.panel->view()->superview(), screen->viewController()->view());
    EXPECT_DOUBLE_EQ(promotion.panel->view()->frame().bottom(), screen->progressHolder()->frame().top());

    // Must be set before the job completes, since completion decides between the finished bar and
    // the redirect bar.
    promotion.panel->pendingAction = true;
    printer->jobDidComplete(runningJob(*screen).get());
    auto *redirect = dynamic_cast<KRiPhonePrintRedirectBarController *>(screen->printProgressBar());
    ASSERT_TRUE(redirect);
    screen.reset();
    // The redirect bar counts down three seconds and then performs the action. The panel holds the
    // completion, so the test decides when the action is over.
    clock.advance(std::chrono::seconds(3));
    EXPECT_EQ(promotion.panel->calls, QStringList { "perform" });
    ASSERT_TRUE(promotion.panel->pendingCompletion);
    promotion.panel->pendingCompletion();
    // After the action completes, 1 + 3 = 4 more seconds pass before the single result is checked.
    clock.advance(std::chrono::seconds(1));
    clock.advance(std::chrono::seconds(3));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
    // The panel went with the end.
    EXPECT_EQ(promotion.panel->view()->superview(), nullptr);
}

TEST_F(PhoneProgressTest, ReturningFromTheRedirectEndsWithTheCloseResult)
{
    testsupport::ScopedRecordingCrossPromo promotion;
    testsupport::ScopedRecordingRateApp rate;
    promotion.panel = std::make_shared<testsupport::RecordingCrossPromoPanel>();
    promotion.panel->pendingAction = true;
    auto screen = present();
    printer->jobDidComplete(runningJob(*screen).get());
    auto *redirect = dynamic_cast<KRiPhonePrintRedirectBarController *>(screen->printProgressBar());
    ASSERT_TRUE(redirect);
    screen.reset();
    // The tap comes before the three-second redirect. The five seconds that follow would be enough
    // to perform the action, so the empty panel calls show that returning has called it off.
    tapOn(redirect->returnToPreviewButton());
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(rate.calls, QStringList { "increment" });
    EXPECT_TRUE(promotion.panel->calls.isEmpty());
    ASSERT_EQ(delegate.results.size(), 1);
    // Returning still counts as a successful print; CloseKey marks this ending, and there is no
    // CancelKey.
    EXPECT_EQ(delegate.results.first(),
        QVariantMap({ { KRPrintJobProgressFinishingResultInfo::SuccessKey, true },
            { KRPrintJobProgressFinishingResultInfo::CloseKey, true },
            { KRPrintJobProgressFinishingResultInfo::PageNumberKey, quint64(2) } }));
}

TEST_F(PhoneProgressTest, CancellingAnErrorResetsTheRateCounterAndEndsCancelled)
{
    testsupport::ScopedRecordingRateApp rate;
    auto screen = present();
    const auto job = runningJob(*screen);
    printer->jobStateDidChange(job.get(),
        { { GBPrintJobState::WarningMessageKey, QStringLiteral("Lost") }, { GBPrintJobState::WarningTypeKey, 3 } });
    // Going to the background answers the open alert with its cancel button.
    emit platform::Application::shared()->didEnterBackground();
    // Closing the error with cancel has the effects of a confirmed stop, buttons off and a stop
    // call, and also resets the rate counter where a successful print increments it.
    EXPECT_EQ(rate.calls, QStringList { "reset" });
    EXPECT_FALSE(progressBar(*screen)->stopButton()->isEnabled());
    EXPECT_EQ(delegate.calls, QStringList({ "start", "stop" }));
    job->cancel();
    // The stop alone gives no result: the cancelled job still has to complete before the three
    // seconds begin.
    printer->jobDidComplete(job.get());
    screen.reset();
    clock.advance(std::chrono::seconds(3));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(false));
}

TEST_F(PhoneProgressTest, AnErrorReplacesAWarningAndAWarningWaitsBehindNoError)
{
    auto screen = present();
    const auto job = runningJob(*screen);
    printer->jobStateDidChange(job.get(), { { GBPrintJobState::WarningMessageKey, QStringLiteral("Jam") } });
    ASSERT_TRUE(screen->warningAlertView());
    printer->jobStateDidChange(job.get(),
        { { GBPrintJobState::WarningMessageKey, QStringLiteral("Lost") }, { GBPrintJobState::WarningTypeKey, 3 } });
    // The error takes the warning's place, so the two alerts aren't held together.
    EXPECT_EQ(screen->warningAlertView(), nullptr);
    ASSERT_TRUE(screen->errorAlertView());
    EXPECT_EQ(interface.visibleAlert()->message(), QStringLiteral("Lost"));
    printer->jobStateDidChange(job.get(), { { GBPrintJobState::WarningMessageKey, QStringLiteral("Cover open") } });
    // A warning that arrives while an error is open creates no alert of its own, and the error's
    // message stays in front.
    EXPECT_EQ(screen->warningAlertView(), nullptr);
    EXPECT_EQ(interface.visibleAlert()->message(), QStringLiteral("Lost"));
}
