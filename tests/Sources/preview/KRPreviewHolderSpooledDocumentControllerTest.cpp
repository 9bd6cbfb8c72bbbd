/*
 * Drives the spooled-document preview holder through its states by hand, with a manual clock, a
 * scripted spool generator and scripted views standing in for time, rendering and display. A case
 * builds a holder, makes it appear or calls preview, advances the clock past the start delays and
 * then plays a completion that hands the holder a spool. The spool's MIME type sends it to a web
 * view or to a PDF holder, and a failure sends it to the error view. The holder reports back
 * through its delegate, its print info and the analytics lines. Printer state, device idiom and
 * the forced-connection flag are process-wide, so the fixture sets them before each case.
 */
#include "Sources/preview/KRPreviewHolderSpooledDocumentController.h"
#include "Sources/preview/KRPreviewRequiredController.h"
#include "Sources/preview/KRUnknownPreviewHolderController.h"

#include "FakePreviewNeighbours.h"
#include "PreviewHolderTestSupport.h"
#include "RecordingAnalytics.h"
#include "WebHolderTestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "KRSuggestionViewController.h"
#include "MPProgressViewController.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPNetworkTasksManager.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Idiom = platform::Device::UserInterfaceIdiom;

// Holders are locals of the test bodies, so they are destroyed before the fixture's members. That
// keeps the clock, the generator and the delegate alive for as long as a holder can still refer to
// them.
class KRPreviewHolderSpooledDocumentControllerTest : public ::testing::Test
{
protected:
    // These singletons outlive a test. The preview button, for one, leaves forceConnectionRequired
    // set to true, and without the reset here the next case would start with that value.
    void SetUp() override
    {
        KRGATracker::setBackend(analytics);
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        platform::Device::current().setUserInterfaceIdiom(Idiom::Phone);
        MPNetworkTasksManager::sharedInternetTasksManager().setForceConnectionRequired(false);
    }
    // Runs even when an ASSERT leaves the body early, so a case that switched to the tablet idiom
    // can't pass it on, and later tracking no longer goes to this test's recorder.
    void TearDown() override
    {
        KRGATracker::setBackend(nullptr);
        platform::Device::current().setUserInterfaceIdiom(Idiom::Phone);
    }

    // A holder of the document on the scripted generator, its view loaded, not yet shown.
    std::shared_ptr<KRPreviewHolderSpooledDocumentController> makeHolder(const GBPrintInfo::Ptr &printInfo = nullptr)
    {
        auto holder = std::make_shared<KRPreviewHolderSpooledDocumentController>(
            KRDocumentInfoList { document }, printInfo ? printInfo : GBPrintInfo::defaultEverydayProfilePrintInfo());
        // The holder gets whatever the generator member points to at this moment. A case that
        // wants a fresh generator must assign the member before calling makeHolder; flags on the
        // same generator may still be changed afterwards.
        holder->setDocumentSpoolGenerator(generator);
        // The delegate is set before the first call to view(), because loading the view already
        // produces a delegate call (didLoad).
        holder->setDelegate(&host);
        holder->view()->setFrame(QRectF(0, 0, 320, 400));
        return holder;
    }
    // The MIME type decides where the holder shows the output, and pages is the number it is
    // expected to copy into the print info's documentPageCount.
    static std::shared_ptr<StandInDocumentInfo> spool(const QString &MIMEType, quint64 pages)
    {
        auto output = standInDocument(MIMEType);
        output->pages = pages;
        return output;
    }
    // Gives a null string when no error view is installed, so a missing error screen shows up as a
    // failed comparison and not as a null dereference.
    static QString headerOf(const KRPreviewHolderControllerBase &holder)
    {
        return holder.errorStatusController() ? holder.errorStatusController()->header() : QString();
    }

    // Delayed work runs only when a case calls advance, so limits such as 99 ms against 100 ms can
    // be checked exactly and without real waiting.
    platform::ScopedManualScheduler clock;
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    ScopedScriptedWebViews webViews;
    ScopedStandInPDFHolders pdfHolders;
    std::shared_ptr<StandInDocumentInfo> document = standInDocument(QStringLiteral("text/plain"));
    // Initialised from document, so it must stay declared after it: members are initialised in
    // declaration order.
    std::shared_ptr<ScriptedSpoolGenerator> generator = std::make_shared<ScriptedSpoolGenerator>(document);
    RecordingPreviewHolderDelegate host;
};

} // namespace

// The encrypted document is refused at two levels: the general factory falls back to the unknown
// holder, which explains the password, and the spooled holder's own create returns null. A caller
// that goes straight to create must therefore handle null.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, FactoryGivesEncryptedDocumentsTheUnknownHolder)
{
    auto encrypted = standInDocument(QStringLiteral("application/pdf"));
    encrypted->encrypted = true;
    const auto refused = KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ encrypted });
    const auto unknown = std::dynamic_pointer_cast<KRUnknownPreviewHolderController>(refused);
    ASSERT_TRUE(unknown);
    unknown->viewWillAppear(false);
    EXPECT_EQ(headerOf(*unknown), platform::localizedString("cPasswordProtectedPDF"));
    EXPECT_EQ(KRPreviewHolderSpooledDocumentController::create({ encrypted }, nullptr), nullptr);

    // Anything else that is not a photo is rendered through its spool, with a generator of its own
    // that may use the printer's preview job only for a document previewed alone.
    document->setStandalone(true);
    const auto spooled = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(
        KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ document }));
    ASSERT_TRUE(spooled);
    ASSERT_TRUE(spooled->documentSpoolGenerator());
    EXPECT_EQ(spooled->documentSpoolGenerator()->documentInfo(), document);
    EXPECT_TRUE(spooled->documentSpoolGenerator()->isPreviewJobAvailable());
    // A second document that was not marked standalone. Its generator must not offer the preview
    // job, although it too is the one document in its holder.
    auto alongOthers = standInDocument(QStringLiteral("text/plain"));
    const auto other = KRPreviewHolderSpooledDocumentController::create({ alongOthers }, nullptr);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->documentSpoolGenerator()->isPreviewJobAvailable());
    EXPECT_EQ(other->numberOfDocuments(), 1);
    EXPECT_FALSE(other->canBeOverlapped());
}

// Previewing is allowed when there is a printer, it is available and the user is signed in. Each
// case checks this on first appearance and again after the sign-in state is flipped, which shows
// that update() evaluates the rule anew.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, ExternalRenderingWaitsBehindThePreviewRequiredScreen)
{
    const auto available = GBPrinter::printerWithPrintService(rasterService("SN1", true));
    const auto unavailable = GBPrinter::printerWithPrintService(rasterService("SN2", false));
    struct Case
    {
        const char *name;
        GBPrinter::Ptr printer;
        bool signedIn;
        bool enabled;
    } cases[] = {
        { "available, signed in", available, true, true },
        { "available, signed out", available, false, false },
        { "unavailable, signed in", unavailable, true, false },
        { "no printer, signed in", nullptr, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeSignInCenter signIn(c.signedIn);
        generator = std::make_shared<ScriptedSpoolGenerator>(document);
        generator->external = true;
        auto printInfo = GBPrintInfo::defaultEverydayProfilePrintInfo();
        printInfo->setPrinter(c.printer);
        auto holder = makeHolder(printInfo);
        // A count of 5 is put in first so that the 0 expected below proves that the screen clears
        // the page count, and is not just the value it started with.
        holder->setupDocumentPageCount(5);
        holder->viewWillAppear(false);
        ASSERT_TRUE(holder->previewRequiredController());
        EXPECT_EQ(holder->printInfo()->documentPageCount(), 0u);
        EXPECT_FALSE(holder->canZoom());
        // The rule holds from the update that installs the screen on.
        EXPECT_EQ(holder->previewRequiredController()->isAllowPreview(), c.enabled);
        // Flips the sign-in state. With the available printer, "signed in" goes from allowed to
        // refused and "signed out" from refused to allowed; the unavailable and missing printers
        // stay refused both times.
        signIn.authorized = !c.signedIn;
        holder->update();
        EXPECT_EQ(holder->previewRequiredController()->isAllowPreview(),
            c.printer && c.printer->isAvailable() && !c.signedIn);
        // Two seconds is longer than the local start delay of 100 ms and the main-thread delay of
        // 1 s together, so neither timer can be running behind this screen.
        clock.advance(2s);
        EXPECT_TRUE(generator->starts.isEmpty()); // nothing renders until the user asks
    }
}

// Follows the external path from the button to the finished pages. The clock is not moved at all,
// so the press has to start the generator at once, without the delay that local rendering has.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, ThePreviewButtonRendersUnderTheOverlay)
{
    generator->external = true;
    document->setTitle(QStringLiteral("Quarterly report"));
    auto holder = makeHolder();
    holder->viewWillAppear(false);
    ASSERT_TRUE(holder->previewRequiredController());
    holder->previewRequiredController()->previewButton()->sendActionsForControlEvents(
        platform::ui::Control::TouchUpInside);
    EXPECT_FALSE(holder->previewRequiredController());
    // External rendering needs the connection, so the press also raises this process-wide flag;
    // SetUp lowers it again for the next case.
    EXPECT_TRUE(MPNetworkTasksManager::sharedInternetTasksManager().forceConnectionRequired());
    ASSERT_EQ(generator->starts.size(), 1);
    // Compares pointers: the generator is started with the holder's own print info object, the one
    // that has just received the document title as its job name.
    EXPECT_EQ(generator->starts.first(), holder->printInfo());
    EXPECT_EQ(holder->printInfo()->jobName(), QStringLiteral("Quarterly report"));
    ASSERT_TRUE(holder->isProgressInstalled());
    EXPECT_EQ(holder->progressMessage(), platform::localizedString("cRendering"));
    // The comparison above would also hold between two empty strings; this rules that out.
    EXPECT_FALSE(holder->progressMessage().isEmpty());

    // The spool comes back: its pages count, and a PDF spool shows in the PDF holder.
    generator->playState();
    EXPECT_EQ(holder->progressMessage(), platform::localizedString("cRendering"));
    // One completion does several things: it removes the overlay, stores the 7 pages in the print
    // info, installs the PDF holder because of the MIME type, and tells the host to show its
    // coachmark.
    generator->playCompletion(spool(QStringLiteral("application/pdf"), 7));
    EXPECT_FALSE(holder->isProgressInstalled());
    EXPECT_EQ(holder->printInfo()->documentPageCount(), 7u);
    ASSERT_EQ(pdfHolders.made.size(), 1);
    EXPECT_TRUE(holder->isPDFViewInstalled());
    EXPECT_TRUE(holder->canSwipePages());
    EXPECT_TRUE(holder->canGoToFullScreen());
    EXPECT_TRUE(host.calls.contains("coachmark"));
}

// Two delays add up here. The overlay appears 100 ms after the view does; a generator with its own
// thread starts in that same step, while one that needs the main thread starts another 1000 ms
// later, at 1100 ms in total.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, LocalRenderingStartsAfterATenthOfASecond)
{
    for (const bool onMainThread : { false, true }) {
        SCOPED_TRACE(onMainThread ? "main thread" : "own thread");
        generator = std::make_shared<ScriptedSpoolGenerator>(document);
        generator->mainThread = onMainThread;
        auto holder = makeHolder();
        holder->viewWillAppear(false);
        EXPECT_TRUE(analytics->lines().contains("screen /preview/no-render"));
        // One millisecond short of the delay, so the overlay must still be missing; the next
        // single millisecond brings it.
        clock.advance(99ms);
        EXPECT_FALSE(holder->isProgressInstalled());
        clock.advance(1ms);
        ASSERT_TRUE(holder->isProgressInstalled());
        // Rendering that takes the main thread starts only once the overlay has been seen.
        EXPECT_EQ(generator->starts.size(), onMainThread ? 0 : 1);
        // Now at 1099 ms. The main-thread generator is still idle, and the other must not have
        // been started a second time.
        clock.advance(999ms);
        EXPECT_EQ(generator->starts.size(), onMainThread ? 0 : 1);
        clock.advance(1ms);
        EXPECT_EQ(generator->starts.size(), 1);
    }
}

// Covers two pending starts with different ends: the 100 ms delay is dropped when the view
// disappears, and the one-second main-thread delay when the holder is destroyed.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, DisappearingBeforeTheDelayStartsNoRendering)
{
    auto holder = makeHolder();
    holder->viewWillAppear(false);
    clock.advance(50ms);
    holder->viewWillDisappear(false);
    clock.advance(2s);
    EXPECT_TRUE(generator->starts.isEmpty());
    EXPECT_FALSE(holder->isProgressInstalled());

    // The main-thread start aimed at the generator goes with the holder.
    generator->mainThread = true;
    // Calling preview directly skips the 100 ms delay, so the overlay is up at once and what
    // remains pending is the main-thread start.
    holder->preview();
    ASSERT_TRUE(holder->isProgressInstalled());
    // The fixture still owns the generator after this, so a start that outlived the holder would
    // be recorded in starts and fail the check below.
    holder.reset();
    clock.advance(2s);
    EXPECT_TRUE(generator->starts.isEmpty());
}

// Follows a text spool from completion to a settled page. The page count and the full-screen offer
// are there as soon as the spool is installed, while the overlay stays until the web view has been
// quiet for a second.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, AWebSpoolLoadsUnderTheLoadingTextAndSettles)
{
    auto holder = makeHolder();
    holder->viewWillAppear(false);
    clock.advance(100ms);
    const auto text = spool(QStringLiteral("text/plain"), 2);
    generator->playCompletion(text);
    ScriptedPreviewWebView *view = webViews.last();
    ASSERT_TRUE(view);
    // The loads are compared by address, so the view must get the very object that the generator
    // delivered.
    EXPECT_EQ(view->loads, QList<const KRDocumentInfo *>({ text.get() }));
    EXPECT_TRUE(view->isConfinedToDocument());
    EXPECT_EQ(holder->documentInfoToLoad(), text);
    EXPECT_EQ(holder->printInfo()->documentPageCount(), 2u);
    EXPECT_TRUE(holder->canGoToFullScreen());
    EXPECT_FALSE(holder->canSwipePages());

    view->playStart();
    ASSERT_TRUE(holder->isProgressInstalled());
    EXPECT_EQ(holder->progressMessage(), platform::localizedString("cLoadingEllipsis"));
    // Frames finish one after another; the load is done a second after the last.
    view->playFinish();
    clock.advance(900ms);
    view->playStart();
    view->playFinish();
    clock.advance(900ms);
    EXPECT_TRUE(holder->isProgressInstalled());
    clock.advance(100ms);
    EXPECT_FALSE(holder->isProgressInstalled());
    EXPECT_TRUE(view->scripts.isEmpty()); // not office content

    // The same spool again is not loaded again.
    holder->installSpooledDocument(text);
    EXPECT_EQ(view->loads.size(), 1);
    EXPECT_EQ(webViews.made.size(), 1);
}

// The script that suppresses the touch-and-hold callout runs once, after the page has settled, and
// depends on the spool's MIME type: the text spool in the previous case gets none.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, OfficeContentGetsNoCalloutOnceLoaded)
{
    auto holder = makeHolder();
    const auto word = spool(QStringLiteral("application/msword"), 1);
    holder->installSpooledDocument(word);
    ScriptedPreviewWebView *view = webViews.last();
    ASSERT_TRUE(view);
    view->playFinish();
    clock.advance(1s);
    EXPECT_EQ(view->scripts, QStringList({ "document.body.style.webkitTouchCallout='none';" }));
}

// When the generator has a cached spool, update() shows it in the same call. It has to clear two
// kinds of older work: a rendering that is already running, through cancel, and a start that is
// still waiting on its timer.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, ACachedSpoolShowsAtOnceWithoutOverlay)
{
    auto holder = makeHolder();
    holder->viewWillAppear(false);
    clock.advance(50ms); // a local rendering is pending
    const auto cached = spool(QStringLiteral("text/plain"), 3);
    generator->cached = cached;
    // Pretends that a rendering is under way, so the single cancel expected below has something to
    // stop.
    generator->spooling = true;
    holder->update();
    EXPECT_FALSE(holder->isProgressInstalled());
    EXPECT_FALSE(generator->spooling);
    EXPECT_EQ(generator->cancels, 1);
    ASSERT_TRUE(webViews.last());
    EXPECT_EQ(webViews.last()->loads, QList<const KRDocumentInfo *>({ cached.get() }));
    EXPECT_EQ(holder->printInfo()->documentPageCount(), 3u);
    // The rendering that was pending from the earlier update does not follow.
    clock.advance(2s);
    EXPECT_TRUE(generator->starts.isEmpty());
    EXPECT_FALSE(holder->isProgressInstalled());
}

// If the generator says that a change needs no new spool, update() must neither cancel nor restart
// the running job, and the holder must still accept that job's completion.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, AChangeThatNeedsNoSpoolLeavesRenderingRunning)
{
    auto holder = makeHolder();
    holder->viewWillAppear(false);
    clock.advance(100ms);
    ASSERT_EQ(generator->starts.size(), 1);
    // Set after the job has started, so the update below is the first to see that nothing has to
    // be rendered again.
    generator->needsRespool = false;
    holder->update();
    EXPECT_TRUE(generator->spooling);
    EXPECT_EQ(generator->cancels, 0);
    EXPECT_EQ(generator->starts.size(), 1);
    EXPECT_TRUE(holder->isProgressInstalled());
    const auto text = spool(QStringLiteral("text/plain"), 1);
    generator->playCompletion(text);
    ASSERT_TRUE(webViews.last());
    EXPECT_EQ(webViews.last()->loads, QList<const KRDocumentInfo *>({ text.get() }));

    // Later updates that need nothing show the finished output.
    holder->update();
    EXPECT_EQ(webViews.made.size(), 1);
}

// A rendering counts as failed in three ways: with an error, with an output that is not valid, or
// with no output. The first case also carries a usable output, which shows that the error takes
// precedence.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, FailuresShowTheNoPreviewView)
{
    struct Case
    {
        const char *name;
        KRDocumentInfoPtr output;
        platform::ErrorPtr error;
    } cases[] = {
        { "error", spool(QStringLiteral("text/plain"), 1), platform::makeError(QStringLiteral("SpoolDomain"), 4) },
        { "invalid output", KRDocumentInfo::documentInfo(), nullptr },
        { "no output", nullptr, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the recorded calls between cases, so a didFail from the previous one can't
        // satisfy this one. The object is assigned in place and keeps its address.
        host = RecordingPreviewHolderDelegate();
        auto holder = makeHolder();
        holder->preview();
        // A leftover count of 4 makes the reset to 0 after the failure visible.
        holder->setupDocumentPageCount(4);
        generator->playCompletion(c.output, c.error);
        EXPECT_FALSE(holder->isProgressInstalled());
        EXPECT_EQ(headerOf(*holder), platform::localizedString("cNoPreviewAvailable"));
        EXPECT_EQ(holder->printInfo()->documentPageCount(), 0u);
        EXPECT_TRUE(host.calls.contains("didFail"));
        // The host gets the generator's error object itself, which is null in the last two cases:
        // didFail without an error is possible, and a delegate must cope with it.
        EXPECT_EQ(host.failure, c.error);
        EXPECT_FALSE(holder->canZoom());
        // Rendering again takes the error view away.
        holder->preview();
        EXPECT_FALSE(holder->isErrorViewInstalled());
    }
}

// A spool that was rendered but can't be loaded is handled differently from a failed rendering:
// the user sees the no-preview view, but the host gets no didFail.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, AFailedWebLoadOfTheSpoolIsShownNotReported)
{
    auto holder = makeHolder();
    holder->installSpooledDocument(spool(QStringLiteral("text/html"), 1));
    ScriptedPreviewWebView *view = webViews.last();
    ASSERT_TRUE(view);
    view->playStart();
    view->playFailure(platform::makeError(platform::Error::URLDomain, -1));
    EXPECT_FALSE(holder->isWebViewInstalled());
    EXPECT_FALSE(holder->isProgressInstalled());
    EXPECT_EQ(headerOf(*holder), platform::localizedString("cNoPreviewAvailable"));
    EXPECT_FALSE(host.calls.contains("didFail"));

    // A failure told without its reason is still a failure.
    auto unexplained = makeHolder();
    unexplained->installSpooledDocument(spool(QStringLiteral("text/html"), 1));
    ASSERT_TRUE(webViews.last());
    // The error pointer is null here, so the holder has to treat the callback itself as the
    // failure and can't decide by looking at the error.
    webViews.last()->playFailure(nullptr);
    EXPECT_FALSE(unexplained->isWebViewInstalled());
    EXPECT_TRUE(unexplained->isErrorViewInstalled());

    // A spool the view cannot even start to load ends the same way, not in an empty view.
    auto other = makeHolder();
    webViews.made.clear();
    // Replaced before the install, because the web view is made when a web spool arrives and not
    // when the holder's view loads.
    KRWebView::setMaker([](const QRectF &frame) -> KRWebView * {
        auto *refusing = new ScriptedPreviewWebView(frame);
        refusing->loadFailure = platform::makeError(QStringLiteral("NSUnknownDomain"), 0);
        return refusing;
    });
    other->installSpooledDocument(spool(QStringLiteral("text/plain"), 1));
    EXPECT_FALSE(other->isWebViewInstalled());
    EXPECT_EQ(headerOf(*other), platform::localizedString("cNoPreviewAvailable"));
}

// The PDF holder is tied to the spool object: the same spool keeps it, another spool replaces it,
// and a web spool removes it. Spacing and offset depend on the device idiom.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, PDFSpoolsKeepOneHolderPerDocument)
{
    struct Case
    {
        Idiom idiom;
        double distance;
        double offset;
        double fullScreenOffset;
    } cases[] = { { Idiom::Phone, 1, 21, -7 }, { Idiom::Pad, 4, 80, 80 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.idiom == Idiom::Pad ? "tablet" : "phone");
        platform::Device::current().setUserInterfaceIdiom(c.idiom);
        pdfHolders.made.clear();
        auto holder = makeHolder();
        const auto pages = spool(QStringLiteral("application/pdf"), 3);
        holder->installSpooledDocument(pages);
        ASSERT_EQ(pdfHolders.made.size(), 1);
        const auto pdf = pdfHolders.made.first();
        EXPECT_EQ(pdf->documentInfos(), KRDocumentInfoList({ pages }));
        EXPECT_EQ(pdf->printInfo(), holder->printInfo());
        // Properties are read by name, and an unknown name would read as 0. None of the expected
        // values is 0, so a renamed property makes these checks fail.
        EXPECT_EQ(pdf->property("distanceBetweenImages").toDouble(), c.distance);
        EXPECT_EQ(pdf->property("imagesOffset").toDouble(), c.offset);
        EXPECT_EQ(pdf->view()->superview(), holder->view());
        EXPECT_EQ(pdf->view()->frame(), holder->view()->bounds());

        // Full screen moves the sheets to the edge on phones only.
        holder->goToFullScreenMode(true);
        EXPECT_EQ(pdf->property("imagesOffset").toDouble(), c.fullScreenOffset);
        holder->goToFullScreenMode(false);
        EXPECT_EQ(pdf->property("imagesOffset").toDouble(), c.idiom == Idiom::Pad ? 80 : 21);

        // The same spool only takes the print info; new print info reaches the pages first.
        holder->installSpooledDocument(pages);
        EXPECT_EQ(pdfHolders.made.size(), 1);
        // The holder was built with its print info, and after the repeated install exactly one
        // application has been recorded, so the repeated install refreshes settings without
        // rebuilding pages.
        EXPECT_EQ(pdf->applied.size(), 1);
        const auto changed = GBPrintInfo::defaultEverydayProfilePrintInfo();
        holder->applyPrintInfo(changed);
        EXPECT_EQ(pdf->applied.last(), changed);
        EXPECT_EQ(holder->printInfo(), changed);

        // Another spool gets a holder of its own; a web spool takes the pages away.
        holder->installSpooledDocument(spool(QStringLiteral("application/pdf"), 2));
        EXPECT_EQ(pdfHolders.made.size(), 2);
        // The replaced holder's view must leave the hierarchy, or the old pages would stay there
        // beside the new ones.
        EXPECT_EQ(pdf->view()->superview(), nullptr);
        // Pages to swipe are offered with the PDF holder, whatever their number.
        holder->installSpooledDocument(spool(QStringLiteral("application/pdf"), 1));
        EXPECT_TRUE(holder->canSwipePages());
        holder->installSpooledDocument(spool(QStringLiteral("text/plain"), 1));
        EXPECT_FALSE(holder->isPDFViewInstalled());
        EXPECT_FALSE(holder->PDFHolderController());
        EXPECT_TRUE(holder->isWebViewInstalled());
    }
}

TEST_F(KRPreviewHolderSpooledDocumentControllerTest, TheTabletOverlayTellsRenderingWithAnEllipsis)
{
    platform::Device::current().setUserInterfaceIdiom(Idiom::Pad);
    auto holder = makeHolder();
    holder->preview();
    EXPECT_EQ(holder->progressMessage(), platform::localizedString("cRenderingEllipsis"));
    EXPECT_FALSE(holder->progressMessage().isEmpty());
    EXPECT_TRUE(analytics->lines().contains("screen /preview/rendering"));
    generator->playState();
    EXPECT_EQ(holder->progressMessage(), platform::localizedString("cRenderingEllipsis"));
}

// Built without makeHolder so that the print info can be null and view() is the first thing that
// happens. Loading the view tells the host but starts no rendering; that takes an appearance or a
// call to preview.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, TheHostHearsOfContentWhenTheViewLoads)
{
    auto holder = std::make_shared<KRPreviewHolderSpooledDocumentController>(KRDocumentInfoList { document }, nullptr);
    holder->setDocumentSpoolGenerator(generator);
    holder->setDelegate(&host);
    holder->view();
    EXPECT_TRUE(host.calls.contains("didLoad"));
    EXPECT_TRUE(generator->starts.isEmpty());

    // A generator that changes takes the holder's listening with it.
    auto replacement = std::make_shared<ScriptedSpoolGenerator>(document);
    holder->setDocumentSpoolGenerator(replacement);
    // The old generator still completes, but the holder no longer listens to it, so a late result
    // can't replace what the new generator delivers.
    generator->playCompletion(spool(QStringLiteral("text/plain"), 1));
    EXPECT_FALSE(holder->isWebViewInstalled());
    replacement->playCompletion(spool(QStringLiteral("text/plain"), 1));
    EXPECT_TRUE(holder->isWebViewInstalled());
}

// Resetting swaps the whole print info object for a new one and carries the printer over. Code
// that keeps the old pointer would go on changing settings that the holder no longer uses.
TEST_F(KRPreviewHolderSpooledDocumentControllerTest, ResettingDataKeepsThePrinterWithFreshSettings)
{
    const auto printer = GBPrinter::printerWithPrintService(rasterService("SN-RESET", true));
    auto printInfo = GBPrintInfo::defaultEverydayProfilePrintInfo();
    printInfo->setPrinter(printer);
    auto holder = makeHolder(printInfo);
    holder->installSpooledDocument(spool(QStringLiteral("application/pdf"), 2));
    ASSERT_EQ(pdfHolders.made.size(), 1);
    holder->resetData();
    EXPECT_NE(holder->printInfo(), printInfo);
    EXPECT_EQ(std::dynamic_pointer_cast<GBPrinter>(holder->printInfo()->printer()), printer);
    // The pages follow the fresh settings.
    ASSERT_FALSE(pdfHolders.made.first()->applied.isEmpty());
    EXPECT_EQ(pdfHolders.made.first()->applied.last(), holder->printInfo());
}
