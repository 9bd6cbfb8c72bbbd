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

#include <gtest/gtest.h>

using namespace printprogresstest;

namespace {

using platform::ui::Touch;

struct PhoneProgressTest : ::testing::Test
{
    ScopedQueue scoped;
    testsupport::ScopedRecordingAnalytics analytics;
    testsupport::RecordingInterface interface;
    platform::ScopedManualScheduler clock;
    std::shared_ptr<ProgressPrintService> service = std::make_shared<ProgressPrintService>(QStringLiteral("PHONE-1"));
    GBPrinter::Ptr printer = GBPrinter::printerWithPrintService(service);
    GBPrintInfo::Ptr info = std::make_shared<GBPrintInfo>();
    platform::ui::Window window { QRectF(0, 0, 320, 568) };
    std::shared_ptr<KRViewController> preview = std::make_shared<KRViewController>();
    ProgressDelegateRecorder delegate;
    std::shared_ptr<Loader> loader;
    bool holdLoading = false;

    void SetUp() override
    {
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate);
        info->setPrinter(printer);
        window.setRootViewController(preview);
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
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Clocked);
        // The fake jobs never end, so the service would keep them, and through their print info
        // the printer that holds the service.
        service->removeAllJobs();
    }

    std::shared_ptr<KRiPhonePrintProgressController> present()
    {
        auto screen = std::make_shared<KRiPhonePrintProgressController>(
            QList<KRDocumentInfoBindingPtr> { Document::photo() }, info);
        screen->setDelegate(&delegate);
        delegate.owned = screen;
        screen->presentAnimated(false, preview.get());
        return screen;
    }
    KRiPhonePrintProgressBarController *progressBar(const KRiPhonePrintProgressController &screen) const
    {
        return dynamic_cast<KRiPhonePrintProgressBarController *>(screen.printProgressBar());
    }
    std::shared_ptr<GBPrintJob> runningJob(const KRiPhonePrintProgressController &screen) const
    {
        const auto jobs = screen.printJobProcessor()->currentPrintJobs();
        return jobs.isEmpty() ? nullptr : jobs.first();
    }
    void tapOn(platform::ui::View *view)
    {
        const QPointF point = view->convertRectToView(view->bounds(), &window).center();
        window.sendTouch(Touch::Phase::Began, point);
        clock.advance(std::chrono::milliseconds(16));
        window.sendTouch(Touch::Phase::Ended, point);
        clock.advance(std::chrono::milliseconds(16));
    }
    QString visibleAlertTitle() const
    {
        platform::ui::AlertView *alert = interface.visibleAlert();
        return alert ? alert->title() : QString();
    }
};

} // namespace

TEST_F(PhoneProgressTest, PresentingStartsOnceAndLaysThePanelOverThePreview)
{
    int presented = 0;
    auto screen = std::make_shared<KRiPhonePrintProgressController>(
        QList<KRDocumentInfoBindingPtr> { Document::photo() }, info);
    screen->setDelegate(&delegate);
    EXPECT_TRUE(screen->canSwipeBack());
    screen->presentAnimated(false, preview.get(), [&] { ++presented; });
    screen->presentAnimated(false, preview.get(), [&] { ++presented; });
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(KRPrintProgressController::isActive());
    EXPECT_TRUE(screen->isPresented());
    EXPECT_FALSE(screen->canSwipeBack());
    EXPECT_TRUE(screen->printJobStarted());
    EXPECT_EQ(delegate.calls, QStringList { "start" });
    EXPECT_EQ(screen->viewController()->view()->superview(), preview->view());
    EXPECT_EQ(screen->progressHolder()->frame(), QRectF(0, 568 - 132, 320, 132));
    EXPECT_EQ(analytics.lines().first(), QStringLiteral("screen /printing"));

    int dismissed = 0;
    screen->dismissAnimated(false, [&] { ++dismissed; });
    screen->dismissAnimated(false, [&] { ++dismissed; });
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(screen->isPresented());
    EXPECT_TRUE(screen->canSwipeBack());
    EXPECT_FALSE(KRPrintProgressController::isActive());
}

// The blurred picture of the preview is made off the interface thread and set when it is ready;
// a screen dismissed before then is left alone.
TEST_F(PhoneProgressTest, TheBlurredPreviewArrivesBehindThePanel)
{
    preview->view()->setBackgroundColor(Qt::white);
    auto *mark = new platform::ui::View(QRectF(100, 200, 40, 40));
    mark->setBackgroundColor(Qt::black);
    preview->view()->addSubview(mark);
    const QImage expected = GBExtension::applyBlurWithRadius(preview->view()->snapshotImage(), 0.075);

    auto screen = present();
    platform::ui::ImageView *blur = screen->blurImageView();
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->superview(), screen->viewController()->view());
    platform::Dispatch::waitForGlobalQueue();
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(blur->image().image.isNull());
    EXPECT_EQ(blur->image().image, expected);
    // The mark's edge is softened: a grey step between black and white.
    const QRgb edge = blur->image().image.pixel(99, 220);
    EXPECT_GT(qGray(edge), 0);
    EXPECT_LT(qGray(edge), 255);

    // Dismissed before the picture is ready: it is dropped with the screen's views.
    screen->dismissAnimated(false);
    EXPECT_EQ(screen->blurImageView(), nullptr);
    auto again = present();
    const QPointer<platform::ui::ImageView> second = again->blurImageView();
    again->dismissAnimated(false);
    platform::Dispatch::waitForGlobalQueue();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(again->isPresented());
}

TEST_F(PhoneProgressTest, PrintInBackgroundIsOffWhileDocumentsLoad)
{
    holdLoading = true;
    const auto screen = present();
    EXPECT_FALSE(progressBar(*screen)->printInBackgroundButton()->isEnabled());
    EXPECT_TRUE(progressBar(*screen)->stopButton()->isEnabled());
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
    std::weak_ptr<KRiPhonePrintProgressController> weak = present();
    auto screen = weak.lock();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    tapOn(progressBar(*screen)->stopButton());
    EXPECT_EQ(visibleAlertTitle(), text("cStopPrinting"));
    printer->jobStateDidChange(job.get(),
        { { GBPrintJobState::WarningMessageKey, QStringLiteral("Out of paper") },
            { GBPrintJobState::WarningTypeKey, 2 } });
    EXPECT_EQ(visibleAlertTitle(), text("cStopPrinting"));
    ASSERT_TRUE(interface.tapAlertButton(0)); // No
    ASSERT_TRUE(interface.visibleAlert());
    EXPECT_EQ(interface.visibleAlert()->message(), QStringLiteral("Out of paper"));
    EXPECT_EQ(interface.visibleAlert()->buttonTitleAtIndex(1), text("cRetry"));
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
    printer->jobStateDidChange(job.get(), { { GBPrintJobState::WarningMessageKey, QStringLiteral("Jam") } });
    ASSERT_TRUE(interface.tapAlertButton(1)); // Yes
    EXPECT_EQ(interface.visibleAlert(), nullptr); // the waiting warning is not shown
    EXPECT_FALSE(progressBar(*screen)->stopButton()->isEnabled());
    EXPECT_FALSE(progressBar(*screen)->printInBackgroundButton()->isEnabled());
    EXPECT_EQ(delegate.calls, QStringList({ "start", "stop" }));

    // The printer's cancellation of the job ends the request.
    job->cancel();
    printer->jobDidComplete(job.get());
    EXPECT_EQ(progressBar(*screen)->statusLabel()->text(), text("cPrintJobCancelled"));
    screen.reset();
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(delegate.results.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first(),
        QVariantMap({ { KRPrintJobProgressFinishingResultInfo::SuccessKey, false },
            { KRPrintJobProgressFinishingResultInfo::CancelKey, true },
            { KRPrintJobProgressFinishingResultInfo::PageNumberKey, quint64(2) } }));
}

TEST_F(PhoneProgressTest, ABackgroundStopEndsOnlyThreeSecondsAfterTheReturn)
{
    auto screen = present();
    KRPrintJobProcessor *processor = screen->printJobProcessor().get();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    // Background time ran out: the request is stopped, and the job's cancellation comes later.
    screen->printJobProcessorWillBeSuspended(processor);
    EXPECT_EQ(delegate.calls, QStringList({ "start", "stop" }));
    job->cancel();
    printer->jobDidComplete(job.get());
    EXPECT_TRUE(screen->printingIsCanceled());
    clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(delegate.results.isEmpty());

    screen->printJobProcessorWillBeRestored(processor);
    screen.reset();
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(delegate.results.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(false));
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::CancelKey), QVariant(true));
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(delegate.results.size(), 1);
}

TEST_F(PhoneProgressTest, SuccessShowsTheFinishedBarAndDoneEndsAtOnce)
{
    auto screen = present();
    const auto job = runningJob(*screen);
    ASSERT_TRUE(job);
    printer->jobDidComplete(job.get());
    auto *finished = dynamic_cast<KRiPhonePrintFinishedBarController *>(screen->printProgressBar());
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->statusLabel()->text(), text("cSuccessNumberPhotoPrinted").arg(1));
    screen.reset();
    tapOn(finished->doneButton());
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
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
    const auto second = runningJob(*screen);
    ASSERT_TRUE(second);
    EXPECT_NE(second, job);
    // The first run's job ends later as cancelled; it does not end the screen.
    job->cancel();
    printer->jobDidComplete(job.get());
    clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(delegate.results.isEmpty());
    EXPECT_TRUE(progressBar(*screen)->stopButton()->isEnabled());
    EXPECT_TRUE(screen->isPresented());
}

TEST_F(PhoneProgressTest, TheRatePromptHoldsTheEndUntilAnswered)
{
    testsupport::ScopedRecordingRateApp rate;
    rate.trigger = 1;
    auto screen = present();
    printer->jobDidComplete(runningJob(*screen).get());
    EXPECT_EQ(rate.calls, QStringList({ "increment", "prompt" }));
    screen.reset();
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

// "No, thanks" turns the promotion's action off; the panel stays over the finished screen until
// the end three seconds later, and goes with it.
TEST_F(PhoneProgressTest, DecliningTheRatingTurnsThePromotionOffUntilTheScreenEnds)
{
    testsupport::ScopedRecordingCrossPromo promotion;
    testsupport::ScopedRecordingRateApp rate;
    rate.trigger = 1;
    promotion.panel = std::make_shared<testsupport::RecordingCrossPromoPanel>();
    auto screen = present();
    platform::ui::View *screenView = screen->viewController()->view();
    printer->jobDidComplete(runningJob(*screen).get());
    ASSERT_EQ(rate.calls, QStringList({ "increment", "prompt" }));
    EXPECT_TRUE(promotion.panel->available);
    screen.reset();
    rate.answer(3);
    EXPECT_EQ(promotion.panel->calls, QStringList { "unavailable" });
    EXPECT_FALSE(promotion.panel->available);
    EXPECT_EQ(promotion.panel->view()->superview(), screenView);
    EXPECT_FALSE(promotion.panel->view()->isHidden());
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(delegate.results.isEmpty());
    EXPECT_EQ(promotion.panel->view()->superview(), screenView);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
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
    EXPECT_EQ(promotion.dataSource, static_cast<KRCrossPromoManagerBindingDataSource *>(screen.get()));
    // The panel sits above the bottom panel, over the dimmed picture.
    EXPECT_EQ(promotion.panel->view()->superview(), screen->viewController()->view());
    EXPECT_DOUBLE_EQ(promotion.panel->view()->frame().bottom(), screen->progressHolder()->frame().top());

    promotion.panel->pendingAction = true;
    printer->jobDidComplete(runningJob(*screen).get());
    auto *redirect = dynamic_cast<KRiPhonePrintRedirectBarController *>(screen->printProgressBar());
    ASSERT_TRUE(redirect);
    screen.reset();
    clock.advance(std::chrono::seconds(3));
    EXPECT_EQ(promotion.panel->calls, QStringList { "perform" });
    ASSERT_TRUE(promotion.panel->pendingCompletion);
    promotion.panel->pendingCompletion();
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
    tapOn(redirect->returnToPreviewButton());
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(rate.calls, QStringList { "increment" });
    EXPECT_TRUE(promotion.panel->calls.isEmpty());
    ASSERT_EQ(delegate.results.size(), 1);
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
    EXPECT_EQ(rate.calls, QStringList { "reset" });
    EXPECT_FALSE(progressBar(*screen)->stopButton()->isEnabled());
    EXPECT_EQ(delegate.calls, QStringList({ "start", "stop" }));
    job->cancel();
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
    EXPECT_EQ(screen->warningAlertView(), nullptr);
    ASSERT_TRUE(screen->errorAlertView());
    EXPECT_EQ(interface.visibleAlert()->message(), QStringLiteral("Lost"));
    printer->jobStateDidChange(job.get(), { { GBPrintJobState::WarningMessageKey, QStringLiteral("Cover open") } });
    EXPECT_EQ(screen->warningAlertView(), nullptr);
    EXPECT_EQ(interface.visibleAlert()->message(), QStringLiteral("Lost"));
}
