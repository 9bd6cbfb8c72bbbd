// The raster job end to end: a photo rendered and streamed to a raw TCP sink on loopback, with the
// printer state check answered by stand-in loaders and, for the laser cancel, a real SNMP agent.
#include "TRAKIPPrintService.h"
#include "TRAKPrintContext.h"
#include "TRAKPrintJob.h"

#include "GBModelInfo.h"
#include "GBPaperOption.h"
#include "GBPrintInfo.h"
#include "GBPrintJobState.h"
#include "GBPrintableContent.h"
#include "GBPrinter.h"
#include "GBSNMPService.h"
#include "GBTrayInfo.h"
#include "KRPrinterStateCheckingManager.h"

#include "SnmpAgent.h"
#include "TcpSink.h"
#include "TestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "foundation/KRFile.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <QtGui/QImage>

#include "tests/Spoolcraft/PrintService/protocols/FakeStatusProvider.h"

#include <gtest/gtest.h>

using Manager = KRPrinterStateCheckingManager;

namespace {

using FakeProvider = FakeStatusProvider;

// Every state the job reports, and how often it ended.
struct PrintJobListener : GBPrintJobDelegate
{
    // Counted rather than flagged, so that a test can tell one end from two: a job cancelled twice
    // must still leave completed at 1.
    int started = 0;
    int completed = 0;
    QList<QVariantMap> states;
    void jobDidStart(GBPrintJob *) override { ++started; }
    void jobStateDidChange(GBPrintJob *, const QVariantMap &state) override { states << state; }
    void jobDidComplete(GBPrintJob *) override { ++completed; }
    // Walks the recorded states from newest to oldest and takes the first one that carries a
    // warning type, skipping progress and other states without the key. The type of a warning that
    // has since been resolved is still found here, so this alone does not say that a warning is
    // open now.
    int lastWarningType() const
    {
        for (auto it = states.crbegin(); it != states.crend(); ++it) {
            if (it->contains(GBPrintJobState::WarningTypeKey))
                return it->value(GBPrintJobState::WarningTypeKey).toInt();
        }
        return 0;
    }
};

// The print info is bound to a printer with this service, while the page goes out through the
// fixture's separate TRAKIPPrintService. Tests change makeAndModel here to choose which checks the
// job makes.
class CheckedService : public FakePrintService
{
public:
    using FakePrintService::FakePrintService;
    bool isMediaMismatchSupported() const override { return true; }
};

// SetUp submits the job but does not start it, so each test can still change the printer status,
// the model name, the sink or the print info before it calls start(). What a test changes after
// start() is seen only by checks made later, which the retry test uses.
class TRAKPrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The same provider object is handed out each time a key is asked for. A test can
        // therefore change the answer between two checks, and the provider's count of questions
        // runs over the whole job.
        Manager::setStatusProviderFactory([this](const GBPrinter &, const QString &key) { return providers.value(key); });
        for (const QString &key : { GBStatusProviderKey::PrinterStatus, GBStatusProviderKey::SuppliesState, GBStatusProviderKey::TrayState })
            providers.insert(key, std::make_shared<FakeProvider>());
        // Ready is the starting point, so a test that sets nothing gets past the status check; the
        // problem tests overwrite this value before they start.
        provider(GBStatusProviderKey::PrinterStatus).value = qint64(GBPrinterStatusReady);

        // The sink already exists here because its member initializer runs before SetUp, so its
        // port can be read.
        service = TRAKIPPrintService::create({ KRIPAddress::addressWithString("127.0.0.1", sink->port()) }, true);
        const GBModelInfoImpl model({ { "MakeAndModelName", "PCLm" }, { "TRAKFamilyName", "PCLm" } });
        // The service is never resolved in these tests, so the context that resolving would give
        // it is set by hand. Without one there is nothing to choose the raster family from.
        service->setPrintContext(TRAKPrintContext::printContextForModelInfo(&model, {}));
        ASSERT_TRUE(service->printContext());

        // The state check looks at the printer the print info is bound to.
        checked->makeAndModel = "NQ Deskjet 200";
        info->setPrinter(GBPrinter::printerWithPrintService(checked));
        // A small paper keeps the page short.
        info->setPaper(GBPaper("iso-a6", QSizeF(298, 420), QRectF(0, 0, 298, 420)), false);
        // The option names Letter although the paper set above is A6. This name is what the paper
        // check compares with the tray, and the mismatch test relies on it. The lookup result is
        // dereferenced at once, so the name has to be a known one.
        info->setValue(QVariant::fromValue(*GBPaperOption::singlePaperOptionForPaperName("na_letter_8.5x11in")), GBPrintInfo::PaperOptionKey);
        info->setMediaType("plain-paper");
        info->setQuality("draft");
        info->setColorMode("color");
        info->setDocumentPageCount(1);

        // Red with noise in most of it: a page that does not compress to nothing, so that a
        // printer that stops reading holds the stream up.
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The fixed seed gives the same noise, and so the same page, on each run.
        QRandomGenerator random(7);
        for (int y = 0; y < 300; ++y) {
            // Noise fills x from 0 to 159 of 400, the left 40 percent; the rest stays plain red,
            // and the end-to-end test samples its colour there.
            for (int x = 0; x < 160; ++x)
                image.setPixel(x, y, random.generate() | 0xff000000u);
        }
        auto content = std::make_shared<GBPrintableContent>();
        content->setImageContent(image);
        // The cast gives null both for no job and for a job of another class, and the assertion
        // then ends the set-up before the tests use it.
        job = std::dynamic_pointer_cast<TRAKPrintJob>(service->submitJobWithPrintableContent(content, info));
        ASSERT_TRUE(job);
        job->addDelegate(&listener);
    }
    // GoogleTest also runs this after a fatal failure in SetUp, so the job may be null. The
    // listener is the last member and is destroyed first, so the job must let go of it here.
    void TearDown() override
    {
        if (job)
            job->removeDelegate(&listener);
        // The factory captured this fixture and is kept outside it, so it has to be dropped before
        // the fixture goes away.
        Manager::setStatusProviderFactory(nullptr);
    }
    // The cast is unchecked and the result is dereferenced, so the key must be one of the three
    // that SetUp put in the map.
    FakeProvider &provider(const QString &key) { return *std::static_pointer_cast<FakeProvider>(providers.value(key)); }
    // A failed assertion leaves only this helper, not the test that called it.
    void start() { ASSERT_TRUE(service->startJob(job)); }
    bool waitForWarning(int type)
    {
        // Both conditions are needed. The listener remembers the type of a warning that is already
        // resolved, and warningState() alone would not tell the first warning from the second. In
        // the retry test the wait for the mismatch must not be met by the jam warning before it.
        return testsupport::waitUntil([&] { return job->warningState() && listener.lastWarningType() == type; });
    }
    bool waitForEnd() { return testsupport::waitUntil([&] { return listener.completed > 0; }, 60000); }

    QMap<QString, std::shared_ptr<GBStatusProvider>> providers;
    std::unique_ptr<testsupport::TcpSink> sink = std::make_unique<testsupport::TcpSink>(1 << 20);
    std::shared_ptr<TRAKIPPrintService> service;
    std::shared_ptr<CheckedService> checked = std::make_shared<CheckedService>(GBPrintService::TRAKPrintServiceType, "SN1");
    std::shared_ptr<GBPrintInfo> info = std::make_shared<GBPrintInfo>();
    std::shared_ptr<TRAKPrintJob> job;
    PrintJobListener listener;
};

} // namespace

// Follows one page from pending to completed, then looks at the bytes the sink got: first the
// markers of the format, then the colour of the page as another program renders it.
TEST_F(TRAKPrintJobTest, PhotoPrintsEndToEnd)
{
    EXPECT_TRUE(job->isPending());
    start();
    ASSERT_TRUE(waitForEnd());
    // The job and the sink notice the end of the connection separately, so the data is read only
    // after the sink has seen the close.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sink->peerClosed(); }));
    EXPECT_EQ(listener.started, 1);
    EXPECT_EQ(listener.completed, 1);
    EXPECT_TRUE(job->isCompletedSuccessfully()) << (job->jobError() ? qPrintable(job->jobError()->localizedDescription()) : "");
    EXPECT_FALSE(job->isCancelled());
    EXPECT_EQ(job->printedPagesCount(), 1u);
    // One state with a progress level is enough; how many arrive depends on how the stream is cut
    // up.
    bool progressed = false;
    for (const auto &state : listener.states)
        progressed = progressed || state.contains(GBPrintJobState::ProgressLevelKey);
    EXPECT_TRUE(progressed);

    // The stream is the family's: a PCLm document whose page a PDF reader renders in red.
    const QByteArray data = sink->data();
    ASSERT_TRUE(data.startsWith("%PDF-1.7")) << data.left(32).toStdString();
    EXPECT_TRUE(data.contains("%PCLm"));
    // Where the tool is not installed only the rendering part is left out; the checks before and
    // after it still run.
    if (testsupport::haveProgram("pdftoppm")) {
        QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + "/jobXXXXXX");
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path();
        QFile file(folder + "/job.pdf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        // Closing flushes the data, so the other process reads the whole document.
        file.close();
        // With -singlefile the output is named page.png, without a page number, which is the name
        // loaded below. At 20 dots per inch a width of 298 points is about 83 pixels (298 / 72 *
        // 20).
        const auto result = testsupport::runProcess("pdftoppm", { "-r", "20", "-png", "-singlefile", file.fileName(), folder + "/page" });
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QImage page(folder + "/page.png");
        ASSERT_FALSE(page.isNull());
        // The point lies three quarters across and halfway down, clear of the noise on the left.
        // On a page 83 pixels wide x is 83 * 3 / 4 = 62, while the noise ends near 33 if the image
        // fills the width.
        const QRgb centre = page.pixel(page.width() * 3 / 4, page.height() / 2);
        // Bounds instead of exact values leave room for the colour to shift in compression and
        // rendering.
        EXPECT_GT(qRed(centre), 150);
        EXPECT_LT(qGreen(centre), 100);
    }

    // A second start of a job that has ended does nothing.
    service->startJob(job);
    // The condition is never met, so this just keeps the run loop turning long enough for a wrong
    // second start to reach the listener.
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(listener.started, 1);
}

TEST_F(TRAKPrintJobTest, ProblemsBeforeSendingWaitForTheUser)
{
    // Out of paper: the job waits on a type-2 warning and sends nothing; cancelling ends it at once.
    provider(GBStatusProviderKey::PrinterStatus).value = qint64(GBPrinterStatusPaperProblem);
    start();
    ASSERT_TRUE(waitForWarning(GBPrintJobState::ProblemBeforeSendingWarning));
    EXPECT_EQ(job->warningState()->value(GBPrintJobState::WarningMessageKey).toString(), platform::localizedString("cPrintJobErrorOutOfPaper"));
    // The check that failed stays among the options still to be made, so that resolving the
    // warning would make it again.
    EXPECT_TRUE(job->optionsToCheck() & Manager::CheckingOptionPrinterStatus);
    EXPECT_FALSE(job->didStartJobSending());
    // Nothing has been sent yet, so the cancel ends the job within the call, and the checks below
    // need no wait. The second cancel must not report another end.
    job->cancel();
    job->cancel();
    EXPECT_EQ(listener.completed, 1);
    EXPECT_TRUE(job->isCancelled());
    EXPECT_FALSE(job->warningState());
    // Gives a stream that was started by mistake time to reach the sink before its byte count is
    // read.
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(sink->received(), 0);
}

TEST_F(TRAKPrintJobTest, ABusyLaserPrinterWaitsOnATypeTwoWarning)
{
    if (!testsupport::SnmpAgent::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    // The model name is what brings in the question whether the printer is busy. The printer
    // status stays ready, so the warning can only come from the agent's answer.
    checked->makeAndModel = "NQ Color Corin 300";
    testsupport::SnmpAgent agent;
    // The printer is running a job (-1 would mean none).
    agent.addValue(Manager::CurrentJobOID, "integer", "17");
    ASSERT_TRUE(agent.start());
    // The job asks through this shared service, so it has to point at the agent before the start.
    GBSNMPService::defaultService()->setAgentPort(agent.port());
    start();
    ASSERT_TRUE(waitForWarning(GBPrintJobState::ProblemBeforeSendingWarning));
    EXPECT_EQ(job->warningState()->value(GBPrintJobState::WarningMessageKey).toString(), platform::localizedString("cThisPrinterIsBusy"));
    EXPECT_TRUE(job->optionsToCheck() & Manager::CheckingOptionPrinterBusy);
    EXPECT_FALSE(job->didStartJobSending());
    job->cancel();
    EXPECT_TRUE(job->isCancelled());
    EXPECT_EQ(sink->received(), 0);
}

// Leads one job through two warnings. resolveWarning() means something different for each: after a
// printer problem the check is repeated, after a settings mismatch the job goes on as it is.
TEST_F(TRAKPrintJobTest, RetryAfterAProblemAndPrintAnywayAfterAPaperMismatch)
{
    provider(GBStatusProviderKey::PrinterStatus).value = qint64(GBPrinterStatusJammed);
    provider(GBStatusProviderKey::TrayState).value = QVariant::fromValue(GBTrayStatePtr(std::make_shared<GBTrayState>(
        QList<GBTrayInfoPtr> { std::make_shared<GBTrayInfo>("main", "plain-paper", "iso_a4_210x297mm") })));
    start();
    ASSERT_TRUE(waitForWarning(GBPrintJobState::ProblemBeforeSendingWarning));

    // The user cleared the jam and retries: the status check is made again and passes, then the
    // paper check finds A4 where the job wants Letter.
    provider(GBStatusProviderKey::PrinterStatus).value = qint64(GBPrinterStatusReady);
    job->resolveWarning();
    ASSERT_TRUE(waitForWarning(GBPrintJobState::SettingsMismatchWarning));
    // Asked once for the jam and once for the retry.
    EXPECT_EQ(provider(GBStatusProviderKey::PrinterStatus).asked, 2);
    EXPECT_EQ(job->warningState()->value(GBPrintJobState::WarningTitleKey).toString(), platform::localizedString("cPaperMismatch"));
    EXPECT_FALSE(job->didStartJobSending());

    job->resolveWarning(); // print anyway
    EXPECT_TRUE(job->shouldIgnoreSettingsMismatch());
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(job->isCompletedSuccessfully());
    EXPECT_TRUE(testsupport::waitUntil([&] { return sink->peerClosed() && sink->received() > 0; }));
    // The jam stopped the job before its paper check, and printing anyway does not repeat that
    // check, so the trays are read just once.
    EXPECT_EQ(provider(GBStatusProviderKey::TrayState).asked, 1);
}

TEST_F(TRAKPrintJobTest, AnUnreachableStateCheckDoesNotStopTheJob)
{
    // No value together with an error means the state could not be found out. That differs from a
    // reported problem: the job raises no warning to wait on and prints.
    provider(GBStatusProviderKey::PrinterStatus).value = QVariant();
    provider(GBStatusProviderKey::PrinterStatus).error = std::make_shared<platform::Error>("test", -1);
    start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(job->isCompletedSuccessfully());
}

TEST_F(TRAKPrintJobTest, CancelWhileSending)
{
    // The new sink listens on its own port, so the service must be given the new address before
    // the job starts.
    sink = std::make_unique<testsupport::TcpSink>(4096);
    service->setIPAddresses({ KRIPAddress::addressWithString("127.0.0.1", sink->port()) });
    // While the sink does not read, the noisy page cannot drain, so the cancel below falls in the
    // middle of the stream and not after its end.
    sink->setPaused(true);
    start();
    // The first condition is the job's view and the second the printer's; with both, the cancel
    // meets an open connection.
    ASSERT_TRUE(testsupport::waitUntil([&] { return job->didStartJobSending() && sink->hasConnection(); }));
    job->cancel();
    EXPECT_FALSE(job->isCancelled()); // still stopping
    // Taking the last element of an empty list is not allowed, so the list is checked first. The
    // cancelling state must have been reported by the time cancel() returns.
    ASSERT_FALSE(listener.states.isEmpty());
    EXPECT_TRUE(listener.states.last().value(GBPrintJobState::IsInCancellingKey).toBool());
    // With the sink reading again the job can finish stopping; only then does it count as
    // cancelled.
    sink->setPaused(false);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(listener.completed, 1);
    EXPECT_TRUE(job->isCancelled());
    // A cancelled job is told apart from one that failed: aborted stays false here and is true
    // when the printer closes the connection.
    EXPECT_FALSE(job->isAborted());
}

TEST_F(TRAKPrintJobTest, APrinterThatClosesTheConnectionFailsTheJob)
{
    // Set before the start, so the connection is lost while the page is still being sent.
    sink->closeAfter(100);
    start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(listener.completed, 1);
    ASSERT_TRUE(job->jobError());
    EXPECT_TRUE(job->isAborted());
    EXPECT_FALSE(job->isCompletedSuccessfully());
}

// Cancels in the middle of sending, as CancelWhileSending does, but on a laser model, where the
// job in the printer could also be cancelled over SNMP. The agent names a job that is not ours, so
// that must not happen.
TEST_F(TRAKPrintJobTest, LaserCancelLeavesAnotherJobInThePrinterAlone)
{
    if (!testsupport::SnmpAgent::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    checked->makeAndModel = "NQ Color Corin 300";
    testsupport::SnmpAgent agent;
    // The printer runs someone else's job; the cancel object must not be written.
    agent.addValue(TRAKPrintJob::CurrentJobIdOID, "integer", "4242");
    agent.addValue(TRAKPrintJob::CancelJobOID, "integer", "0", true);
    ASSERT_TRUE(agent.start());
    GBSNMPService::defaultService()->setAgentPort(agent.port());

    sink = std::make_unique<testsupport::TcpSink>(4096);
    service->setIPAddresses({ KRIPAddress::addressWithString("127.0.0.1", sink->port()) });
    sink->setPaused(true);
    // With the check on, a laser model is first asked whether it is busy, and the job could stop
    // at a warning instead of getting as far as sending.
    info->setCheckPrinterState(false);
    start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return job->didStartJobSending() && sink->hasConnection(); }));
    job->cancel();
    sink->setPaused(false);
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(job->isCancelled());
    // The value is read back from the agent itself, not taken from the job. With -Oqv the tool
    // prints the bare value, so it can be compared with 0.
    const auto value = agent.runTool("snmpget", { "-Oqv", TRAKPrintJob::CancelJobOID });
    EXPECT_EQ(value.out.trimmed(), "0");
}

// A PDF that changed between the application's checks and the job, so that it has nothing left
// to print, fails the raster job in the words the progress screen shows; nothing reaches the
// printer.
TEST_F(TRAKPrintJobTest, APdfWithNothingLeftToPrintFailsTheJob)
{
    // The fixture's own job is not started here; each case below makes its own service and job and
    // listens with its own listener.
    job->removeDelegate(&listener);
    const QString folder = testsupport::freshFolder(QStringLiteral("trak-empty-job"));
    // The first case is a well-formed document whose page tree is empty, the second cannot be
    // opened as a PDF at all. Both must end with the same message.
    const QList<std::pair<const char *, QByteArray>> cases {
        { "no pages",
            testsupport::pdfWithObjects(
                { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>" }) },
        { "not a PDF any more", "this is not a PDF at all\n" },
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        // A new sink for each case, so that the check for no data sees only what this case sent.
        auto printer = std::make_unique<testsupport::TcpSink>(1 << 16);
        auto raster
            = TRAKIPPrintService::create({ KRIPAddress::addressWithString("127.0.0.1", printer->port()) }, true);
        const GBModelInfoImpl model({ { "MakeAndModelName", "PCLm" }, { "TRAKFamilyName", "PCLm" } });
        raster->setPrintContext(TRAKPrintContext::printContextForModelInfo(&model, {}));
        const QString path = folder + QStringLiteral("/document.pdf");
        ASSERT_TRUE(testsupport::writeFile(path, bytes));
        auto content = std::make_shared<GBPrintableContent>();
        content->setContentFile(KRFile::fileWithPath(path));
        content->setContentMIMEType(QStringLiteral("application/pdf"));
        const auto pdfJob
            = std::dynamic_pointer_cast<TRAKPrintJob>(raster->submitJobWithPrintableContent(content, info));
        ASSERT_TRUE(pdfJob);
        PrintJobListener heard;
        pdfJob->addDelegate(&heard);
        ASSERT_TRUE(raster->startJob(pdfJob));
        // The result is kept so that the delegate can be removed before the assertion may leave
        // the test; the listener is a local and would be gone.
        const bool ended = testsupport::waitUntil([&] { return heard.completed > 0; }, 60000);
        pdfJob->removeDelegate(&heard);
        ASSERT_TRUE(ended);
        EXPECT_FALSE(pdfJob->isCompletedSuccessfully());
        ASSERT_TRUE(pdfJob->jobError());
        EXPECT_EQ(pdfJob->jobError()->localizedDescription(), QStringLiteral("We couldn't complete your print job"));
        EXPECT_TRUE(printer->data().isEmpty()) << printer->data().size() << " bytes sent";
    }
}
