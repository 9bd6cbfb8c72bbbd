// The tablet progress screen over the real processor, a real queue of its own and the raster path,
// printing to a fake network printer on loopback.
#include "KRPrintProgressView.h"
#include "KRiPadPrintProgressController.h"
#include "PrintProgressTestSupport.h"

#include "GBSNMPService.h"
#include "MPNDXProvider.h"
#include "TRAKIPPrintService.h"

#include "FakeNetworkPrinter.h"
#include "FakeNetworkPrinterService.h"
#include "TestSupport.h"
#include "ui/RecordingInterface.h"

#include "platform/Device.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FakeNetworkPrinter;

// A page-sized photo handed to the printer as an image.
class TabletNetworkPhoto : public printprogresstest::Document
{
public:
    TabletNetworkPhoto()
    {
        name = QStringLiteral("Harbour");
        mime = QStringLiteral("image/png");
        extension = QStringLiteral("png");
        image = true;
        // A new QImage has uninitialised pixels, so the fill below is needed to give the raster
        // path defined content.
        picture = QImage(300, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
    }
    QImage picture;
    // Stays the identity until the test sets it, because the scale depends on the page rectangle
    // of the chosen paper.
    QTransform placement;
    // Together with the next override this sends the document down the image path; no file is
    // offered for printing.
    bool isImagePrintableContent() const override { return true; }
    bool isFilePrintableContent() const override { return false; }
    QImage imageContent() const override { return picture; }
    QTransform imageContentTransform() const override { return placement; }
    QRectF selectedImageArea() const override { return QRectF(0, 0, 1, 1); }
    quint64 numberOfPages() const override { return 1; }
};

} // namespace

// Runs one print from presenting to the final result. The job moves on with the fake printer's
// real answers, while the delays on screen follow the manual clock, so the two kinds of waiting
// never mix.
TEST(TabletProgressNetworkTest, AWholePrintEndsWithItsResultAfterTheSlide)
{
    if (!FakeNetworkPrinter::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    printprogresstest::ScopedOwnPrintQueue queue;
    platform::ScopedManualScheduler clock;
    printprogresstest::ScopedLoader loader;
    testsupport::RecordingInterface interface;
    const std::shared_ptr<GBSNMPService> snmp = GBSNMPService::defaultService();
    // Puts back what the test changes, also when an assertion ends it early.
    struct TabletNetworkRestore
    {
        // A reference of its own, so the service is still there when the destructor runs.
        std::shared_ptr<GBSNMPService> snmp;
        // Read when the object is created, which is before the idiom is switched to Pad below;
        // moving that switch above it would save the wrong value.
        platform::Device::UserInterfaceIdiom idiom = platform::Device::current().userInterfaceIdiom();
        // Locals are destroyed in reverse order, so the screen, the printer and the window are
        // gone before this runs, while the clock and the queue still exist.
        ~TabletNetworkRestore()
        {
            snmp->removeFromRunLoop(platform::RunLoop::current());
            snmp->setAgentPort(161);
            MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort);
            KRPrintProgressController::setIsActive(false);
            platform::Device::current().setUserInterfaceIdiom(idiom);
        }
    } restore { snmp };
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    // Undone by the destructor above; both calls have to use the same run loop.
    snmp->scheduleInRunLoop(platform::RunLoop::current());
    platform::ui::Window window { QRectF(0, 0, 1024, 768) };
    auto preview = std::make_shared<KRViewController>();
    window.setRootViewController(preview);
    printprogresstest::ProgressDelegateRecorder delegate;

    FakeNetworkPrinter fake;
    ASSERT_TRUE(fake.start());
    const auto service = testsupport::resolvedServiceOf(fake, *snmp);
    ASSERT_TRUE(service);
    const auto printer = GBPrinter::printerWithPrintService(service);
    auto info = std::make_shared<GBPrintInfo>();
    info->setPrinter(printer);
    // If the service offers no list, the loop runs over an empty one and the print info keeps the
    // paper it had.
    for (const GBPaper &paper : service->availablePapers().value_or(QList<GBPaper>()))
        if (paper.name() == QLatin1String("iso-a4"))
            info->setPaper(paper, false);
    info->setQuality("normal");
    info->setColorMode("color");
    info->setMediaType("plain-paper");
    info->setDocumentPageCount(1);
    auto photo = std::make_shared<TabletNetworkPhoto>();
    // Each factor is page size over picture size: a page rectangle 600 wide would give 600 / 300 =
    // 2 across. The axes are scaled separately, so the picture fills the page even when the
    // proportions differ. It is worked out after the paper is set.
    photo->placement = QTransform::fromScale(
        info->pageRect().width() / photo->picture.width(), info->pageRect().height() / photo->picture.height());
    // The document and the print info must carry the same transform, or the placement would depend
    // on which of them is asked.
    info->setTransform(photo->placement);

    auto screen = std::make_shared<KRiPadPrintProgressController>(QList<KRDocumentInfoBindingPtr> { photo }, info);
    screen->setDelegate(&delegate);
    screen->presentAnimated(false, preview.get());
    // Only the printer's answers move the print on; the clock stays until the result is shown. The
    // wait returns as soon as it is; the long limit only spares a loaded machine.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->didFinishSuccessfully(); }, 60000))
        << screen->printProgressView()->statusMessage().toStdString();
    // The screen's success alone would not show that any data reached the printer, so the bytes
    // received are checked too.
    EXPECT_GT(fake.sink().received(), 0);
    // Neither a warning nor an error may have come up on the way.
    EXPECT_EQ(interface.visibleAlert(), nullptr);
    EXPECT_EQ(screen->printProgressView()->progressMessage(), printprogresstest::text("cPrintingSuccess"));
    EXPECT_EQ(screen->printProgressView()->statusMessage(), printprogresstest::text("cSuccessNumberPhotoPrinted").arg(1));
    EXPECT_EQ(screen->button(), screen->doneButton());

    // Three seconds, then the bar slides away and the result is reported.
    clock.advance(std::chrono::milliseconds(3000));
    EXPECT_TRUE(delegate.results.isEmpty());
    clock.advance(std::chrono::milliseconds(600));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
    // One page, matching both the page count given to the print info and the document's own.
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::PageNumberKey).toULongLong(), 1u);
}
