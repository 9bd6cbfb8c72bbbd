// The phone progress screen over the real processor, a real queue of its own and the raster path,
// printing to a fake network printer on loopback.
#include "KRiPhonePrintProgressBars.h"
#include "KRiPhonePrintProgressController.h"
#include "PrintProgressTestSupport.h"

#include "GBSNMPService.h"
#include "MPNDXProvider.h"
#include "TRAKIPPrintService.h"

#include "FakeNetworkPrinter.h"
#include "FakeNetworkPrinterService.h"
#include "TestSupport.h"
#include "ui/RecordingInterface.h"

#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace printprogresstest;

namespace {

using testsupport::FakeNetworkPrinter;

// A photo handed to the printer as an image.
class NetworkPhoto : public Document
{
public:
    NetworkPhoto()
    {
        name = QStringLiteral("Beach");
        mime = QStringLiteral("image/png");
        extension = QStringLiteral("png");
        image = true;
        picture = QImage(300, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
    }
    QImage picture;
    QTransform placement;
    bool isImagePrintableContent() const override { return true; }
    bool isFilePrintableContent() const override { return false; }
    QImage imageContent() const override { return picture; }
    QTransform imageContentTransform() const override { return placement; }
    QRectF selectedImageArea() const override { return QRectF(0, 0, 1, 1); }
    quint64 numberOfPages() const override { return 1; }
};

class PhoneProgressNetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FakeNetworkPrinter::isAvailable())
            GTEST_SKIP() << "snmpd is not installed";
        snmp->scheduleInRunLoop(platform::RunLoop::current());
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate);
        window.setRootViewController(preview);
    }
    void TearDown() override
    {
        screen.reset();
        snmp->removeFromRunLoop(platform::RunLoop::current());
        snmp->setAgentPort(161);
        MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort);
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Clocked);
        KRPrintProgressController::setIsActive(false);
    }

    bool presentOn(FakeNetworkPrinter &fake)
    {
        service = testsupport::resolvedServiceOf(fake, *snmp);
        if (!service)
            return false;
        const auto printer = GBPrinter::printerWithPrintService(service);
        auto info = std::make_shared<GBPrintInfo>();
        info->setPrinter(printer);
        for (const GBPaper &paper : service->availablePapers().value_or(QList<GBPaper>()))
            if (paper.name() == QLatin1String("iso-a4"))
                info->setPaper(paper, false);
        info->setQuality("normal");
        info->setColorMode("color");
        info->setMediaType("plain-paper");
        info->setDocumentPageCount(1);
        auto photo = std::make_shared<NetworkPhoto>();
        photo->placement = QTransform::fromScale(
            info->pageRect().width() / photo->picture.width(), info->pageRect().height() / photo->picture.height());
        info->setTransform(photo->placement);
        screen = std::make_shared<KRiPhonePrintProgressController>(QList<KRDocumentInfoBindingPtr> { photo }, info);
        screen->setDelegate(&delegate);
        screen->presentAnimated(false, preview.get());
        printprogresstest::waitForPresentation();
        return true;
    }
    // Waits for the condition while the hand clock follows the real one at most five times as
    // fast: half a second for each tenth of a second the loop went without it, a minute at most.
    // Moving it on every poll let it run far ahead of the printer and the SNMP agent, so that
    // their time-outs (an unanswered status request, a silent printer) fired under load.
    bool waitMovingTheClock(const std::function<bool()> &until)
    {
        for (int step = 0; step < 120; ++step) {
            if (testsupport::waitUntil(until, 100))
                return true;
            clock.advance(std::chrono::milliseconds(500));
        }
        return until();
    }
    QString status() const
    {
        auto *bar = dynamic_cast<KRiPhonePrintProgressBarController *>(screen->printProgressBar());
        return bar ? bar->statusLabel()->text() : QString();
    }

    // First, so that it goes last: the screen and its jobs go before the queue.
    ScopedOwnPrintQueue queue;
    platform::ScopedManualScheduler clock;
    ScopedLoader loader;
    testsupport::RecordingInterface interface;
    std::shared_ptr<GBSNMPService> snmp = GBSNMPService::defaultService();
    std::shared_ptr<TRAKIPPrintService> service;
    platform::ui::Window window { QRectF(0, 0, 320, 568) };
    std::shared_ptr<KRViewController> preview = std::make_shared<KRViewController>();
    ProgressDelegateRecorder delegate;
    std::shared_ptr<KRiPhonePrintProgressController> screen;
};

} // namespace

TEST_F(PhoneProgressNetworkTest, APrintShowsProgressAndEndsThreeSecondsAfterSuccess)
{
    FakeNetworkPrinter fake;
    ASSERT_TRUE(fake.start());
    ASSERT_TRUE(presentOn(fake));
    // Returns as soon as the print ends; the long limit only spares a loaded machine.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return dynamic_cast<KRiPhonePrintFinishedBarController *>(screen->printProgressBar()) != nullptr; },
        60000)) << status().toStdString();
    EXPECT_GT(fake.sink().received(), 0);
    EXPECT_EQ(interface.visibleAlert(), nullptr);
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(delegate.results.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::PageNumberKey).toULongLong(), 1u);
}

TEST_F(PhoneProgressNetworkTest, StopWhileSendingEndsCancelled)
{
    FakeNetworkPrinter fake;
    ASSERT_TRUE(fake.start());
    fake.sink().setPaused(true);
    ASSERT_TRUE(presentOn(fake));
    ASSERT_TRUE(testsupport::waitUntil([&] { return fake.sink().hasConnection(); }));
    screen->printProgressHolderControllerWantToStop(screen->printProgressBar());
    ASSERT_TRUE(interface.tapAlertButton(1)); // Yes
    fake.sink().setPaused(false);
    // The raster path gives the printer a moment to take the cancel; the clock moves meanwhile.
    ASSERT_TRUE(waitMovingTheClock([&] { return status() == text("cPrintJobCancelled"); })) << status().toStdString();
    EXPECT_TRUE(screen->printingIsCanceled());
    EXPECT_TRUE(delegate.results.isEmpty());
    clock.advance(std::chrono::seconds(3));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(false));
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::CancelKey), QVariant(true));
}

TEST_F(PhoneProgressNetworkTest, ALostDataConnectionShowsAnErrorAndRetryCompletesInTheSameScreen)
{
    FakeNetworkPrinter fake;
    ASSERT_TRUE(fake.start());
    // The printer drops the first connection early, then takes the next one.
    fake.sink().closeAfter(4096);
    fake.sink().setAcceptsAgain(true);
    ASSERT_TRUE(presentOn(fake));
    ASSERT_TRUE(waitMovingTheClock([&] { return interface.visibleAlert() != nullptr; })) << status().toStdString();
    EXPECT_EQ(interface.visibleAlert()->buttonTitleAtIndex(1), text("cRetry"));
    ASSERT_TRUE(interface.tapAlertButton(1));
    ASSERT_TRUE(waitMovingTheClock([&] {
        return dynamic_cast<KRiPhonePrintFinishedBarController *>(screen->printProgressBar()) != nullptr;
    })) << status().toStdString();
    EXPECT_TRUE(screen->isPresented());
    clock.advance(std::chrono::seconds(3));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
}
