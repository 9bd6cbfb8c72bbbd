/*
 * Takes the preview holder of a remote document through download progress, failure, retry, cancel
 * and hand-over. A local HTTP server supplies or withholds the files, while a manual clock decides
 * when delayed work runs, so a test has to advance it before a retry can start. The fixture swaps
 * in a plain holder class for loaded documents and puts the registered one back afterwards. Some
 * tests drive a holder alone with a recording delegate; others put it in a host preview to see the
 * host react. Alerts, recorded analytics lines and request counts are the evidence.
 */
#include "Sources/preview/KRPreviewHolderRemoteDocumentController.h"
#include "Sources/preview/KRContentPreviewHolderController.h"

#include "LocalHttpServer.h"
#include "tests/Sources/preview/PreviewHolderTestSupport.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"

#include "KRAlertController.h"
#include "KRSuggestionViewController.h"
#include "MPProgressViewController.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"
#include "foundation/KRGATracker.h"
#include "foundation/NumberExtension.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/AlertView.h"

#include <gtest/gtest.h>

#include <limits>

using testsupport::HttpRequest;
using testsupport::HttpResponse;

namespace {

// The holder a loaded document gets, standing in for the rendered-document holder.
class LoadedDocumentHolder : public KRPreviewHolderControllerBase
{
public:
    using KRPreviewHolderControllerBase::KRPreviewHolderControllerBase;
};

// Adds only the inherited constructors, so the choosing and swapping of holders seen in the tests
// is the base controller's own.
class DownloadHostPreview : public KRContentPreviewHolderController
{
public:
    using KRContentPreviewHolderController::KRContentPreviewHolderController;
};

// Counts the close requests instead of noting just one, so a cancel reported twice would show.
class ClosingOwner : public KRContentPreviewControllerDelegate
{
public:
    int closes = 0;
    void contentPreviewControllerShouldClose(KRContentPreviewController *) override { ++closes; }
};

// Labels the body as a PDF whatever its bytes are. Callers may still change the response, as the
// progress test does to cut it short.
HttpResponse downloadBody(const QByteArray &body)
{
    HttpResponse response;
    response.headers = { { "Content-Type", "application/pdf" } };
    response.body = body;
    return response;
}

// Analytics backend, printer data, device idiom and holder registry are shared by the whole
// process, so SetUp puts them into a known state before each test.
class KRPreviewHolderRemoteDocumentControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        KRGATracker::setBackend(analytics);
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        spooledBefore
            = KRPreviewHolderController::holderClassMaker(KRPreviewHolderController::SpooledDocumentClassName);
        KRPreviewHolderController::registerHolderClass(
            KRPreviewHolderController::SpooledDocumentClassName, makePreviewHolderMaker<LoadedDocumentHolder>());
    }
    void TearDown() override
    {
        // A test may end with its alert still showing, and the next test's waitForAlert would then
        // find that one. The delegate is cleared first because dismissing with the cancel index
        // could otherwise call into a holder that went away with the test body.
        for (auto *alert : platform::ui::AlertView::visibleAlerts()) {
            alert->setDelegate(nullptr);
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        }
        KRPreviewHolderController::unregisterHolderClass(KRPreviewHolderController::SpooledDocumentClassName);
        KRPreviewHolderController::registerHolderClass(
            KRPreviewHolderController::SpooledDocumentClassName, spooledBefore);
        KRGATracker::setBackend(nullptr);
    }

    std::shared_ptr<KRRemoteFileDocumentInfo> remoteDocument(const QString &path)
    {
        // The cast is unchecked: it relies on documentInfoWithURL making this class for the
        // server's URLs.
        return std::static_pointer_cast<KRRemoteFileDocumentInfo>(
            KRDocumentInfo::documentInfoWithURL(server.url(path)));
    }
    // Goes through the factory, so the choice of holder is tested too. The result is null if the
    // factory picks another class.
    static std::shared_ptr<KRPreviewHolderRemoteDocumentController> remoteHolder(const KRDocumentInfoPtr &document)
    {
        return std::dynamic_pointer_cast<KRPreviewHolderRemoteDocumentController>(
            KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ document }));
    }
    // Returns null when no alert comes in time, so callers assert the result before using it.
    static platform::ui::AlertView *waitForAlert()
    {
        if (!testsupport::waitUntil([] { return !platform::ui::AlertView::visibleAlerts().empty(); }))
            return nullptr;
        return platform::ui::AlertView::visibleAlerts().front();
    }

    // Declared first, so the manual clock is in place before the server is built and outlives it.
    platform::ScopedManualScheduler clock;
    testsupport::LocalHttpServer server;
    KRPreviewHolderController::Maker spooledBefore;
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
};

// The name is expected without its extension: report.pdf gives the localized text, a line break
// and "report".
QString downloadingText(const QString &name)
{
    return platform::localizedString("cDownloading") + "\n" + name;
}

} // namespace

TEST_F(KRPreviewHolderRemoteDocumentControllerTest, ProgressShowsBothSizesOrThePlainText)
{
    // Half of a million bytes arrives, then the connection breaks.
    server.route("/files/report.pdf", [](const HttpRequest &) {
        HttpResponse response = downloadBody(QByteArray(1000000, 'x'));
        response.truncateAfter = 500000;
        return response;
    });
    const auto holder = remoteHolder(remoteDocument("/files/report.pdf"));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(holder->canBeOverlapped());
    RecordingPreviewHolderDelegate delegate;
    holder->setDelegate(&delegate);
    holder->viewWillAppear(false);
    ASSERT_TRUE(holder->isProgressInstalled());
    EXPECT_EQ(holder->progressController()->message(), downloadingText("report"));
    EXPECT_TRUE(analytics->lines().contains("screen /preview/downloading"));
    // The alert marks the end of the broken transfer, so no real progress can change the message
    // during the checks below. The last text stays: 500000 of 1000000 bytes.
    ASSERT_TRUE(waitForAlert());
    const QString half = downloadingText("report") + "\n(" + KRExtension::fileSizeStringRepresentation(500000) + " / "
        + KRExtension::fileSizeStringRepresentation(1000000) + ")";
    EXPECT_EQ(holder->progressController()->message(), half);

    struct Case
    {
        float progress;
        qint64 size;
        QString text;
    };
    const QString whole = KRExtension::fileSizeStringRepresentation(2000000);
    // The order matters: the first two cases expect the text left by the real download. After them
    // the progress is held between 0 and 1, with NaN counted as 0: 1.5 of 2000000 shows 2000000,
    // and -0.5 shows 0. The 1.0 case between NaN and -0.5 changes the text, so the last result
    // cannot be a leftover.
    const QList<Case> cases = {
        { 0.25f, -1, half }, // an unknown size leaves the text as it was
        { 0.25f, 0, half },
        { 1.5f, 2000000, downloadingText("report") + "\n(" + whole + " / " + whole + ")" },
        { std::numeric_limits<float>::quiet_NaN(), 2000000,
            downloadingText("report") + "\n(" + KRExtension::fileSizeStringRepresentation(0) + " / " + whole + ")" },
        { 1.0f, 2000000, downloadingText("report") + "\n(" + whole + " / " + whole + ")" },
        { -0.5f, 2000000,
            downloadingText("report") + "\n(" + KRExtension::fileSizeStringRepresentation(0) + " / " + whole + ")" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << " of " << c.size);
        // Calls the loader's callback directly, with no loader, to feed in values a real transfer
        // would hardly give.
        holder->documentLoaderDidChangeProgress(nullptr, c.progress, c.size, holder->documentInfo());
        EXPECT_EQ(holder->progressController()->message(), c.text);
    }
    // Asked for directly, an unknown size gives the plain text; the callback above kept the
    // earlier sizes instead.
    EXPECT_EQ(holder->progressMessageFor(0.5f, -1), downloadingText("report"));
}

TEST_F(KRPreviewHolderRemoteDocumentControllerTest, AFailedDownloadAlertsAndARetryHandsTheDocumentOn)
{
    const auto document = remoteDocument("/files/minutes.pdf");
    const auto printInfo = std::make_shared<GBPrintInfo>();
    DownloadHostPreview host({ document }, printInfo);
    host.viewWillAppear(false);
    const auto remote
        = std::dynamic_pointer_cast<KRPreviewHolderRemoteDocumentController>(host.previewHolderController());
    ASSERT_TRUE(remote);
    EXPECT_TRUE(remote->isVisible());
    // Nothing is reported for the choice of the download holder.
    EXPECT_FALSE(analytics->lines().contains("screen /preview"));

    // The server knows no such file yet: 404.
    auto *alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(analytics->lines().contains("screen /preview/error-download-file"));
    EXPECT_EQ(alert->title(), platform::localizedString("cOops"));
    EXPECT_EQ(alert->message(), platform::localizedString("cWeHadProblemDownloading"));
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), platform::localizedString("cCancel"));
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->firstOtherButtonIndex()), platform::localizedString("cRetry"));
    // The holder keeps track of its alert while it is up; tapping a button clears this, as checked
    // after the tap.
    EXPECT_EQ(static_cast<platform::ui::AlertView *>(remote->errorAlertView()), alert);
    EXPECT_TRUE(remote->isProgressInstalled());

    // The route is added only now, so the first request fails and the retry of the same address
    // succeeds.
    server.route("/files/minutes.pdf", [](const HttpRequest &) { return downloadBody("%PDF-1.4\n%%EOF\n"); });
    clock.advance(std::chrono::milliseconds(100)); // the loader's pause after a document
    alert->tapButton(alert->firstOtherButtonIndex());
    EXPECT_FALSE(remote->errorAlertView());
    // The retry starts on the next turn, once the alert has gone.
    EXPECT_EQ(server.requestCount(), 1);
    // Advancing by zero runs what is already due without letting time pass, which is enough to
    // start the retry.
    clock.advance(std::chrono::milliseconds(0));
    // The host puts another holder in place once the document has loaded. The local pointer keeps
    // the old one alive, so the comparison cannot be fooled by a reused address.
    ASSERT_TRUE(testsupport::waitUntil([&] { return host.previewHolderController() != remote; }));
    EXPECT_EQ(server.requestCount(), 2);
    const auto loaded = std::dynamic_pointer_cast<LoadedDocumentHolder>(host.previewHolderController());
    ASSERT_TRUE(loaded);
    // The very same print info object must reach the new holder, not an equal copy.
    EXPECT_EQ(loaded->printInfo(), printInfo);
    EXPECT_EQ(loaded->documentInfos(), KRDocumentInfoList { document });
    EXPECT_TRUE(document->isLoaded());
    host.viewDidDisappear(false);
}

TEST_F(KRPreviewHolderRemoteDocumentControllerTest, AFailureOffScreenAlertsOnTheNextAppearance)
{
    // Held responses keep the load unfinished while the holder appears twice and then disappears.
    server.setHoldResponses(true);
    const auto holder = remoteHolder(remoteDocument("/missing.pdf"));
    RecordingPreviewHolderDelegate delegate;
    holder->setDelegate(&delegate);
    holder->viewWillAppear(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    // Appearing again while loading starts nothing new.
    holder->viewWillAppear(false);
    EXPECT_EQ(delegate.calls.count("willLoad"), 1);

    holder->viewDidDisappear(false);
    server.releaseAll();
    // The end of the load is recorded as didLoad even though the file is missing; off screen, the
    // failure itself waits in pendingError.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.calls.contains("didLoad"); }));
    EXPECT_TRUE(holder->pendingError());
    EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());

    // Gets the loader's pause out of the way, so it cannot be what holds back a new load. The
    // counts of 1 below then show that appearing again only delivers the kept error.
    clock.advance(std::chrono::milliseconds(100));
    holder->viewWillAppear(false);
    EXPECT_FALSE(holder->pendingError());
    ASSERT_EQ(platform::ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(delegate.calls.count("willLoad"), 1);
}

TEST_F(KRPreviewHolderRemoteDocumentControllerTest, CancelAsksTheOwnerToClose)
{
    DownloadHostPreview host({ remoteDocument("/missing.pdf") }, nullptr);
    ClosingOwner owner;
    host.setDelegate(&owner);
    host.viewWillAppear(false);
    auto *alert = waitForAlert();
    ASSERT_TRUE(alert);
    alert->tapButton(alert->cancelButtonIndex());
    EXPECT_EQ(owner.closes, 1);
    // Twice the 100 ms pause the retry test allows for, so a download wrongly started by Cancel
    // would have had time to show in the request count.
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(server.requestCount(), 1);
    host.viewDidDisappear(false);
}

TEST_F(KRPreviewHolderRemoteDocumentControllerTest, WithoutALoaderThereIsNoPreview)
{
    // A remote document no loader accepts.
    auto unreachable = standInDocument("application/pdf");
    unreachable->remote = true;
    const auto holder = remoteHolder(unreachable);
    ASSERT_TRUE(holder);
    RecordingPreviewHolderDelegate delegate;
    holder->setDelegate(&delegate);
    holder->viewWillAppear(false);
    EXPECT_TRUE(holder->isErrorViewInstalled());
    EXPECT_FALSE(holder->isProgressInstalled());
    EXPECT_EQ(holder->errorStatusController()->header(), platform::localizedString("cNoPreviewAvailable"));
    // The failure is reported within viewWillAppear itself, so there is nothing to wait for.
    ASSERT_TRUE(delegate.failure);
    EXPECT_EQ(delegate.failure->domain(), "NSUnknownDomain");
    EXPECT_EQ(delegate.failure->code(), 0);
    EXPECT_TRUE(analytics->lines().contains("screen /preview/no-preview-available"));
    EXPECT_FALSE(analytics->lines().contains("screen /preview/downloading"));
}

TEST_F(KRPreviewHolderRemoteDocumentControllerTest, ALoadedDocumentIsHandedOnAtOnce)
{
    auto loaded = standInDocument("application/pdf");
    loaded->remote = true;
    loaded->loaded = true;
    loaded->pages = 4;
    // Built directly rather than by the factory, so the download holder is tested whatever class a
    // loaded document would be given.
    auto holder = std::make_shared<KRPreviewHolderRemoteDocumentController>(KRDocumentInfoList { loaded }, nullptr);
    RecordingPreviewHolderDelegate delegate;
    holder->setDelegate(&delegate);
    holder->viewWillAppear(false);
    EXPECT_TRUE(delegate.calls.contains("typeDidChange:all"));
    // No print info was passed in, so the holder has one of its own and writes the document's 4
    // pages into it.
    EXPECT_EQ(holder->printInfo()->documentPageCount(), 4u);
    EXPECT_FALSE(holder->isProgressInstalled());
    EXPECT_FALSE(analytics->lines().contains("screen /preview/downloading"));
}

TEST_F(KRPreviewHolderRemoteDocumentControllerTest, TheTabletShowsAProcessingText)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    // The holder never appears, so nothing is downloaded; only its texts and colours are asked
    // for.
    KRPreviewHolderRemoteDocumentController holder(KRDocumentInfoList { remoteDocument("/a.pdf") }, nullptr);
    EXPECT_EQ(holder.downloadingMessage(), platform::localizedString("cProcessingEllipsis"));
    EXPECT_EQ(holder.progressBackgroundColorForFullScreen(false), QColor(Qt::transparent));
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
}
